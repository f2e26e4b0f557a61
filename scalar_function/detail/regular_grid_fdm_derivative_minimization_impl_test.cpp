/*
 * Exercises the finite-difference least-squares core through its Laplacian, Hessian, curvature and
 * boundary-free kinds: warnings for constraints outside the grid, the entries of constraint rows,
 * the checks on row counts, axis sizes and cell lengths, start vectors, resizing after constraints
 * change, and failures before or during the solve. Each test builds a grid with the fixture
 * helpers, fills a DataConstraintManager, builds a computer or its Impl, and reads matrix(),
 * rhs(), solution(), nb_iterations() or captured log messages. Accuracy is judged against
 * references built here from the same assembled matrix and right-hand side: a sparse QR in double,
 * or a dense column-pivoting QR in long double.
 */
#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"

#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseQR>
#include <gtest/gtest.h>

#include "lumivar/basic/logger.h"
#include "scalar_function/detail/regular_grid_fdm_laplacian_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_systems.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;
    using Level = Logger::Level;
    using Laplacian2D = RegularGridFDMLaplacianMinimization< 2 >;
    using test::ComputerType;

    // Of a boundary-free Laplacian computer, which names itself.
    const std::string NOT_ENOUGH_ROWS{ "[RegularGridFDMBoundaryFreeLaplacianMinimization::"
                                       "Initialization] There are not enough data and "
                                       "computation points, the scalar function computation "
                                       "cannot be achieved." };

    // The expected warning for one constraint outside the grid, tagged with the plain Laplacian
    // kind's name; the coordinates are passed as text so each case can spell out the exact
    // formatting it expects.
    std::string outside_message( const std::string& coordinates )
    {
        return "[RegularGridFDMLaplacianMinimization::Constraints] Constraint data point "
            + coordinates + " is outside of the grid.";
    }

    // The 3 x 3 unit grid spans [0, 2] on each axis, so every case point lies outside it or is not
    // finite. The texts show at most fifteen significant digits, with exponent form once fifteen
    // digits no longer suffice: 1234567890123456 is printed as 1.23456789012346e+15, while
    // 123456789012345 stays whole.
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
            // Every constraint has value 4, so the constraints' mean is 4 whichever of them it
            // counts, and the start check below cannot depend on that.
            constraints.add_value_constraint( test.point, 4., 1. );
        }
        Laplacian2D::Impl system{ *grid, constraints };
        Logger::Capture capture;
        // Called directly, without assemble, so that only constraint rows exist; row k belongs to
        // constraint k, and an outside constraint leaves its row empty and its right-hand side 0.
        system.add_constraint_rows();
        const auto warnings = capture.messages( Level::warn );
        // ASSERT and not EXPECT, because the loop below indexes warnings by constraint and would
        // read past the end if a warning were missing.
        ASSERT_EQ( warnings.size(), cases.size() );
        for( std::size_t k = 0; k < cases.size(); k++ )
        {
            EXPECT_EQ( warnings[k], outside_message( cases[k].text ) );
            EXPECT_TRUE( test::row_entries( system, static_cast< index_t >( k ) ).empty() );
            EXPECT_EQ( system.rhs()[static_cast< Eigen::Index >( k )], 0. );
        }

        // The constraint-value start warns the same way and ignores them.
        capture.clear();
        // Vertices that no constraint touches take the mean, here 4, so every start entry is 4.
        system.use_constraint_value_preconditioning();
        EXPECT_EQ( capture.messages( Level::warn ), warnings );
        EXPECT_TRUE( ( system.solution().array() == 4. ).all() );
    }

    // The point (1, 0.25) lies on the face shared by two cells, and its four entries must be the
    // corners of cell (0, 0). Its bilinear shape values there are (1 - 1)(1 - 0.25) = 0, 1 * 0.75,
    // 0 * 0.25 and 1 * 0.25 at (0, 0), (1, 0), (0, 1) and (1, 1); weight 3 turns them into 0,
    // 2.25, 0 and 0.75, and the right-hand side is 3 * 2 = 6.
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
        // Zero shape values are stored too: the row always holds four entries, in the corner order
        // listed below.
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
        // Weight 0 keeps the four-entry layout, with every entry 0 and a right-hand side of 0.
        ASSERT_EQ( weightless.size(), 4u );
        for( const auto& entry : weightless )
        {
            EXPECT_EQ( entry.value, 0. );
        }
        EXPECT_EQ( system.rhs()[1], 0. );
    }

    // With no constraints the plain Laplacian has 9 points times 2 derivative rows = 18 rows, more
    // than the 9 vertices, so it builds. The boundary-free kind has one interior point, so 2 rows:
    // seven constraints give 9 rows, not more than 9 vertices, and it throws; an eighth gives 10.
    TEST( RegularGridFDMCore, RowCountChecks )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        DataConstraintManager2D constraints;
        const Laplacian2D::Impl without_constraints{ *grid, constraints };
        EXPECT_EQ( without_constraints.matrix().rows(), 18 );
        for( int k = 0; k < 7; k++ )
        {
            // Points (0.25k, 0.25k) for k up to 6 reach (1.5, 1.5) and stay inside the grid, so
            // each of them adds a row.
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
        // Axis 1 has only two vertices. The 40 constraints are well over the 32 vertices, so the
        // expected message is the axis one for every kind.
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
                // make_computer stands for each kind in ALL_COMPUTER_TYPES, so the loop checks
                // that every kind names itself in the tag.
                test::make_computer< 3 >( type, *flat, constraints );
                ADD_FAILURE() << "kind " << static_cast< int >( type );
            }
            catch( const LumivarException& error )
            {
                // Each kind names itself.
                EXPECT_EQ( error.what(),
                    "[" + test::kind_name( type )
                        + "::Initialization] The grid has 2 vertices "
                          "along axis 1, finite differences need at least "
                          "three along every axis." );
            }
        }
    }

    // A computer of each kind on a grid of 5 vertices along each axis with the cell lengths,
    // and one constraint per vertex: the error message without the kind's tag, the same for
    // every kind, or nothing when they are built.
    template < index_t dimension >
    std::string creation_error( const std::array< double, dimension >& lengths )
    {
        // Five vertices per axis passes the three-vertex check, and a constraint at every vertex
        // keeps the row counts high enough, so only the cell lengths can make a kind fail.
        std::array< index_t, dimension > nb_vertices;
        nb_vertices.fill( 5 );
        const auto grid =
            RegularGrid< dimension >::create( Point< dimension >{}, nb_vertices, lengths );
        DataConstraintManager< dimension > constraints;
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            constraints.add_value_constraint( grid->point( v ), 1., 1. );
        }
        std::string message;
        for( const auto type : test::ALL_COMPUTER_TYPES )
        {
            try
            {
                test::make_computer< dimension >( type, *grid, constraints );
            }
            catch( const LumivarException& error )
            {
                // The kind's tag is cut off so that the rest of the message can be compared across
                // kinds; a kind that builds leaves message unchanged.
                const std::string tag{ "[" + test::kind_name( type ) + "::" };
                const std::string text{ error.what() };
                EXPECT_EQ( text.substr( 0, tag.size() ), tag ) << text;
                // Each thrower after the first must produce the same text as the one before it.
                EXPECT_TRUE( message.empty() || message == text.substr( tag.size() ) ) << text;
                message = text.substr( tag.size() );
            }
        }
        return message;
    }

    // The lengths fail when a square or the cell measure leaves the normal range of double, which
    // spans roughly 2.2e-308 to 1.8e308. For example, 1e-160 squared is 1e-320 and underflows,
    // 1e155 squared is 1e310 and overflows, and in 3D the squares of 1e-104 are 1e-208 but the
    // volume 1e-312 underflows.
    TEST( RegularGridFDMCore, CellsWhoseSizeCannotBeRepresentedAreRejected )
    {
        const std::string tag{ "Initialization] The grid's cell lengths (" };
        const std::string area{ ") are out of range: their squares or the cell's area "
                                "underflow or overflow." };
        const std::string volume{ ") are out of range: their squares or the cell's volume "
                                  "underflow or overflow." };
        EXPECT_EQ( creation_error< 2 >( { 1e-160, 1e-160 } ), tag + "1e-160 1e-160" + area );
        EXPECT_EQ( creation_error< 2 >( { 1e155, 2. } ), tag + "1e+155 2" + area );
        EXPECT_EQ( creation_error< 2 >( { 1e200, 1e-200 } ), tag + "1e+200 1e-200" + area );
        EXPECT_EQ( creation_error< 3 >( { 1e-104, 1e-104, 1e-104 } ),
            tag + "1e-104 1e-104 1e-104" + volume );
        EXPECT_EQ(
            creation_error< 3 >( { 1e104, 1e104, 1e104 } ), tag + "1e+104 1e+104 1e+104" + volume );
        // Far from 1, but every square and the volume are normal numbers.
        EXPECT_EQ( creation_error< 2 >( { 1e-150, 1e-150 } ), "" );
        // Here the volume is 1e-300 and each square 1e-200, all normal numbers, so no kind throws.
        EXPECT_EQ( creation_error< 3 >( { 1e-100, 1e-100, 1e-100 } ), "" );
        EXPECT_EQ( creation_error< 3 >( { 1e100, 1e100, 1e100 } ), "" );
    }

    // The constraint-value start writes each constraint's value at the corners of its cell in
    // constraint order, so a later constraint overwrites a shared corner; vertices in no
    // constrained cell get the constraints' mean.
    TEST( RegularGridFDMCore, ConstraintValueStartLetTheLastConstraintWin )
    {
        const auto grid = test::unit_grid< 2 >( { 4, 4 } );
        DataConstraintManager2D constraints;
        Laplacian2D::Impl system{ *grid, constraints };
        // No constraint: the mean throws and the start vector stays.
        EXPECT_THROW( system.use_constraint_value_preconditioning(), LumivarException );
        // A failed start leaves the solution as construction set it, all zeros.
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
        // Vertex (1, 1) is a corner of all three cells, and the last constraint, value 6,
        // overwrites it.
        EXPECT_EQ( at( 1, 1 ), 6. );
        EXPECT_EQ( at( 0, 0 ), 1. );
        EXPECT_EQ( at( 2, 1 ), 2. );
        EXPECT_EQ( at( 1, 2 ), 6. );
        // Vertex (3, 3) is in no constrained cell, so it takes the mean (1 + 2 + 6) / 3 = 3.
        EXPECT_EQ( at( 3, 3 ), 3. );
    }

    TEST( RegularGridFDMCore, SolvesLogAndStartFromTheLastResult )
    {
        const auto grid = test::create_anisotropic_grid< 2 >( { 6, 5 } );
        const auto constraints = test::sampled_constraints< 2 >(
            *grid, 25, []( const Point2D& x ) { return x.value( 0 ) * x.value( 1 ); } );
        Laplacian2D::Impl system{ *grid, constraints };
        Logger::Capture capture;
        // compute_scalar_function assembles, solves and stores the values under the given name; a
        // success logs exactly one info message, and that message must match the pattern below.
        const auto first = system.compute_scalar_function( "first" );
        const auto infos = capture.messages( Level::info );
        ASSERT_EQ( infos.size(), 1u );
        EXPECT_TRUE( std::regex_match(
            infos[0], std::regex{ "Solving succeeded in [0-9a-z ]+ on [0-9]+ cores\\." } ) )
            << infos[0];
        const auto first_iterations = system.nb_iterations();
        EXPECT_GT( first_iterations, 0u );

        // The second solve starts from the first result and gives the same values, bit for
        // bit: the few iterations that check the start find it is the answer.
        const auto second = system.compute_scalar_function( "second" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_EQ( first.value( v ), second.value( v ) );
        }
        // Starting from the previous result, the solver only needs a few iterations to confirm it,
        // so at most 10 are allowed here.
        EXPECT_LE( system.nb_iterations(), 10u );

        // An existing function as start: a missing name leaves the start vector as it was.
        const Eigen::VectorXd before = system.solution();
        // The name is looked up among the grid's vertex attributes; when it is missing the call
        // throws before it touches the start vector.
        EXPECT_THROW( system.use_scalar_function_preconditioning( "missing" ), LumivarException );
        EXPECT_EQ( system.solution(), before );
        // The function is created on the same grid under the name "start", which is how
        // use_scalar_function_preconditioning finds it. Its values 0.5 * v make any misplaced copy
        // visible at its vertex index.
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
        // Six constraints give 6 constraint rows at construction; the constraints are then changed
        // through the same manager, which the computer holds by reference.
        RegularGridFDMHessianMinimization< 2 >::Impl system{ *grid, constraints };
        ASSERT_EQ( system.nb_constraint_rows(), 6u );

        const auto extra = test::sampled_constraints< 2 >( *grid, 30, f, 11 );
        for( index_t k = 0; k < extra.nb_value_constraints(); k++ )
        {
            constraints.add_value_constraint(
                extra.value_constraint_point( k ), extra.value_constraint_value( k ), 1. );
        }
        // The 36 constraints now differ from the 6 rows the system was sized for, so assemble
        // resizes it first. With 20 vertices and 3 Hessian derivatives, that gives 20 * 3 + 36 =
        // 96 rows and a right-hand side of the same length.
        const auto grown = system.compute_scalar_function( "grown" );
        EXPECT_EQ( system.nb_constraint_rows(), 36u );
        EXPECT_EQ( system.matrix().rows(), 20 * 3 + 36 );
        EXPECT_EQ( system.rhs().size(), 20 * 3 + 36 );
        // Size equals capacity when reserve_triplets counted exactly the entries appended, which
        // holds when every constraint lies in the grid.
        EXPECT_EQ( system.triplets().size(), system.triplets().capacity() );
        // A computer built after the change, with no earlier solve, gives the reference values.
        RegularGridFDMHessianMinimization< 2 > fresh{ *grid, constraints };
        const auto expected = fresh.compute_scalar_function( "fresh" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_NEAR( grown.value( v ), expected.value( v ), 1e-8 );
        }

        for( index_t k = 0; k < 30; k++ )
        {
            // Removing index 0 thirty times drops the first thirty constraints, leaving 6 and a
            // system of 20 * 3 + 6 = 66 rows.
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
        // Eight constraints give 2 + 8 = 10 rows, more than the 9 vertices, so construction
        // succeeds.
        RegularGridFDMBoundaryFreeLaplacianMinimization< 2 >::Impl system{ *grid, constraints };
        constraints.remove_value_constraint( 3 );
        try
        {
            // After the removal, resizing to 2 + 7 = 9 rows fails the row-count check with the
            // construction message.
            system.compute_scalar_function( "too few" );
            ADD_FAILURE() << "seven constraints should not be enough";
        }
        catch( const LumivarException& error )
        {
            EXPECT_EQ( error.what(), NOT_ENOUGH_ROWS );
        }
        // The failed resize keeps the previous 10-row system, and no attribute is written under
        // the requested name.
        EXPECT_EQ( system.matrix().rows(), 10 );
        EXPECT_FALSE( grid->vertex_attribute_manager().attribute_exists( "too few" ) );
        constraints.add_value_constraint( Point2D{ { 1.5, 1.5 } }, 1., 1. );
        const auto function = system.compute_scalar_function( "enough" );
        // Every constraint value is 1, so the centre vertex, index 4 of the 3 x 3 grid, comes out
        // at 1.
        EXPECT_NEAR( function.value( 4 ), 1., 1e-8 );
    }

    // The direct solution of a least-squares system: a sparse QR.
    Eigen::VectorXd direct_solution(
        Eigen::SparseMatrix< double > matrix, const Eigen::VectorXd& rhs )
    {
        // The matrix is taken by value so it can be compressed here; Eigen's SparseQR needs
        // compressed input, and the COLAMD ordering limits fill-in.
        matrix.makeCompressed();
        const Eigen::SparseQR< Eigen::SparseMatrix< double >, Eigen::COLAMDOrdering< int > > qr{
            matrix
        };
        return qr.solve( rhs );
    }

    // One weighting and scaling scenario for the comparison against the sparse QR solution.
    struct AccuracyCase
    {
        const char* what;
        // Weight of every sample but the first nb_heavy, which get heavy_weight.
        double weight;
        index_t nb_heavy;
        double heavy_weight;
        // Factor of every sampled value.
        double value_scale;
        // Whether the 3D grid, whose iteration cap is small, can afford the case too.
        bool in_3d;
    };

    // Samples of sin 2x + sin 3y (+ sin 4z) on a grid of the unit square or cube, fitted by
    // the kind's computer: the largest difference to the direct solution of the same system,
    // relative to its range.
    template < index_t dimension >
    double error_to_direct_solution( ComputerType type, const AccuracyCase& test )
    {
        // 16 vertices per axis in 2D and 8 in 3D, with cell length 1 / (resolution - 1), so the
        // grid spans the unit square or cube.
        const index_t resolution = dimension == 2 ? 16 : 8;
        std::array< index_t, dimension > nb_vertices;
        std::array< double, dimension > lengths;
        nb_vertices.fill( resolution );
        lengths.fill( 1. / ( resolution - 1 ) );
        const auto grid =
            RegularGrid< dimension >::create( Point< dimension >{}, nb_vertices, lengths );
        // Sixty scattered samples from the fixture with seed 11; the first nb_heavy of them get
        // heavy_weight.
        const auto samples = test::scattered_constraint_samples< dimension >(
            *grid, 60,
            []( const Point< dimension >& x ) {
                double value{ 0 };
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    value += std::sin( ( d + 2. ) * x.value( d ) );
                }
                return value;
            },
            11 );
        DataConstraintManager< dimension > constraints;
        for( index_t k = 0; k < samples.points.size(); k++ )
        {
            constraints.add_value_constraint( samples.points[k],
                samples.values[k] * test.value_scale,
                k < test.nb_heavy ? test.heavy_weight : test.weight );
        }
        const auto system = detail::create_fdm_system< dimension >( type, *grid, constraints );
        system->compute_scalar_function( "fit" );
        const auto reference = direct_solution( system->matrix(), system->rhs() );
        // The error is divided by the reference's range, so scaling every value by 1e150 or 1e-160
        // leaves the 1e-6 bound just as meaningful.
        return ( system->solution() - reference ).template lpNorm< Eigen::Infinity >()
            / ( reference.maxCoeff() - reference.minCoeff() );
    }

    TEST( RegularGridFDMCore, SuccessesAreTheLeastSquaresSolutionWhateverTheWeightsAndValues )
    {
        // Heavy constraints among light ones dominate the solver's own stop; values near the
        // limits of double overflow or underflow its squared norms.
        const std::vector< AccuracyCase > cases{
            { "all weights 100", 100, 0, 0, 1, true },
            { "all weights 1e4", 1e4, 0, 0, 1, false },
            { "one weight 1e6 among weights 1", 1, 1, 1e6, 1, true },
            { "five weights 1e4 among weights 1", 1, 5, 1e4, 1, true },
            { "values times 1e150", 100, 0, 0, 1e150, true },
            { "values times 1e-160", 100, 0, 0, 1e-160, true },
        };
        // Only the Laplacian and Hessian kinds are run; cases whose in_3d is false run in 2D only.
        for( const auto type : { ComputerType::laplacian, ComputerType::hessian } )
        {
            SCOPED_TRACE( static_cast< int >( type ) );
            for( const auto& test : cases )
            {
                SCOPED_TRACE( test.what );
                EXPECT_LT( error_to_direct_solution< 2 >( type, test ), 1e-6 ) << "2D";
                if( test.in_3d )
                {
                    EXPECT_LT( error_to_direct_solution< 3 >( type, test ), 1e-6 ) << "3D";
                }
            }
        }
    }

    // The least-squares solution of an assembled system by a dense QR in long double, over
    // the vertices that have rows; the others keep the value given for them.
    Eigen::VectorXd long_double_solution( const Eigen::SparseMatrix< double >& matrix,
        const Eigen::VectorXd& rhs,
        Eigen::VectorXd result )
    {
        using LongMatrix = Eigen::Matrix< long double, Eigen::Dynamic, Eigen::Dynamic >;
        using LongVector = Eigen::Matrix< long double, Eigen::Dynamic, 1 >;
        // Columns without entries are vertices that no row touches; they are dropped so that the
        // dense QR solves only for constrained unknowns, and those vertices keep the value passed
        // in result.
        std::vector< Eigen::Index > columns;
        for( Eigen::Index j = 0; j < matrix.cols(); j++ )
        {
            if( matrix.col( j ).nonZeros() > 0 )
            {
                columns.push_back( j );
            }
        }
        // The sparse matrix is densified in double first, then each kept column is cast to long
        // double.
        const Eigen::MatrixXd dense{ matrix };
        LongMatrix reduced( dense.rows(), static_cast< Eigen::Index >( columns.size() ) );
        for( std::size_t c = 0; c < columns.size(); c++ )
        {
            reduced.col( static_cast< Eigen::Index >( c ) ) =
                dense.col( columns[c] ).cast< long double >();
        }
        const LongVector solution =
            reduced.colPivHouseholderQr().solve( rhs.cast< long double >() );
        for( std::size_t c = 0; c < columns.size(); c++ )
        {
            result[columns[c]] =
                static_cast< double >( solution[static_cast< Eigen::Index >( c )] );
        }
        return result;
    }

    // A double in [0, 1) from the engine's bits, the same on every platform.
    double unit_draw( std::mt19937_64& engine )
    {
        // The top 53 bits of the 64-bit draw, times 2^-53, convert exactly to a double in [0, 1).
        // The mt19937_64 sequence is fixed by the standard, unlike the output of
        // std::uniform_real_distribution, so the draws are the same on every platform.
        return static_cast< double >( engine() >> 11 ) * 0x1.0p-53;
    }

    // One fit to compare against the long-double solution: its label, kind, grid size and
    // constraints.
    struct DirectCase
    {
        std::string what;
        ComputerType type;
        std::array< index_t, 2 > nb_vertices;
        DataConstraintManager2D constraints;
    };

    // Samples of sin 2x + sin 3y at the test fixture's scattered points (seed 11) on a 16 x 16
    // grid of the unit square, plus an offset, weight 1e-3 but for the first nb_heavy ones.
    DataConstraintManager2D offset_samples(
        double offset, double weight, index_t nb_heavy = 0, double heavy_weight = 0 )
    {
        // The same 16 x 16 unit-square grid the test builds for such cases, so that the fixture
        // places its samples inside it.
        const auto grid = RegularGrid2D::create( Point2D{}, { 16, 16 }, { 1. / 15, 1. / 15 } );
        const auto samples = test::scattered_constraint_samples< 2 >(
            *grid, 60,
            []( const Point2D& x ) {
                return std::sin( 2 * x.value( 0 ) ) + std::sin( 3 * x.value( 1 ) );
            },
            11 );
        DataConstraintManager2D constraints;
        for( index_t k = 0; k < samples.points.size(); k++ )
        {
            // The offset shifts every value equally, which moves the solution far from zero
            // without changing its shape.
            constraints.add_value_constraint( samples.points[k], offset + samples.values[k],
                k < nb_heavy ? heavy_weight : weight );
        }
        return constraints;
    }

    // Fits whose solver stop is exact already (small grids, data of one value), whose values
    // lie far from zero, or whose weights are far apart: each gives the least-squares
    // solution, within a millionth of its range or, for values far from zero, a few rounding
    // units of their magnitude.
    TEST( RegularGridFDMCore, FitsAreTheDirectSolutionFromSmallGridsToFarOffsetsAndWeights )
    {
        std::vector< DirectCase > cases;
        std::mt19937_64 engine{ 85 };
        const std::array< ComputerType, 3 > kinds{ ComputerType::laplacian, ComputerType::hessian,
            ComputerType::curvature };
        // Each small size is paired with each of the three kinds, and each pair gets nine random
        // constraints inside the grid, with values in [-2, 2) and weights from 10^-1 up to 10^2.
        for( const auto& size :
            std::vector< std::array< index_t, 2 > >{ { 3, 3 }, { 4, 4 }, { 3, 5 }, { 4, 3 } } )
        {
            for( const auto kind : kinds )
            {
                DirectCase test{ "grid of " + std::to_string( size[0] * size[1] ) + " vertices, "
                        + test::kind_name( kind ),
                    kind, size, {} };
                for( int k = 0; k < 9; k++ )
                {
                    test.constraints.add_value_constraint(
                        Point2D{ { unit_draw( engine ) * ( size[0] - 1 ),
                            unit_draw( engine ) * ( size[1] - 1 ) } },
                        4 * unit_draw( engine ) - 2, std::pow( 10., 3 * unit_draw( engine ) - 1 ) );
                }
                cases.push_back( std::move( test ) );
            }
        }
        // Ten samples that all have value 5, on an 8 x 8 grid of unit cells, with points drawn in
        // [0, 7) so that they stay inside.
        DirectCase constant{ "every sample 5", ComputerType::laplacian, { 8, 8 }, {} };
        for( int k = 0; k < 10; k++ )
        {
            constant.constraints.add_value_constraint(
                Point2D{ { 7 * unit_draw( engine ), 7 * unit_draw( engine ) } }, 5., 100. );
        }
        cases.push_back( std::move( constant ) );
        for( const auto offset : { 1e6, 1e9, 1e10, 3e10, 1e11, 1e12 } )
        {
            cases.push_back( { "values offset by " + std::to_string( offset ),
                ComputerType::laplacian, { 16, 16 }, offset_samples( offset, 100. ) } );
        }
        cases.push_back( { "three weights 1e4 among weights 1e-3", ComputerType::laplacian,
            { 16, 16 }, offset_samples( 0, 1e-3, 3, 1e4 ) } );
        cases.push_back( { "one weight 1e6 among weights 1e-3", ComputerType::laplacian, { 16, 16 },
            offset_samples( 0, 1e-3, 1, 1e6 ) } );
        cases.push_back( { "three weights 1e4 among weights 1e-3, Hessian", ComputerType::hessian,
            { 16, 16 }, offset_samples( 0, 1e-3, 3, 1e4 ) } );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            // Grids of the unit square, except the small ones, of unit cells.
            const auto grid = test.nb_vertices[0] == 16
                ? RegularGrid2D::create( Point2D{}, { 16, 16 }, { 1. / 15, 1. / 15 } )
                : test::unit_grid< 2 >( test.nb_vertices );
            const auto system =
                detail::create_fdm_system< 2 >( test.type, *grid, test.constraints );
            ASSERT_NO_THROW( system->compute_scalar_function( "fit" ) );
            const auto reference = long_double_solution(
                system->matrix(), system->rhs(), Eigen::VectorXd::Zero( grid->nb_vertices() ) );
            const auto magnitude = reference.lpNorm< Eigen::Infinity >();
            // The tolerance adds a relative part to an absolute one. With a 1e12 offset, 8
            // epsilons of the magnitude come to about 1.8e-3, far above 1e-6 of a range near 4, so
            // rounding of the offset dominates; near zero the range term dominates.
            const auto tolerance = 1e-6 * ( reference.maxCoeff() - reference.minCoeff() )
                + 8 * std::numeric_limits< double >::epsilon() * magnitude;
            EXPECT_LE( ( system->solution() - reference ).lpNorm< Eigen::Infinity >(), tolerance );
        }
    }

    // A value set far off, solved, then restored: the stale start is replaced and the
    // function is the fresh computer's, whatever value came before.
    TEST( RegularGridFDMCore, ARestoredValueGivesTheFreshComputersFunction )
    {
        const auto grid = test::unit_grid< 2 >( { 10, 10 } );
        std::mt19937_64 engine{ 20 };
        DataConstraintManager2D constraints;
        for( int k = 0; k < 20; k++ )
        {
            constraints.add_value_constraint(
                Point2D{ { 9 * unit_draw( engine ), 9 * unit_draw( engine ) } },
                2 * unit_draw( engine ) - 1, 1. );
        }
        const auto restored = constraints.value_constraint_value( 0 );
        Laplacian2D::Impl fresh{ *grid, constraints };
        fresh.compute_scalar_function( "fresh" );
        const auto range = fresh.solution().maxCoeff() - fresh.solution().minCoeff();
        // Each far value gets a new computer, so its start is not left over from an earlier case.
        for( const auto far : { 1e100, 1e160, 1e300 } )
        {
            SCOPED_TRACE( far );
            Laplacian2D::Impl system{ *grid, constraints };
            // The system was built before the change, but the constraint count is unchanged, so
            // the next assemble only refills the system.
            constraints.change_value_constraint_value( 0, far );
            const auto name = std::to_string( far );
            system.compute_scalar_function( "far " + name );
            const auto far_reference = long_double_solution(
                system.matrix(), system.rhs(), Eigen::VectorXd::Zero( grid->nb_vertices() ) );
            EXPECT_LE( ( system.solution() - far_reference ).lpNorm< Eigen::Infinity >(),
                1e-6 * ( far_reference.maxCoeff() - far_reference.minCoeff() ) );
            constraints.change_value_constraint_value( 0, restored );
            Logger::Capture capture;
            // The previous solution lies near the far value, so the solve rejects it as a start
            // and logs exactly one warning before starting from the constraints' mean.
            system.compute_scalar_function( "restored " + name );
            EXPECT_EQ( capture.messages( Level::warn ),
                std::vector< std::string >{ "[RegularGridFDMLaplacianMinimization::solve] The "
                                            "start vector is not finite or far from the data, "
                                            "the solve starts from the constraints' mean "
                                            "value" } );
            // After the restore, the result must match the fresh computer, which never saw the far
            // value.
            EXPECT_LE( ( system.solution() - fresh.solution() ).lpNorm< Eigen::Infinity >(),
                1e-6 * range );
        }
    }

    TEST( RegularGridFDMCore, AFailedSolveSaysWhatItReachedAndItsIterateStartsTheNextOne )
    {
        // One constraint ten billion times heavier than the others: the solver stops early,
        // and its result cannot be shown to be the least-squares solution within the cap.
        const auto grid = test::unit_grid< 2 >( { 8, 8 } );
        DataConstraintManager2D constraints;
        // The points are spread over the 8 x 8 grid, one per column, with rows permuted by (7k) %
        // 8; the first has weight 1e10 against 1 for the others.
        for( index_t k = 0; k < 8; k++ )
        {
            constraints.add_value_constraint(
                Point2D{ { 0.37 + 0.775 * k, 0.61 + 0.775 * ( ( 7 * k ) % 8 ) } }, std::sin( k ),
                k == 0 ? 1e10 : 1. );
        }
        Laplacian2D::Impl system{ *grid, constraints };
        try
        {
            system.compute_scalar_function( "failed" );
            ADD_FAILURE() << "the cap cannot be reached";
        }
        catch( const LumivarException& error )
        {
            EXPECT_TRUE( std::regex_match( error.what(),
                std::regex{ "\\[RegularGridFDMLaplacianMinimization::solve\\] Solving failed: "
                            "the 640 iterations allowed ran out while the result was checked: "
                            "its error (is still estimated at [-+.e0-9]+ of its range \\(at "
                            "most 2.5e-07 is accepted|could not be estimated \\(at most "
                            "2.5e-07 of its range is accepted), a quarter of the 1e-06 "
                            "asked\\)" } ) )
                << error.what();
        }
        // The solver used the full cap that the message reports.
        EXPECT_EQ( system.nb_iterations(), 640u );
        // A failed solve stores no function under the requested name, but it leaves its last
        // iterate in the solution.
        EXPECT_FALSE( grid->vertex_attribute_manager().attribute_exists( "failed" ) );

        // The last iterate is finite and starts the next solve, once the weight is repaired:
        // the same as a computer started from it.
        const Eigen::VectorXd last = system.solution();
        ASSERT_TRUE( last.allFinite() );
        ASSERT_GT( last.norm(), 0. );
        auto start = RegularGridScalarFunction2D::create( *grid, "last iterate", 0. );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            start.set_value( v, last[v] );
        }
        // With the weight repaired, the kept iterate passes as a start, which is why no warning is
        // expected.
        constraints.change_value_constraint_weight( 0, 1. );
        Logger::Capture capture;
        const auto repaired = system.compute_scalar_function( "repaired" );
        EXPECT_TRUE( capture.messages( Level::warn ).empty() );
        Laplacian2D::Impl fresh{ *grid, constraints };
        // A fresh computer started from a copy of the last iterate must reach bit-identical
        // values, which shows the repaired solve started from that iterate.
        fresh.use_scalar_function_preconditioning( "last iterate" );
        const auto expected = fresh.compute_scalar_function( "expected" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_EQ( repaired.value( v ), expected.value( v ) ) << "vertex " << v;
        }
    }

    TEST( RegularGridFDMCore, WeightsWhoseSquaresOverflowFailBeforeTheSolve )
    {
        // The right-hand side, 1e-200 times 1e200, is representable; the normal equations
        // are not.
        const auto grid = test::unit_grid< 2 >( { 4, 4 } );
        DataConstraintManager2D constraints;
        constraints.add_value_constraint( Point2D{ { 0.5, 0.5 } }, 1., 1. );
        // Weight 1e200 times value 1e-200 gives a right-hand side of 1, but the row entries are of
        // order 1e200 and their squares, about 1e400, overflow.
        constraints.add_value_constraint( Point2D{ { 2.5, 1.5 } }, 1e-200, 1e200 );
        constraints.add_value_constraint( Point2D{ { 1.25, 2.75 } }, 4., 2. );
        Laplacian2D::Impl system{ *grid, constraints };
        try
        {
            system.compute_scalar_function( "overflowed" );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_STREQ( error.what(),
                "[RegularGridFDMLaplacianMinimization::solve] Solving failed: the system's "
                "coefficients are too large, the squares of its normal equations overflow" );
        }
        // The overflow is detected before the solve, so the zero start vector is left unchanged.
        EXPECT_EQ( system.solution(), Eigen::VectorXd::Zero( grid->nb_vertices() ) );
        EXPECT_FALSE( grid->vertex_attribute_manager().attribute_exists( "overflowed" ) );
    }
} // namespace
