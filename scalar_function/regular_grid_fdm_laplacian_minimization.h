#pragma once

#include "scalar_function/ostrel_fenric_scalar_function_export.h"
#include "scalar_function/regular_grid_fdm_computer.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // Penalises the second derivative along each axis at every grid vertex, one row per
    // axis; the rows of the border layers are one-sided (forward on the first layer,
    // backward on the last).
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMLaplacianMinimization
        : public RegularGridFDMComputer< dimension,
              RegularGridScalarFunctionComputerType::laplacian >
    {
    public:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;

        using RegularGridFDMLaplacianMinimization::RegularGridFDMComputer::RegularGridFDMComputer;
    };

    // The same second derivatives along the axes at the interior vertices only, centred.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMBoundaryFreeLaplacianMinimization
        : public RegularGridFDMComputer< dimension,
              RegularGridScalarFunctionComputerType::boundary_free_laplacian >
    {
    public:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;

        using RegularGridFDMBoundaryFreeLaplacianMinimization::RegularGridFDMComputer::
            RegularGridFDMComputer;
    };
} // namespace ostrel
