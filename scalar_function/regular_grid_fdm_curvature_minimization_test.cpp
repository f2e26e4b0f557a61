/*
 * These tests examine the curvature system through its Impl. They check the direction weights on
 * anisotropic grids and the errors for direction indices past the table. They check the stencil
 * and coefficients of rows at a corner vertex. They check the row count at which the boundary-free
 * variant accepts a 3x3 grid.
 */
#include "scalar_function/regular_grid_fdm_curvature_minimization.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;

    TEST( RegularGridFDMCurvatureMinimization, DirectionWeightsAreInverseSquaredStepLengths )
    {
        // Cell lengths are 1 and 2. The weights are 1/1 for (1,0), 1/4 for (0,1), and 1/(1+4) =
        // 0.2 for both diagonals.
        const auto grid2 = RegularGrid2D::create( Point2D{}, { 3, 3 }, { 1., 2. } );
        const DataConstraintManager2D constraints2;
        const RegularGridFDMCurvatureMinimization< 2 >::Impl system2{ *grid2, constraints2 };
        EXPECT_EQ( system2.nb_derivatives(), 4 );
        EXPECT_EQ( system2.direction_weights(), ( std::vector< double >{ 1., 0.25, 0.2, 0.2 } ) );

        const auto grid3 = test::unit_grid< 3 >( { 3, 3, 3 } );
        const DataConstraintManager3D constraints3;
        const RegularGridFDMCurvatureMinimization< 3 >::Impl system3{ *grid3, constraints3 };
        EXPECT_EQ( system3.nb_derivatives(), 13 );
        // On a unit grid, each weight is one over the number of nonzero step components.
        std::vector< double > expected( 3, 1. );
        expected.insert( expected.end(), 6, 0.5 );
        expected.insert( expected.end(), 4, 1. / 3. );
        EXPECT_EQ( system3.direction_weights(), expected );
    }

    TEST( RegularGridFDMCurvatureMinimization, DirectionsBeyondTheTableThrow )
    {
        struct Case
        {
            std::function< void() > lookup;
            std::string message;
        };
        const Case cases[] = {
            { [] { detail::curvature_direction< 2 >( 4 ); },
                "Only four directional derivatives have been implemented for the 2D case." },
            { [] { detail::curvature_direction< 3 >( 13 ); },
                "Only thirteen directional derivatives have been implemented for the 3D "
                "case." },
        };
        for( const auto& test : cases )
        {
            try
            {
                test.lookup();
                ADD_FAILURE() << "expected: " << test.message;
            }
            catch( const LumivarException& error )
            {
                EXPECT_EQ( error.what(), test.message );
            }
        }
        // The last valid entries are returned rather than refused.
        EXPECT_EQ( detail::curvature_direction< 2 >( 3 ), ( std::array< int, 2 >{ 1, -1 } ) );
        EXPECT_EQ( detail::curvature_direction< 3 >( 12 ), ( std::array< int, 3 >{ 1, -1, -1 } ) );
    }

    TEST( RegularGridFDMCurvatureMinimization, CornerRowsAreCentredOneStepInward )
    {
        // This grid is anisotropic, with cell lengths 0.5 and 2, and (0,0) is a corner on both
        // border axes.
        const auto grid = RegularGrid2D::create( Point2D{}, { 5, 4 }, { 0.5, 2. } );
        const DataConstraintManager2D constraints;
        RegularGridFDMCurvatureMinimization< 2 >::Impl system{ *grid, constraints };
        const auto s = std::sqrt( grid->cell_size() );
        const auto corner = grid->vertex_of_indices( { 0, 0 } );
        struct Case
        {
            local_index_t direction;
            std::array< std::array< index_t, 2 >, 3 > stencil;
        };
        // The corner (0,0) moves inward to (1,1). Step (1,-1) then gives (0,2), (1,1), (2,0), and
        // the entries run from centre minus step to centre plus step.
        const Case cases[] = {
            { 3, { { { 0, 2 }, { 1, 1 }, { 2, 0 } } } },
            { 0, { { { 0, 1 }, { 1, 1 }, { 2, 1 } } } },
            { 2, { { { 0, 0 }, { 1, 1 }, { 2, 2 } } } },
        };
        for( const auto& test : cases )
        {
            // Rows are added one direction at a time and read back by their row index.
            system.add_derivative_rows( corner, test.direction );
            const auto entries =
                test::row_entries( system, system.derivative_row( corner, test.direction ) );
            ASSERT_EQ( entries.size(), 3u );
            const auto w = system.direction_weights()[test.direction];
            const double weights[] = { 1., -2., 1. };
            for( int t = 0; t < 3; t++ )
            {
                EXPECT_EQ( entries[t].vertex, grid->vertex_of_indices( test.stencil[t] ) );
                // Each coefficient is 1, -2 or 1, times the scale sqrt(cell size) and the
                // direction weight.
                EXPECT_DOUBLE_EQ( entries[t].value, weights[t] * s * w );
            }
        }
    }

    TEST( RegularGridFDMCurvatureMinimization, BoundaryFreeOn3By3NeedsSixConstraints )
    {
        const auto grid = test::unit_grid< 2 >( { 3, 3 } );
        DataConstraintManager2D constraints;
        // Five constraints are added along a line across the unit 3x3 grid.
        for( int k = 0; k < 5; k++ )
        {
            constraints.add_value_constraint( Point2D{ { 0.4 * k, 0.3 * k } }, 1., 1. );
        }
        try
        {
            // The one interior vertex contributes 4 rows, and with five constraints that makes 9
            // rows, not more than the 9 vertices, so construction throws.
            RegularGridFDMBoundaryFreeCurvatureMinimization< 2 > computer{ *grid, constraints };
            ADD_FAILURE() << "five constraints should not be enough";
        }
        catch( const LumivarException& error )
        {
            EXPECT_STREQ( error.what(),
                "[RegularGridFDMBoundaryFreeCurvatureMinimization::Initialization] There are "
                "not enough data and computation points, the scalar function computation "
                "cannot be achieved." );
        }
        // A sixth constraint brings the count to 4 + 6 = 10 rows, which exceeds 9.
        constraints.add_value_constraint( Point2D{ { 1.9, 1.9 } }, 1., 1. );
        const RegularGridFDMBoundaryFreeCurvatureMinimization< 2 >::Impl system{ *grid,
            constraints };
        EXPECT_EQ( system.nb_points(), 1u );
        EXPECT_EQ( system.matrix().rows(), 10 );
    }
} // namespace
