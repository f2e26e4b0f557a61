#pragma once

#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // Penalises the second derivative along each axis at every grid vertex, one row per
    // axis; the rows of the border layers are one-sided (forward on the first layer,
    // backward on the last).
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMLaplacianMinimization
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        class Impl;

        // Keeps references to the grid and the constraints, which must outlive it. Throws
        // when an axis has fewer than three vertices or when the system would not have more
        // rows than the grid has vertices.
        RegularGridFDMLaplacianMinimization( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );
        ~RegularGridFDMLaplacianMinimization() override;

        static RegularGridScalarFunctionComputerType impl_type_static();
    };

    // The same second derivatives along the axes at the interior vertices only, centred.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMBoundaryFreeLaplacianMinimization
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        class Impl;

        RegularGridFDMBoundaryFreeLaplacianMinimization( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );
        ~RegularGridFDMBoundaryFreeLaplacianMinimization() override;

        static RegularGridScalarFunctionComputerType impl_type_static();
    };
} // namespace ostrel
