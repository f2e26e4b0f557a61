/*
 * Builds the finite-difference rows that penalise every second derivative of a scalar function on
 * a regular grid, in 2D and 3D, over either the full-grid or the boundary-free base system.
 * Derivative indices run over the axes first and then over the axis pairs, in the order of the
 * MixedDerivatives tables. The constructor computes one coefficient per index. add_derivative_rows
 * uses that same index to pick either a plain second difference along one axis or a four-point
 * diagonal difference. Both are scaled by the base's derivative scale times the coefficient.
 */
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"

#include <array>
#include <cmath>

#include "scalar_function/detail/regular_grid_fdm_hessian_minimization_impl.h"

namespace
{
    // Only the 2D and 3D specialisations exist, so any other dimension fails to compile wherever
    // these tables are used.
    template < ostrel::index_t dimension >
    struct MixedDerivatives;

    // Per pair of axes (a, b): the diagonal steps e_a + e_b and e_a - e_b.
    template <>
    struct MixedDerivatives< 2 >
    {
        static constexpr std::array< std::array< int, 2 >, 1 > axes{ { { 0, 1 } } };
        static constexpr std::array< std::array< std::array< int, 2 >, 2 >, 1 > steps{
            { { { { 1, 1 }, { 1, -1 } } } }
        };
    };

    // The pairs are listed in the order (0,1), (0,2), (1,2), which fixes mixed derivative indices
    // 3, 4 and 5. steps[k] holds the two diagonals e_a + e_b and e_a - e_b of axes[k].
    template <>
    struct MixedDerivatives< 3 >
    {
        static constexpr std::array< std::array< int, 2 >, 3 > axes{ { { 0, 1 }, { 0, 2 },
            { 1, 2 } } };
        static constexpr std::array< std::array< std::array< int, 3 >, 2 >, 3 > steps{ {
            { { { 1, 1, 0 }, { 1, -1, 0 } } },
            { { { 1, 0, 1 }, { 1, 0, -1 } } },
            { { { 0, 1, 1 }, { 0, 1, -1 } } },
        } };
    };

    // Three entries per axis row, four per mixed row.
    constexpr ostrel::index_t entries_per_point( ostrel::index_t dimension )
    {
        // In 2D this is 2 axis rows × 3 + 1 mixed row × 4 = 10 entries per point. In 3D it is 3 ×
        // 3 + 3 × 4 = 21.
        return dimension == 2 ? 3 * 2 + 4 : 3 * 3 + 4 * 3;
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        template < index_t dimension, typename Base >
        HessianSystem< dimension, Base >::HessianSystem( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints )
            : Base( grid,
                constraints,
                nb_hessian_derivatives,
                kind_name< dimension, Base >( "RegularGridFDMHessianMinimization",
                    "RegularGridFDMBoundaryFreeHessianMinimization" ) )
        {
            // The coefficients are stored in derivative-index order, so coefficients_[derivative]
            // in add_derivative_rows picks the right one.
            coefficients_.reserve( nb_hessian_derivatives );
            for( local_index_t d = 0; d < dimension; d++ )
            {
                // Axis d gets 1/h_d²; for example, a cell length of 0.5 gives 4.
                coefficients_.push_back( 1. / std::pow( grid.cell_length_in_direction( d ), 2.0 ) );
            }
            for( const auto& pair : MixedDerivatives< dimension >::axes )
            {
                // Starting from 0.25 and dividing by both cell lengths gives 1/(4·h_a·h_b), the
                // weight of the diagonal stencil. Lengths 0.5 and 2 give 0.25.
                auto coefficient = 0.25;
                for( const auto axis : pair )
                {
                    coefficient /=
                        grid.cell_length_in_direction( static_cast< local_index_t >( axis ) );
                }
                coefficients_.push_back( coefficient );
            }
            this->reserve_triplets( entries_per_point( dimension ) );
        }

        template < index_t dimension, typename Base >
        void HessianSystem< dimension, Base >::add_derivative_rows(
            index_t point, local_index_t derivative )
        {
            const auto row = this->derivative_row( point, derivative );
            // Border vertices move one step inward; interior ones stay.
            const auto centre = this->inward_centre( this->point_vertex( point ) );
            // derivative must be below nb_hessian_derivatives, since it indexes coefficients_
            // directly.
            const auto coefficient = this->derivative_scale() * coefficients_[derivative];
            // Indices below dimension are axes: a unit step along that axis makes the 1, -2, 1
            // difference around the centre.
            if( derivative < dimension )
            {
                std::array< int, dimension > step{};
                step[derivative] = 1;
                this->add_second_difference( row, centre, step, coefficient );
                return;
            }
            // Subtracting dimension maps index dimension to the first pair, so derivative 4 in 3D
            // is the pair (0, 2).
            const auto& steps = MixedDerivatives< dimension >::steps[derivative - dimension];
            this->add_mixed_difference( row, centre, steps[0], steps[1], coefficient );
        }

        // These cover each combination of 2D or 3D with the full-grid or boundary-free base.
        template class HessianSystem< 2, RegularGridFDMDerivativeMinimizationImpl< 2 > >;
        template class HessianSystem< 3, RegularGridFDMDerivativeMinimizationImpl< 3 > >;
        template class HessianSystem< 2,
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 2 > >;
        template class HessianSystem< 3,
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 3 > >;
    } // namespace detail
} // namespace ostrel
