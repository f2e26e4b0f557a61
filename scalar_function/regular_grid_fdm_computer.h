#pragma once

#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/ostrel_fenric_scalar_function_export.h"
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // What each finite-difference computer class adds to the shared operations: its kind,
    // and a constructor that builds the implementation object of that kind. The six
    // computer classes inherit both.
    template < index_t dimension, RegularGridScalarFunctionComputerType type >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMComputer
        : public RegularGridFDMDerivativeMinimization< dimension >
    {
    public:
        // Keeps references to the grid and the constraints, which must outlive it. Throws
        // when an axis has fewer than three vertices or when the system would not have more
        // rows than the grid has vertices.
        RegularGridFDMComputer( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints )
            : RegularGridFDMDerivativeMinimization< dimension >( type, grid, constraints )
        {
        }

        static RegularGridScalarFunctionComputerType impl_type_static()
        {
            return type;
        }
    };
} // namespace ostrel
