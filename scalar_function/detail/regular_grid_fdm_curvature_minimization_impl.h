#pragma once

#include <array>
#include <vector>

#include "lumivar/basic/common.h"
#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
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
        std::array< int, dimension > curvature_direction( local_index_t index );

        // The curvature rows over the computation points of Base (every vertex, or the
        // interior ones), each around its vertex moved one step inward on each border axis.
        // Derivative i is the second difference along direction i, weighted by one over the
        // squared physical length of the direction's step.
        template < index_t dimension, typename Base >
        class CurvatureSystem : public Base
        {
        public:
            // ( 3^D - 1 ) / 2: one direction per pair of opposite neighbours.
            static local_index_t nb_curvature_derivatives();

            CurvatureSystem( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints );

            void add_derivative_rows( index_t point, local_index_t derivative ) final;

            const std::vector< double >& direction_weights() const
            {
                return direction_weights_;
            }

        private:
            std::vector< double > direction_weights_;
        };
    } // namespace detail

    template < index_t dimension >
    class RegularGridFDMCurvatureMinimization< dimension >::Impl
        : public detail::CurvatureSystem< dimension,
              detail::RegularGridFDMDerivativeMinimizationImpl< dimension > >
    {
    public:
        using Impl::CurvatureSystem::CurvatureSystem;
    };

    template < index_t dimension >
    class RegularGridFDMBoundaryFreeCurvatureMinimization< dimension >::Impl
        : public detail::CurvatureSystem< dimension,
              detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension > >
    {
    public:
        using Impl::CurvatureSystem::CurvatureSystem;
    };
} // namespace ostrel
