#pragma once

#include <cstdint>

namespace ostrel
{
    // The kinds of scalar-function computers, the keys of the computer factories. A kind has
    // the same value for 2D and 3D grids.
    enum struct RegularGridScalarFunctionComputerType : std::int32_t
    {
        laplacian = 0,
        hessian = 1,
        curvature = 2,
        boundary_free_laplacian = 3,
        boundary_free_hessian = 4,
        boundary_free_curvature = 5
    };
} // namespace ostrel
