#pragma once

#include <array>

#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

namespace ostrel
{
    // Derivative j at a computation point is the second difference along axis j.
    template < index_t dimension >
    class RegularGridFDMLaplacianMinimization< dimension >::Impl
        : public detail::RegularGridFDMDerivativeMinimizationImpl< dimension >
    {
    public:
        Impl( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

        void add_derivative_rows( index_t point, local_index_t derivative ) override;

        const std::array< double, dimension >& squared_cell_lengths() const
        {
            return squared_cell_lengths_;
        }

    private:
        std::array< double, dimension > squared_cell_lengths_;
    };

    template < index_t dimension >
    class RegularGridFDMBoundaryFreeLaplacianMinimization< dimension >::Impl
        : public detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >
    {
    public:
        Impl( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

        void add_derivative_rows( index_t point, local_index_t derivative ) override;

        const std::array< double, dimension >& squared_cell_lengths() const
        {
            return squared_cell_lengths_;
        }

    private:
        std::array< double, dimension > squared_cell_lengths_;
    };
} // namespace ostrel
