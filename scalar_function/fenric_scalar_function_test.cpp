/*
 * These tests check the factory of scalar function computers across its whole lifecycle. Before
 * FenricScalarFunction::initialize, every kind is refused. After it, the six kinds are registered
 * once in each dimension and the kind values are fixed. Creating a computer through the factory
 * gives the same dynamic type as building it directly. A failed creation throws one summary
 * exception while only the underlying reason is logged as an error. The registry and the singleton
 * are process-wide state shared by all the tests, so a test that initialises the library changes
 * what the later ones see.
 */
#include "scalar_function/fenric_scalar_function.h"

#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/logger.h"
#include "scalar_function/create_scalar_function_computer.h"
#include "scalar_function/scalar_function_test_support.h"

// The tests run in this order in one process: the first one sees the library before its
// initialisation.
namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;
    using Level = Logger::Level;
    using test::ComputerType;

    // The summary carried by every exception from create_scalar_function_computer. UNKNOWN_TYPE
    // below is the reason logged when no creator matches the kind.
    const std::string CANNOT_CREATE{ "Cannot create Scalar Function computer." };
    const std::string UNKNOWN_TYPE{ "Unknown scalar function computer type." };

    // Creating a computer fails with the summary message and logs the reason.
    template < index_t dimension >
    void expect_creation_failure( ComputerType type,
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints,
        const std::string& reason )
    {
        // Messages logged while the capture lives are read back after the call to check the logged
        // reason.
        Logger::Capture capture;
        try
        {
            create_scalar_function_computer< dimension >( type, grid, constraints );
            // If creation returns instead of throwing, the failure is recorded but the log is
            // still checked below.
            ADD_FAILURE() << "kind " << static_cast< int >( type ) << " should not be created";
        }
        catch( const LumivarException& error )
        {
            EXPECT_EQ( error.what(), CANNOT_CREATE );
        }
        // Exactly one error must be logged and it must be the reason, so the summary reaches the
        // caller only through the exception.
        EXPECT_EQ( capture.messages( Level::err ), std::vector< std::string >{ reason } );
    }

    TEST( FenricScalarFunction, NoComputerBeforeInitialization )
    {
        const auto grid2 = test::unit_grid< 2 >( { 3, 3 } );
        const auto grid3 = test::unit_grid< 3 >( { 3, 3, 3 } );
        const DataConstraintManager2D constraints2;
        const DataConstraintManager3D constraints3;
        // Nothing is registered yet, so each kind fails with the unknown-type reason in both
        // dimensions.
        for( const auto type : test::ALL_COMPUTER_TYPES )
        {
            expect_creation_failure< 2 >( type, *grid2, constraints2, UNKNOWN_TYPE );
            expect_creation_failure< 3 >( type, *grid3, constraints3, UNKNOWN_TYPE );
        }
    }

    TEST( FenricScalarFunction, InitializationRegistersEveryKindOnce )
    {
        Logger::Capture capture;
        FenricScalarFunction::initialize();
        // The second call must neither warn nor register again, which the counts of six creators
        // per dimension confirm.
        FenricScalarFunction::initialize();
        EXPECT_TRUE( capture.messages( Level::warn ).empty() );
        EXPECT_EQ( RegularGridScalarFunctionComputerFactory< 2 >::creators().size(), 6u );
        EXPECT_EQ( RegularGridScalarFunctionComputerFactory< 3 >::creators().size(), 6u );
        EXPECT_NE( Singleton::instance( typeid( FenricScalarFunction ) ), nullptr );
    }

    TEST( FenricScalarFunction, KindsAndTheirValues )
    {
        struct Case
        {
            ComputerType got2;
            ComputerType got3;
            int value;
        };
        // Each kind is pinned to a fixed integer, 0 to 5, in both dimensions, so the enumeration
        // order is relied on elsewhere, for example to name parameterised tests.
        const Case cases[] = {
            { RegularGridFDMLaplacianMinimization< 2 >::impl_type_static(),
                RegularGridFDMLaplacianMinimization< 3 >::impl_type_static(), 0 },
            { RegularGridFDMHessianMinimization< 2 >::impl_type_static(),
                RegularGridFDMHessianMinimization< 3 >::impl_type_static(), 1 },
            { RegularGridFDMCurvatureMinimization< 2 >::impl_type_static(),
                RegularGridFDMCurvatureMinimization< 3 >::impl_type_static(), 2 },
            { RegularGridFDMBoundaryFreeLaplacianMinimization< 2 >::impl_type_static(),
                RegularGridFDMBoundaryFreeLaplacianMinimization< 3 >::impl_type_static(), 3 },
            { RegularGridFDMBoundaryFreeHessianMinimization< 2 >::impl_type_static(),
                RegularGridFDMBoundaryFreeHessianMinimization< 3 >::impl_type_static(), 4 },
            { RegularGridFDMBoundaryFreeCurvatureMinimization< 2 >::impl_type_static(),
                RegularGridFDMBoundaryFreeCurvatureMinimization< 3 >::impl_type_static(), 5 },
        };
        for( const auto& test : cases )
        {
            EXPECT_EQ( static_cast< int >( test.got2 ), test.value );
            EXPECT_EQ( static_cast< int >( test.got3 ), test.value );
        }
    }

    template < index_t dimension >
    void expect_created_types( const std::array< index_t, dimension >& nb_vertices )
    {
        const auto grid = test::unit_grid< dimension >( nb_vertices );
        // Three samples per vertex give enough constraint rows that even the boundary-free kinds
        // can be built on these small grids.
        const auto constraints = test::sampled_constraints< dimension >(
            *grid, 3 * grid->nb_vertices(), []( const Point< dimension >& ) { return 1.; } );
        for( const auto type : test::ALL_COMPUTER_TYPES )
        {
            const auto created =
                create_scalar_function_computer< dimension >( type, *grid, constraints );
            const auto direct = test::make_computer< dimension >( type, *grid, constraints );
            ASSERT_NE( created, nullptr );
            // typeid of a dereferenced polymorphic pointer gives its dynamic type, so the factory
            // must build the same concrete class as direct construction.
            EXPECT_EQ( typeid( *created ), typeid( *direct ) )
                << "kind " << static_cast< int >( type );
        }
    }

    TEST( FenricScalarFunction, CreatesTheComputerOfEachKind )
    {
        expect_created_types< 2 >( { 4, 3 } );
        expect_created_types< 3 >( { 3, 4, 3 } );
    }

    TEST( FenricScalarFunction, CreationFailuresAreSummarised )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        const DataConstraintManager2D constraints;
        // Values 6 and -1 lie outside the six registered kinds.
        expect_creation_failure< 2 >(
            static_cast< ComputerType >( 6 ), *grid, constraints, UNKNOWN_TYPE );
        expect_creation_failure< 2 >(
            static_cast< ComputerType >( -1 ), *grid, constraints, UNKNOWN_TYPE );
        // With no constraints on a 3x3 grid there is one interior vertex with three Hessian rows,
        // so 3 rows against 9 vertices is too few.
        expect_creation_failure< 2 >( ComputerType::boundary_free_hessian, *grid, constraints,
            "[RegularGridFDMBoundaryFreeHessianMinimization::Initialization] There are not "
            "enough data and computation points, the scalar function computation cannot be "
            "achieved." );
        // Two vertices along axis 0 break the rule of at least three per axis, and this is
        // reported before any row count is considered.
        const auto thin = test::unit_grid< 3 >( { 2, 5, 5 } );
        const DataConstraintManager3D constraints3;
        expect_creation_failure< 3 >( ComputerType::laplacian, *thin, constraints3,
            "[RegularGridFDMLaplacianMinimization::Initialization] The grid has 2 vertices "
            "along axis 0, finite differences need at least three along every axis." );
    }
} // namespace
