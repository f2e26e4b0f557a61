#pragma once

#include <memory>

#include "lumivar/basic/factory.h"
#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/regular_grid_derivatives_minimization.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    // The computers of each kind, filled by FenricScalarFunction::initialize().
    template < index_t dimension >
    using RegularGridScalarFunctionComputerFactory = Factory< RegularGridScalarFunctionComputerType,
        RegularGridDerivativesMinimization< dimension >,
        const RegularGrid< dimension >&,
        const DataConstraintManager< dimension >& >;

    // A new computer of that kind on the grid and the constraints, which must outlive it.
    // Throws "Cannot create Scalar Function computer." for a kind without a computer (the
    // library not initialised, or a value outside the enumeration) or when the computer
    // cannot be built; the reason is logged at error level.
    template < index_t dimension >
    OSTREL_SCALAR_FUNCTION_API std::unique_ptr< RegularGridDerivativesMinimization< dimension > >
    create_scalar_function_computer( RegularGridScalarFunctionComputerType type,
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints );
} // namespace ostrel
