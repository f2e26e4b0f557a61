#pragma once

#include <cstdint>

#include "scalar_function/ostrel_fenric_scalar_function_export.h"

namespace ostrel
{
    // The kinds of scalar-function computers, the keys of the computer factories. A kind has
    // the same value for 2D and 3D grids. Exported like the classes it parameterises: Clang
    // hides a template specialisation whose argument is of a hidden type.
    enum struct OSTREL_SCALAR_FUNCTION_API RegularGridScalarFunctionComputerType : std::int32_t
    {
        laplacian = 0,
        hessian = 1,
        curvature = 2,
        boundary_free_laplacian = 3,
        boundary_free_hessian = 4,
        boundary_free_curvature = 5
    };
} // namespace ostrel
