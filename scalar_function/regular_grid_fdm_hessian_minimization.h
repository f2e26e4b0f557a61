#pragma once

#include "scalar_function/ostrel_fenric_scalar_function_export.h"
#include "scalar_function/regular_grid_fdm_computer.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // Penalises every second derivative, along each axis and mixed for each pair of axes, at
    // every grid vertex; a border vertex is evaluated around the vertex one step inward on
    // each of its border axes.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMHessianMinimization
        : public RegularGridFDMComputer< dimension, RegularGridScalarFunctionComputerType::hessian >
    {
    public:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;

        using RegularGridFDMHessianMinimization::RegularGridFDMComputer::RegularGridFDMComputer;
    };

    // The same second derivatives at the interior vertices only, centred on them.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMBoundaryFreeHessianMinimization
        : public RegularGridFDMComputer< dimension,
              RegularGridScalarFunctionComputerType::boundary_free_hessian >
    {
    public:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;

        using RegularGridFDMBoundaryFreeHessianMinimization::RegularGridFDMComputer::
            RegularGridFDMComputer;
    };
} // namespace ostrel
