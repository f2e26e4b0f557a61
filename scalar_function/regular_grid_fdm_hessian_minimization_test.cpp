/*
 * Checks the Hessian system against hand-worked stencils. It covers the coefficients derived from
 * the cell lengths, and the rule that a border vertex reuses the rows of the vertex moved inward
 * on its border axes. It also checks that the assembled matrix yields the known second derivatives
 * of x·y, that the axis rows equal those of the curvature system, one 3D mixed stencil, and the
 * sizes of a boundary-free system. Each test builds an Impl directly and reads rows back with
 * row_entries, so expected entries follow the order in which the stencil helpers append them.
 */
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"

#include <cmath>

#include <gtest/gtest.h>

#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_hessian_minimization_impl.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;

    std::unique_ptr< RegularGrid2D > grid_5_by_4()
    {
        // With cells of 0.5 by 2, the two axis coefficients differ from each other, which makes
        // the coefficient checks meaningful.
        return RegularGrid2D::create( Point2D{ { 1., -2. } }, { 5, 4 }, { 0.5, 2. } );
    }

    struct Expected
    {
        std::array< index_t, 2 > vertex;
        double factor;
    };

    TEST( RegularGridFDMHessianMinimization, CoefficientsPerDerivative )
    {
        const auto grid2 = grid_5_by_4();
        const DataConstraintManager2D constraints2;
        const RegularGridFDMHessianMinimization< 2 >::Impl system2{ *grid2, constraints2 };
        // Cells 0.5 and 2 give 1/0.5² = 4, 1/2² = 0.25 and 0.25/(0.5·2) = 0.25.
        EXPECT_EQ( system2.hessian_coefficients(), ( std::vector< double >{ 4., 0.25, 0.25 } ) );

        const auto grid3 = RegularGrid3D::create( Point3D{}, { 3, 3, 3 }, { 0.5, 2., 4. } );
        const DataConstraintManager3D constraints3;
        const RegularGridFDMHessianMinimization< 3 >::Impl system3{ *grid3, constraints3 };
        // Cells 0.5, 2 and 4 give axes 4, 1/4 and 1/16. The pairs give (0,1) 0.25/1, (0,2) 0.25/2
        // and (1,2) 0.25/8 = 1/32.
        EXPECT_EQ( system3.hessian_coefficients(),
            ( std::vector< double >{ 4., 0.25, 1. / 16., 0.25, 0.125, 1. / 32. } ) );
    }

    TEST( RegularGridFDMHessianMinimization, BorderVerticesRepeatTheRowsOneStepInward )
    {
        const auto grid = grid_5_by_4();
        const DataConstraintManager2D constraints;
        RegularGridFDMHessianMinimization< 2 >::Impl system{ *grid, constraints };
        // The expected values below take the derivative scale to be the square root of the cell
        // size.
        const auto s = std::sqrt( grid->cell_size() );
        const auto corner = grid->vertex_of_indices( { 0, 0 } );
        const auto inner = grid->vertex_of_indices( { 1, 1 } );
        for( local_index_t j = 0; j < 3; j++ )
        {
            system.add_derivative_rows( corner, j );
            system.add_derivative_rows( inner, j );
        }
        // The stencils are all around (1, 1): axis 0, then axis 1, then the mixed row. The mixed
        // row's entries come as centre minus and plus the (1, 1) diagonal with +1, then centre
        // minus and plus the (1, -1) diagonal with -1.
        const std::vector< std::vector< Expected > > expected{
            { { { 0, 1 }, 1. }, { { 1, 1 }, -2. }, { { 2, 1 }, 1. } },
            { { { 1, 0 }, 1. }, { { 1, 1 }, -2. }, { { 1, 2 }, 1. } },
            { { { 0, 0 }, 1. }, { { 2, 2 }, 1. }, { { 0, 2 }, -1. }, { { 2, 0 }, -1. } },
        };
        for( local_index_t j = 0; j < 3; j++ )
        {
            const auto at_corner = test::row_entries( system, system.derivative_row( corner, j ) );
            const auto at_inner = test::row_entries( system, system.derivative_row( inner, j ) );
            ASSERT_EQ( at_corner.size(), expected[j].size() );
            ASSERT_EQ( at_inner.size(), expected[j].size() );
            const auto w = system.hessian_coefficients()[j];
            for( std::size_t e = 0; e < expected[j].size(); e++ )
            {
                EXPECT_EQ( at_corner[e].vertex, grid->vertex_of_indices( expected[j][e].vertex ) );
                EXPECT_DOUBLE_EQ( at_corner[e].value, expected[j][e].factor * s * w );
                EXPECT_EQ( at_inner[e].vertex, at_corner[e].vertex );
                // Exact equality holds because the corner's rows are built from the same centre
                // and the same arithmetic as the inner vertex's rows.
                EXPECT_EQ( at_inner[e].value, at_corner[e].value );
            }
        }

        // Only border axes move: (0, 2) is centred on (1, 2).
        const auto side = grid->vertex_of_indices( { 0, 2 } );
        system.add_derivative_rows( side, 1 );
        const auto along_1 = test::row_entries( system, system.derivative_row( side, 1 ) );
        // Axis 1 has 4 vertices, so index 2 is interior there and keeps its place while axis 0
        // moves from 0 to 1.
        ASSERT_EQ( along_1.size(), 3u );
        for( index_t t = 0; t < 3; t++ )
        {
            EXPECT_EQ( along_1[t].vertex, grid->vertex_of_indices( { 1, 1 + t } ) );
        }
    }

    TEST( RegularGridFDMHessianMinimization, MixedRowsOfAProductAreTheScaleEverywhere )
    {
        const auto grid = grid_5_by_4();
        const DataConstraintManager2D constraints;
        RegularGridFDMHessianMinimization< 2 >::Impl system{ *grid, constraints };
        // assemble fills the rows of every vertex, so the product below covers border vertices as
        // well.
        system.assemble();
        Eigen::VectorXd values( grid->nb_vertices() );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            const auto indices = grid->indices_of_vertex( v );
            // f = x·y, with x and y measured from the first vertex, so f_xx = f_yy = 0 and f_xy =
            // 1 everywhere.
            values[v] = ( indices[0] * grid->cell_length_in_direction( 0 ) )
                * ( indices[1] * grid->cell_length_in_direction( 1 ) );
        }
        const Eigen::VectorXd rows = system.matrix() * values;
        const auto s = std::sqrt( grid->cell_size() );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            EXPECT_NEAR( rows[system.derivative_row( v, 0 )], 0., 1e-12 );
            EXPECT_NEAR( rows[system.derivative_row( v, 1 )], 0., 1e-12 );
            // The diagonal sum (x+h0)(y+h1) + (x-h0)(y-h1) - (x+h0)(y-h1) - (x-h0)(y+h1) =
            // 4·h0·h1. Times 1/(4·h0·h1) this gives 1, which the row then scales by s.
            EXPECT_NEAR( rows[system.derivative_row( v, 2 )], s, 1e-12 );
        }
    }

    TEST( RegularGridFDMHessianMinimization, AxisRowsEqualTheCurvatureAxisRows )
    {
        const auto grid = grid_5_by_4();
        const DataConstraintManager2D constraints;
        RegularGridFDMHessianMinimization< 2 >::Impl hessian{ *grid, constraints };
        RegularGridFDMCurvatureMinimization< 2 >::Impl curvature{ *grid, constraints };
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            // Only the axis rows, j = 0 and 1, are compared; each system is fed the same vertex
            // and axis before its row is read.
            for( local_index_t j = 0; j < 2; j++ )
            {
                hessian.add_derivative_rows( v, j );
                curvature.add_derivative_rows( v, j );
                const auto from_hessian =
                    test::row_entries( hessian, hessian.derivative_row( v, j ) );
                const auto from_curvature =
                    test::row_entries( curvature, curvature.derivative_row( v, j ) );
                ASSERT_EQ( from_hessian.size(), from_curvature.size() );
                for( std::size_t e = 0; e < from_hessian.size(); e++ )
                {
                    EXPECT_EQ( from_hessian[e].vertex, from_curvature[e].vertex );
                    EXPECT_EQ( from_hessian[e].value, from_curvature[e].value );
                }
            }
        }
    }

    TEST( RegularGridFDMHessianMinimization, MixedRowOfAxes0And2In3D )
    {
        const auto grid = test::unit_grid< 3 >( { 4, 4, 4 } );
        const DataConstraintManager3D constraints;
        RegularGridFDMHessianMinimization< 3 >::Impl system{ *grid, constraints };
        // Centre (2, 1, 2) is interior on a 4×4×4 grid, so nothing moves. Derivative 4 is the pair
        // (0, 2), with diagonals (1, 0, 1) and (1, 0, -1).
        const auto vertex = grid->vertex_of_indices( { 2, 1, 2 } );
        system.add_derivative_rows( vertex, 4 );
        const auto entries = test::row_entries( system, system.derivative_row( vertex, 4 ) );
        const std::array< std::array< index_t, 3 >, 4 > stencil{ { { 1, 1, 1 }, { 3, 1, 3 },
            { 1, 1, 3 }, { 3, 1, 1 } } };
        const double signs[] = { 1., 1., -1., -1. };
        ASSERT_EQ( entries.size(), 4u );
        for( std::size_t e = 0; e < 4; e++ )
        {
            EXPECT_EQ( entries[e].vertex, grid->vertex_of_indices( stencil[e] ) );
            // Unit cells give 0.25/(1·1), and the expected values carry no extra scale factor.
            EXPECT_EQ( entries[e].value, signs[e] * 0.25 );
        }
    }

    TEST( RegularGridFDMHessianMinimization, BoundaryFreeNeedsMoreRowsThanVertices )
    {
        const auto grid = test::unit_grid< 2 >( { 4, 4 } );
        DataConstraintManager2D constraints;
        for( int k = 0; k < 4; k++ )
        {
            constraints.add_value_constraint( Point2D{ { 0.5 * k, 1. } }, 1., 1. );
        }
        // Here the rows would be 4 constraints + 4 interior points × 3 derivatives = 16, no more
        // than the 16 vertices, and construction throws.
        EXPECT_THROW( ( RegularGridFDMBoundaryFreeHessianMinimization< 2 >{ *grid, constraints } ),
            LumivarException );
        constraints.add_value_constraint( Point2D{ { 2.5, 1. } }, 1., 1. );
        const RegularGridFDMBoundaryFreeHessianMinimization< 2 >::Impl system{ *grid, constraints };
        EXPECT_EQ( system.nb_points(), 4u );
        // This is 5 constraint rows + 4 points × 3 derivative rows = 17.
        EXPECT_EQ( system.matrix().rows(), 17 );
        // The reservation is 10 entries per interior point, from entries_per_point(2), plus 4 per
        // constraint.
        EXPECT_EQ( system.triplets().capacity(), 10u * 4 + 4u * 5 );
    }
} // namespace
