#pragma once

#include "scalar_function/ostrel_fenric_scalar_function_export.h"
#include "scalar_function/regular_grid_fdm_computer.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // Penalises the second derivative along every direction from a vertex to a neighbour of
    // its block of cells (up to sign: 4 directions in 2D, 13 in 3D) at every grid vertex; a
    // border vertex is evaluated around the vertex one step inward on each border axis.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMCurvatureMinimization
        : public RegularGridFDMComputer< dimension,
              RegularGridScalarFunctionComputerType::curvature >
    {
    public:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;

        using RegularGridFDMCurvatureMinimization::RegularGridFDMComputer::RegularGridFDMComputer;
    };

    // The same directional second derivatives at the interior vertices only, centred on them.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMBoundaryFreeCurvatureMinimization
        : public RegularGridFDMComputer< dimension,
              RegularGridScalarFunctionComputerType::boundary_free_curvature >
    {
    public:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;

        using RegularGridFDMBoundaryFreeCurvatureMinimization::RegularGridFDMComputer::
            RegularGridFDMComputer;
    };
} // namespace ostrel
