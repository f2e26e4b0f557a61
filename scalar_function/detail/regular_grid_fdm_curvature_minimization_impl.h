#pragma once

#include <array>
#include <vector>

#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/regular_grid_fdm_curvature_minimization.h"

namespace ostrel
{
    namespace detail
    {
        // Direction i of the directional second derivatives, an integer step along the
        // axes: the axes first, then the face diagonals, then (3D) the body diagonals.
        // Throws beyond the 4 directions of 2D or the 13 of 3D.
        template < index_t dimension >
        OSTREL_SCALAR_FUNCTION_API std::array< int, dimension > curvature_direction(
            local_index_t index );

        // Derivative i is the second difference along direction i, weighted by one over
        // the squared physical length of the direction's step.
        template < index_t dimension >
        class OSTREL_SCALAR_FUNCTION_API CurvatureStencil
        {
        public:
            // ( 3^D - 1 ) / 2: one direction per pair of opposite neighbours.
            static local_index_t nb_derivatives();

            explicit CurvatureStencil( const Grid< dimension >& grid );

            const std::vector< double >& direction_weights() const
            {
                return direction_weights_;
            }

            // Appends the row of the direction around the centre, scaled by scale times
            // the direction's weight.
            void add_row( RegularGridFDMDerivativeMinimizationImpl< dimension >& system,
                index_t row,
                const std::array< index_t, dimension >& centre,
                local_index_t derivative,
                double scale ) const;

        private:
            std::vector< double > direction_weights_;
        };
    } // namespace detail

    template < index_t dimension >
    class RegularGridFDMCurvatureMinimization< dimension >::Impl
        : public detail::RegularGridFDMDerivativeMinimizationImpl< dimension >
    {
    public:
        Impl( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

        void add_derivative_rows( index_t point, local_index_t derivative ) override;

        const std::vector< double >& direction_weights() const
        {
            return stencil_.direction_weights();
        }

    private:
        detail::CurvatureStencil< dimension > stencil_;
    };

    template < index_t dimension >
    class RegularGridFDMBoundaryFreeCurvatureMinimization< dimension >::Impl
        : public detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >
    {
    public:
        Impl( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

        void add_derivative_rows( index_t point, local_index_t derivative ) override;

        const std::vector< double >& direction_weights() const
        {
            return stencil_.direction_weights();
        }

    private:
        detail::CurvatureStencil< dimension > stencil_;
    };
} // namespace ostrel
