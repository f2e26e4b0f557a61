#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/logger.h"
#include "scalar_function/detail/regular_grid_fdm_laplacian_minimization_impl.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;
    using Level = Logger::Level;
    using Laplacian2D = RegularGridFDMLaplacianMinimization< 2 >;

    const std::string NOT_ENOUGH_ROWS{ "[RegularGridFDMLaplacianMinimization::Initialization] "
                                       "There are not enough data and computation points, "
                                       "the scalar function computation cannot be achieved." };

    std::string outside_message( const std::string& coordinates )
    {
        return "[RegularGridFDMLaplacianMinimization::Constraints] Constraint data point "
            + coordinates + " is outside of the grid.";
    }

    TEST( RegularGridFDMCore, OutsideConstraintsAreWarnedWithFifteenDigitsAndSkipped )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        struct Case
        {
            Point2D point;
            std::string text;
        };
        const std::vector< Case > cases{
            { Point2D{ { 0.5, 2.25 } }, "0.5 2.25" },
            { Point2D{ { 1. / 3., -1e-5 } }, "0.333333333333333 -1e-05" },
            { Point2D{ { 123456789012345., 0.0001 } }, "123456789012345 0.0001" },
            { Point2D{ { 1234567890123456., 1. } }, "1.23456789012346e+15 1" },
            { Point2D{ { -2.5e-300, 7. } }, "-2.5e-300 7" },
            // Points that are not finite are in no cell: nothing of them reaches the system.
            { Point2D{ { std::nan( "" ), 1. } }, "nan 1" },
            { Point2D{ { 0.5, -std::numeric_limits< double >::infinity() } }, "0.5 -inf" },
        };
        DataConstraintManager2D constraints;
        for( const auto& test : cases )
        {
            constraints.add_value_constraint( test.point, 4., 1. );
        }
        Laplacian2D::Impl system{ *grid, constraints };
        Logger::Capture capture;
        system.add_constraint_rows();
        const auto warnings = capture.messages( Level::warn );
        ASSERT_EQ( warnings.size(), cases.size() );
        for( std::size_t k = 0; k < cases.size(); k++ )
        {
            EXPECT_EQ( warnings[k], outside_message( cases[k].text ) );
            EXPECT_TRUE( test::row_entries( system, static_cast< index_t >( k ) ).empty() );
            EXPECT_EQ( system.rhs()[static_cast< Eigen::Index >( k )], 0. );
        }

        // The constraint-value start warns the same way and ignores them.
        capture.clear();
        system.use_constraint_value_preconditioning();
        EXPECT_EQ( capture.messages( Level::warn ), warnings );
        EXPECT_TRUE( ( system.solution().array() == 4. ).all() );
    }

    TEST( RegularGridFDMCore, ConstraintRowsUseTheFirstCellOnly )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        DataConstraintManager2D constraints;
        // On the face shared by cells (0, 0) and (1, 0).
        constraints.add_value_constraint( Point2D{ { 1., 0.25 } }, 2., 3. );
        // Weight 0: a row of zeros.
        constraints.add_value_constraint( Point2D{ { 0.5, 1.5 } }, 5., 0. );
        Laplacian2D::Impl system{ *grid, constraints };
        system.add_constraint_rows();
        const auto on_face = test::row_entries( system, 0 );
        ASSERT_EQ( on_face.size(), 4u );
        const std::array< std::array< index_t, 2 >, 4 > corners{ { { 0, 0 }, { 1, 0 }, { 0, 1 },
            { 1, 1 } } };
        const double shape[] = { 0., 0.75, 0., 0.25 };
        for( std::size_t k = 0; k < 4; k++ )
        {
            EXPECT_EQ( on_face[k].vertex, grid->vertex_of_indices( corners[k] ) );
            EXPECT_DOUBLE_EQ( on_face[k].value, 3. * shape[k] );
        }
        EXPECT_EQ( system.rhs()[0], 6. );
        const auto weightless = test::row_entries( system, 1 );
        ASSERT_EQ( weightless.size(), 4u );
        for( const auto& entry : weightless )
        {
            EXPECT_EQ( entry.value, 0. );
        }
        EXPECT_EQ( system.rhs()[1], 0. );
    }

    TEST( RegularGridFDMCore, RowCountChecks )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        DataConstraintManager2D constraints;
        const Laplacian2D::Impl without_constraints{ *grid, constraints };
        EXPECT_EQ( without_constraints.matrix().rows(), 18 );
        for( int k = 0; k < 7; k++ )
        {
            constraints.add_value_constraint( Point2D{ { 0.25 * k, 0.25 * k } }, 1., 1. );
        }
        try
        {
            RegularGridFDMBoundaryFreeLaplacianMinimization< 2 > computer{ *grid, constraints };
            ADD_FAILURE() << "seven constraints should not be enough";
        }
        catch( const LumivarException& error )
        {
            EXPECT_EQ( error.what(), NOT_ENOUGH_ROWS );
        }
        constraints.add_value_constraint( Point2D{ { 2., 0. } }, 1., 1. );
        const RegularGridFDMBoundaryFreeLaplacianMinimization< 2 >::Impl boundary_free{ *grid,
            constraints };
        EXPECT_EQ( boundary_free.matrix().rows(), 10 );
    }

    TEST( RegularGridFDMCore, AxesWithFewerThanThreeVerticesAreRejected )
    {
        const auto flat = test::unit_grid< 3 >( { 4, 2, 4 } );
        DataConstraintManager3D constraints;
        for( int k = 0; k < 40; k++ )
        {
            constraints.add_value_constraint( Point3D{ { 0.07 * k, 0.02 * k, 0.05 * k } }, 1., 1. );
        }
        for( const auto type : test::ALL_COMPUTER_TYPES )
        {
            try
            {
                test::make_computer< 3 >( type, *flat, constraints );
                ADD_FAILURE() << "kind " << static_cast< int >( type );
            }
            catch( const LumivarException& error )
            {
                EXPECT_STREQ( error.what(),
                    "[RegularGridFDMLaplacianMinimization::Initialization] The grid has 2 "
                    "vertices along axis 1, finite differences need at least three along "
                    "every axis." );
            }
        }
    }

    TEST( RegularGridFDMCore, ConstraintValueStartLetTheLastConstraintWin )
    {
        const auto grid = test::unit_grid< 2 >( { 4, 4 } );
        DataConstraintManager2D constraints;
        Laplacian2D::Impl system{ *grid, constraints };
        // No constraint: the mean throws and the start vector stays.
        EXPECT_THROW( system.use_constraint_value_preconditioning(), LumivarException );
        EXPECT_TRUE( system.solution().isZero() );

        // Three cells around vertex (1, 1).
        constraints.add_value_constraint( Point2D{ { 0.5, 0.5 } }, 1., 1. );
        constraints.add_value_constraint( Point2D{ { 1.5, 0.5 } }, 2., 1. );
        constraints.add_value_constraint( Point2D{ { 0.5, 1.5 } }, 6., 1. );
        system.use_constraint_value_preconditioning();
        const auto& start = system.solution();
        const auto at = [&]( index_t i, index_t j ) {
            return start[grid->vertex_of_indices( { i, j } )];
        };
        EXPECT_EQ( at( 1, 1 ), 6. );
        EXPECT_EQ( at( 0, 0 ), 1. );
        EXPECT_EQ( at( 2, 1 ), 2. );
        EXPECT_EQ( at( 1, 2 ), 6. );
        EXPECT_EQ( at( 3, 3 ), 3. );
    }

    TEST( RegularGridFDMCore, SolvesLogAndStartFromTheLastResult )
    {
        const auto grid = test::create_anisotropic_grid< 2 >( { 6, 5 } );
        const auto constraints = test::sampled_constraints< 2 >(
            *grid, 25, []( const Point2D& x ) { return x.value( 0 ) * x.value( 1 ); } );
        Laplacian2D::Impl system{ *grid, constraints };
        Logger::Capture capture;
        const auto first = system.compute_scalar_function( "first" );
        const auto infos = capture.messages( Level::info );
        ASSERT_EQ( infos.size(), 1u );
        EXPECT_TRUE( std::regex_match(
            infos[0], std::regex{ "Solving succeeded in [0-9a-z ]+ on [0-9]+ cores\\." } ) )
            << infos[0];
        EXPECT_GT( system.nb_iterations(), 0u );

        // The second solve starts from the first result and gives the same values.
        const auto second = system.compute_scalar_function( "second" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_NEAR( first.value( v ), second.value( v ), 1e-9 );
        }
        EXPECT_LE( system.nb_iterations(), 1u );

        // An existing function as start: a missing name leaves the start vector as it was.
        const Eigen::VectorXd before = system.solution();
        EXPECT_THROW( system.use_scalar_function_preconditioning( "missing" ), LumivarException );
        EXPECT_EQ( system.solution(), before );
        auto start = RegularGridScalarFunction2D::create( *grid, "start", 0. );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            start.set_value( v, 0.5 * v );
        }
        system.use_scalar_function_preconditioning( "start" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_EQ( system.solution()[v], 0.5 * v );
        }
    }

    TEST( RegularGridFDMCore, ConstraintsChangedAfterConstructionResizeTheSystem )
    {
        const auto grid = test::create_anisotropic_grid< 2 >( { 5, 4 } );
        const auto f = []( const Point2D& x ) {
            return 1. + x.value( 0 ) - 2. * x.value( 1 );
        };
        auto constraints = test::sampled_constraints< 2 >( *grid, 6, f );
        RegularGridFDMHessianMinimization< 2 >::Impl system{ *grid, constraints };
        ASSERT_EQ( system.nb_constraint_rows(), 6u );

        const auto extra = test::sampled_constraints< 2 >( *grid, 30, f, 11 );
        for( index_t k = 0; k < extra.nb_value_constraints(); k++ )
        {
            constraints.add_value_constraint(
                extra.value_constraint_point( k ), extra.value_constraint_value( k ), 1. );
        }
        const auto grown = system.compute_scalar_function( "grown" );
        EXPECT_EQ( system.nb_constraint_rows(), 36u );
        EXPECT_EQ( system.matrix().rows(), 20 * 3 + 36 );
        EXPECT_EQ( system.rhs().size(), 20 * 3 + 36 );
        EXPECT_EQ( system.triplets().size(), system.triplets().capacity() );
        RegularGridFDMHessianMinimization< 2 > fresh{ *grid, constraints };
        const auto expected = fresh.compute_scalar_function( "fresh" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_NEAR( grown.value( v ), expected.value( v ), 1e-8 );
        }

        for( index_t k = 0; k < 30; k++ )
        {
            constraints.remove_value_constraint( 0 );
        }
        system.compute_scalar_function( "shrunk" );
        EXPECT_EQ( system.matrix().rows(), 20 * 3 + 6 );
    }

    TEST( RegularGridFDMCore, TooFewRowsAfterARemovalRejectTheComputation )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        DataConstraintManager2D constraints;
        for( int k = 0; k < 8; k++ )
        {
            constraints.add_value_constraint( Point2D{ { 0.25 * k, 0.2 * k } }, 1., 1. );
        }
        RegularGridFDMBoundaryFreeLaplacianMinimization< 2 >::Impl system{ *grid, constraints };
        constraints.remove_value_constraint( 3 );
        try
        {
            system.compute_scalar_function( "too few" );
            ADD_FAILURE() << "seven constraints should not be enough";
        }
        catch( const LumivarException& error )
        {
            EXPECT_EQ( error.what(), NOT_ENOUGH_ROWS );
        }
        EXPECT_EQ( system.matrix().rows(), 10 );
        EXPECT_FALSE( grid->vertex_attribute_manager().attribute_exists( "too few" ) );
        constraints.add_value_constraint( Point2D{ { 1.5, 1.5 } }, 1., 1. );
        const auto function = system.compute_scalar_function( "enough" );
        EXPECT_NEAR( function.value( 4 ), 1., 1e-8 );
    }

    TEST( RegularGridFDMCore, AComputerThatFailedOnBadInputComputesOnceItIsRepaired )
    {
        const auto grid = test::unit_grid< 2 >( { 4, 4 } );
        DataConstraintManager2D constraints;
        constraints.add_value_constraint( Point2D{ { 0.5, 0.5 } }, 1., 1. );
        // Finite, but value times weight overflows: the right-hand side is infinite.
        constraints.add_value_constraint( Point2D{ { 2.5, 1.5 } }, 1e300, 1e300 );
        constraints.add_value_constraint( Point2D{ { 1.25, 2.75 } }, 4., 2. );
        Laplacian2D::Impl system{ *grid, constraints };
        try
        {
            system.compute_scalar_function( "overflowed" );
            ADD_FAILURE() << "an infinite right-hand side cannot be solved";
        }
        catch( const LumivarException& error )
        {
            EXPECT_STREQ(
                error.what(), "[RegularGridFDMLaplacianMinimization::solve] Solving failed" );
        }
        EXPECT_FALSE( grid->vertex_attribute_manager().attribute_exists( "overflowed" ) );
        // The failed solve left an iterate that is not finite: it must not start the next.
        EXPECT_FALSE( system.solution().allFinite() );

        constraints.change_value_constraint_value( 1, -2. );
        constraints.change_value_constraint_weight( 1, 0.5 );
        Logger::Capture capture;
        const auto repaired = system.compute_scalar_function( "repaired" );
        EXPECT_EQ( capture.messages( Level::warn ),
            std::vector< std::string >{ "[RegularGridFDMLaplacianMinimization::solve] The "
                                        "start vector is not finite, the solve starts from "
                                        "zero" } );
        Laplacian2D fresh{ *grid, constraints };
        const auto expected = fresh.compute_scalar_function( "expected" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_NEAR( repaired.value( v ), expected.value( v ), 1e-9 ) << "vertex " << v;
        }
    }
} // namespace
