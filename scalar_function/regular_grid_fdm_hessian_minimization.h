#pragma once

#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // Penalises every second derivative, along each axis and mixed for each pair of axes, at
    // every grid vertex; a border vertex is evaluated around the vertex one step inward on
    // each of its border axes.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMHessianMinimization
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        class Impl;

        // Keeps references to the grid and the constraints, which must outlive it. Throws
        // when an axis has fewer than three vertices or when the system would not have more
        // rows than the grid has vertices.
        RegularGridFDMHessianMinimization( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );
        ~RegularGridFDMHessianMinimization() override;

        static RegularGridScalarFunctionComputerType impl_type_static();
    };

    // The same second derivatives at the interior vertices only, centred on them.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMBoundaryFreeHessianMinimization
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        class Impl;

        RegularGridFDMBoundaryFreeHessianMinimization( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );
        ~RegularGridFDMBoundaryFreeHessianMinimization() override;

        static RegularGridScalarFunctionComputerType impl_type_static();
    };
} // namespace ostrel
