/*
 * Builds the finite-difference rows that penalise the second derivative along each axis, one row
 * per axis and point, over the full-grid or boundary-free base. The constructor caches the squared
 * cell lengths. add_derivative_rows moves the stencil centre off the first or last layer of the
 * axis so all three entries stay on that layer's side of the grid. It then scales the 1, -2, 1
 * difference by derivative_scale / h².
 */
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

#include <cmath>

#include "scalar_function/detail/regular_grid_fdm_laplacian_minimization_impl.h"

namespace
{
    template < ostrel::index_t dimension >
    std::array< double, dimension > squared_lengths( const ostrel::Grid< dimension >& grid )
    {
        // Axis d gets h_d²; cells of 0.5 and 2 give 0.25 and 4.
        std::array< double, dimension > result;
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            result[d] = std::pow( grid.cell_length_in_direction( d ), 2.0 );
        }
        return result;
    }

    template < ostrel::index_t dimension >
    std::array< int, dimension > axis_step( ostrel::local_index_t axis )
    {
        // The result is zero everywhere except a 1 on the given axis, which is the step
        // add_second_difference takes either side of the centre.
        std::array< int, dimension > step{};
        step[axis] = 1;
        return step;
    }

    // Three entries per axis row, 2^D per constraint row.
    constexpr ostrel::index_t entries_per_point( ostrel::index_t dimension )
    {
        // This counts only the derivative rows: 3 entries × D axes, so 6 in 2D and 9 in 3D.
        return 3 * dimension;
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        template < index_t dimension, typename Base >
        LaplacianSystem< dimension, Base >::LaplacianSystem( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints )
            : Base( grid,
                constraints,
                dimension,
                kind_name< dimension, Base >( "RegularGridFDMLaplacianMinimization",
                    "RegularGridFDMBoundaryFreeLaplacianMinimization" ) ),
              squared_cell_lengths_( squared_lengths( grid ) )
        {
            // The value is a per-point count of entries, reserved through the base.
            this->reserve_triplets( entries_per_point( dimension ) );
        }

        template < index_t dimension, typename Base >
        void LaplacianSystem< dimension, Base >::add_derivative_rows(
            index_t point, local_index_t derivative )
        {
            const auto& grid = this->grid();
            const auto scale = this->derivative_scale();
            // The centre is kept as indices so it can be moved along the one axis of this row
            // without touching the others.
            auto centre = grid.indices_of_vertex( this->point_vertex( point ) );
            // The stencil starts at the vertex on the first layer, ends at it on the last
            // one, and is centred on it elsewhere (always, at an interior vertex).
            const auto nb_vertices = grid.nb_vertices_in_direction( derivative );
            // For example, on a 4-vertex axis index 0 becomes 1 and index 3 becomes 2. The stencil
            // then spans 0..2 or 1..3, while indices 1 and 2 stay centred.
            if( centre[derivative] == 0 )
            {
                centre[derivative]++;
            }
            else if( centre[derivative] == nb_vertices - 1 )
            {
                centre[derivative]--;
            }
            // Each entry is 1, -2 or 1 times scale / h². With h = 0.5 the middle entry is -8 ×
            // scale.
            this->add_second_difference( this->derivative_row( point, derivative ), centre,
                axis_step< dimension >( derivative ), scale / squared_cell_lengths_[derivative] );
        }

        // These cover each combination of 2D or 3D with the full-grid or boundary-free base.
        template class LaplacianSystem< 2, RegularGridFDMDerivativeMinimizationImpl< 2 > >;
        template class LaplacianSystem< 3, RegularGridFDMDerivativeMinimizationImpl< 3 > >;
        template class LaplacianSystem< 2,
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 2 > >;
        template class LaplacianSystem< 3,
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 3 > >;
    } // namespace detail
} // namespace ostrel
