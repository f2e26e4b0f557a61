#pragma once

#include <array>
#include <vector>

#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"

namespace ostrel
{
    namespace detail
    {
        // Derivatives 0 to D - 1 are the second derivatives along the axes, then one mixed
        // derivative per pair of axes: (0, 1) in 2D; (0, 1), (0, 2), (1, 2) in 3D. Their
        // weights: 1 / h_d^2 along axis d, 0.25 / ( h_a h_b ) for the pair (a, b).
        template < index_t dimension >
        class OSTREL_SCALAR_FUNCTION_API HessianStencil
        {
        public:
            static constexpr local_index_t nb_derivatives = dimension == 2 ? 3 : 6;

            explicit HessianStencil( const Grid< dimension >& grid );

            const std::vector< double >& coefficients() const
            {
                return coefficients_;
            }

            // Appends the row of the derivative around the centre, scaled by scale times
            // the derivative's weight.
            void add_row( RegularGridFDMDerivativeMinimizationImpl< dimension >& system,
                index_t row,
                const std::array< index_t, dimension >& centre,
                local_index_t derivative,
                double scale ) const;

        private:
            std::vector< double > coefficients_;
        };
    } // namespace detail

    template < index_t dimension >
    class RegularGridFDMHessianMinimization< dimension >::Impl
        : public detail::RegularGridFDMDerivativeMinimizationImpl< dimension >
    {
    public:
        Impl( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

        void add_derivative_rows( index_t point, local_index_t derivative ) override;

        const std::vector< double >& hessian_coefficients() const
        {
            return stencil_.coefficients();
        }

    private:
        detail::HessianStencil< dimension > stencil_;
    };

    template < index_t dimension >
    class RegularGridFDMBoundaryFreeHessianMinimization< dimension >::Impl
        : public detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >
    {
    public:
        Impl( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

        void add_derivative_rows( index_t point, local_index_t derivative ) override;

        const std::vector< double >& hessian_coefficients() const
        {
            return stencil_.coefficients();
        }

    private:
        detail::HessianStencil< dimension > stencil_;
    };
} // namespace ostrel
