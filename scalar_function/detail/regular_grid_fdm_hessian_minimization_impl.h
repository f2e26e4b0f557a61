#pragma once

#include <vector>

#include "lumivar/basic/common.h"
#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"

namespace ostrel
{
    namespace detail
    {
        // The Hessian rows over the computation points of Base (every vertex, or the
        // interior ones), each around its vertex moved one step inward on each border axis.
        // Derivatives 0 to D - 1 are the second derivatives along the axes, then one mixed
        // derivative per pair of axes: (0, 1) in 2D; (0, 1), (0, 2), (1, 2) in 3D. Their
        // weights: 1 / h_d^2 along axis d, 0.25 / ( h_a h_b ) for the pair (a, b).
        template < index_t dimension, typename Base >
        class HessianSystem : public Base
        {
        public:
            static constexpr local_index_t nb_hessian_derivatives = dimension == 2 ? 3 : 6;

            HessianSystem( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints );

            void add_derivative_rows( index_t point, local_index_t derivative ) final;

            // The weights of the derivatives, in derivative order.
            const std::vector< double >& hessian_coefficients() const
            {
                return coefficients_;
            }

        private:
            std::vector< double > coefficients_;
        };
    } // namespace detail

    template < index_t dimension >
    class RegularGridFDMHessianMinimization< dimension >::Impl
        : public detail::HessianSystem< dimension,
              detail::RegularGridFDMDerivativeMinimizationImpl< dimension > >
    {
    public:
        using Impl::HessianSystem::HessianSystem;
    };

    template < index_t dimension >
    class RegularGridFDMBoundaryFreeHessianMinimization< dimension >::Impl
        : public detail::HessianSystem< dimension,
              detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension > >
    {
    public:
        using Impl::HessianSystem::HessianSystem;
    };
} // namespace ostrel
