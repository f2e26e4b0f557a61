#pragma once

#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // Penalises the second derivative along every direction from a vertex to a neighbour of
    // its block of cells (up to sign: 4 directions in 2D, 13 in 3D) at every grid vertex; a
    // border vertex is evaluated around the vertex one step inward on each border axis.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMCurvatureMinimization
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        class Impl;

        // Keeps references to the grid and the constraints, which must outlive it. Throws
        // when an axis has fewer than three vertices or when the system would not have more
        // rows than the grid has vertices.
        RegularGridFDMCurvatureMinimization( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );
        ~RegularGridFDMCurvatureMinimization() override;

        static RegularGridScalarFunctionComputerType impl_type_static();
    };

    // The same directional second derivatives at the interior vertices only, centred on them.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMBoundaryFreeCurvatureMinimization
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        class Impl;

        RegularGridFDMBoundaryFreeCurvatureMinimization( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );
        ~RegularGridFDMBoundaryFreeCurvatureMinimization() override;

        static RegularGridScalarFunctionComputerType impl_type_static();
    };
} // namespace ostrel
