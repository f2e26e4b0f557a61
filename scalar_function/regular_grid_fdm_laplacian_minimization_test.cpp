/*
 * Checks the Laplacian system row by row, by its stencil vertices and values. Rows are one-sided
 * on the border layers of the full-grid system and centred on the interior vertices of the
 * boundary-free one. It also checks a 3D system's row count, column count and triplet reservation,
 * and that a boundary-free 3D system with too few rows fails to build.
 */
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

#include <cmath>

#include <gtest/gtest.h>

#include "scalar_function/detail/regular_grid_fdm_laplacian_minimization_impl.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;

    std::unique_ptr< RegularGrid2D > grid_4_by_3()
    {
        // The grid has 4 by 3 vertices with cells 0.5 by 2, so axis 0 runs over indices 0..3 and
        // axis 1 over 0..2.
        return RegularGrid2D::create( Point2D{}, { 4, 3 }, { 0.5, 2. } );
    }

    struct AxisRowCase
    {
        std::array< index_t, 2 > vertex;
        local_index_t axis;
        std::array< std::array< index_t, 2 >, 3 > stencil;
    };

    TEST( RegularGridFDMLaplacianMinimization, RowsAreOneSidedOnTheBorderLayers )
    {
        const auto grid = grid_4_by_3();
        const DataConstraintManager2D constraints;
        RegularGridFDMLaplacianMinimization< 2 >::Impl system{ *grid, constraints };
        const auto s = std::sqrt( grid->cell_size() );
        EXPECT_EQ( system.squared_cell_lengths(), ( std::array< double, 2 >{ 0.25, 4. } ) );
        // Each case gives a vertex, an axis and the expected stencil. An index of 0 on the axis
        // starts the stencil, the last index ends it, and any other index is its middle.
        const AxisRowCase cases[] = {
            { { 0, 1 }, 0, { { { 0, 1 }, { 1, 1 }, { 2, 1 } } } },
            { { 0, 1 }, 1, { { { 0, 0 }, { 0, 1 }, { 0, 2 } } } },
            { { 3, 2 }, 0, { { { 1, 2 }, { 2, 2 }, { 3, 2 } } } },
            { { 3, 2 }, 1, { { { 3, 0 }, { 3, 1 }, { 3, 2 } } } },
            { { 2, 1 }, 0, { { { 1, 1 }, { 2, 1 }, { 3, 1 } } } },
            { { 1, 0 }, 1, { { { 1, 0 }, { 1, 1 }, { 1, 2 } } } },
        };
        for( const auto& test : cases )
        {
            const auto vertex = grid->vertex_of_indices( test.vertex );
            system.add_derivative_rows( vertex, test.axis );
            const auto entries =
                test::row_entries( system, system.derivative_row( vertex, test.axis ) );
            ASSERT_EQ( entries.size(), 3u );
            const auto h2 = system.squared_cell_lengths()[test.axis];
            const double weights[] = { 1., -2., 1. };
            for( int t = 0; t < 3; t++ )
            {
                EXPECT_EQ( entries[t].vertex, grid->vertex_of_indices( test.stencil[t] ) );
                // The values are 1, -2, 1 times s / h²; for example, -2·s/0.25 = -8·s on axis 0.
                EXPECT_DOUBLE_EQ( entries[t].value, weights[t] * s / h2 );
            }
        }
    }

    TEST( RegularGridFDMLaplacianMinimization, BoundaryFreeRowsAreCentredOnInteriorVertices )
    {
        const auto grid = grid_4_by_3();
        DataConstraintManager2D constraints;
        // Twenty constraints keep the rows, 20 + 2 interior points × 2 axes = 24, above the 12
        // vertices.
        for( int k = 0; k < 20; k++ )
        {
            constraints.add_value_constraint( Point2D{ { 0.05 * k, 0.2 * k } }, 1., 1. );
        }
        RegularGridFDMBoundaryFreeLaplacianMinimization< 2 >::Impl system{ *grid, constraints };
        ASSERT_EQ( system.interior_vertices(),
            ( std::vector< index_t >{
                grid->vertex_of_indices( { 1, 1 } ), grid->vertex_of_indices( { 2, 1 } ) } ) );
        // Point 1 is the second interior vertex, (2, 1), which is interior on both axes and so
        // centred on both.
        system.add_derivative_rows( 1, 0 );
        system.add_derivative_rows( 1, 1 );
        const auto along_0 = test::row_entries( system, system.derivative_row( 1, 0 ) );
        const auto along_1 = test::row_entries( system, system.derivative_row( 1, 1 ) );
        ASSERT_EQ( along_0.size(), 3u );
        ASSERT_EQ( along_1.size(), 3u );
        // Constraint rows come first, then D rows per point: 20 + 1·2 + 1 = 23.
        EXPECT_EQ( system.derivative_row( 1, 1 ), 20u + 1 * 2 + 1 );
        for( int t = 0; t < 3; t++ )
        {
            const index_t i = static_cast< index_t >( t );
            EXPECT_EQ( along_0[t].vertex, grid->vertex_of_indices( { 1 + i, 1 } ) );
            EXPECT_EQ( along_1[t].vertex, grid->vertex_of_indices( { 2, i } ) );
        }
    }

    TEST( RegularGridFDMLaplacianMinimization, SizesAndReservationsOfA3DSystem )
    {
        const auto grid = test::unit_grid< 3 >( { 3, 3, 3 } );
        DataConstraintManager3D constraints;
        constraints.add_value_constraint( Point3D{ { 0.5, 0.5, 0.5 } }, 1., 1. );
        constraints.add_value_constraint( Point3D{ { 1.5, 0.5, 1.5 } }, 2., 1. );
        const RegularGridFDMLaplacianMinimization< 3 >::Impl system{ *grid, constraints };
        // This is 2 constraint rows + 27 vertices × 3 axes = 83.
        EXPECT_EQ( system.matrix().rows(), 83 );
        EXPECT_EQ( system.matrix().cols(), 27 );
        // The reservation is 27 × 9 derivative entries + 2 × 8 constraint entries = 259.
        EXPECT_EQ( system.triplets().capacity(), 259u );
        // Only (1, 1, 1) is interior, so 2 + 3 = 5 rows fall far short of the 27 vertices.
        EXPECT_THROW(
            ( RegularGridFDMBoundaryFreeLaplacianMinimization< 3 >::Impl{ *grid, constraints } ),
            LumivarException );
    }
} // namespace
