#pragma once

#include <array>

#include "lumivar/basic/common.h"
#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

namespace ostrel
{
    namespace detail
    {
        // The Laplacian rows over the computation points of Base (every vertex, or the
        // interior ones). Derivative j at a computation point is the second difference along
        // axis j around its vertex, moved one step inward along j on the first and last
        // layers (one-sided there).
        template < index_t dimension, typename Base >
        class LaplacianSystem : public Base
        {
        public:
            LaplacianSystem( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints );

            void add_derivative_rows( index_t point, local_index_t derivative ) final;

            const std::array< double, dimension >& squared_cell_lengths() const
            {
                return squared_cell_lengths_;
            }

        private:
            std::array< double, dimension > squared_cell_lengths_;
        };
    } // namespace detail

    template < index_t dimension >
    class RegularGridFDMLaplacianMinimization< dimension >::Impl
        : public detail::LaplacianSystem< dimension,
              detail::RegularGridFDMDerivativeMinimizationImpl< dimension > >
    {
    public:
        using Impl::LaplacianSystem::LaplacianSystem;
    };

    template < index_t dimension >
    class RegularGridFDMBoundaryFreeLaplacianMinimization< dimension >::Impl
        : public detail::LaplacianSystem< dimension,
              detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension > >
    {
    public:
        using Impl::LaplacianSystem::LaplacianSystem;
    };
} // namespace ostrel
