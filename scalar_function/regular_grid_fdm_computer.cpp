/*
 * These explicit instantiations compile all six finite-difference computer classes for both 2 and
 * 3 dimensions into this translation unit. They include the constructor and impl_type_static each
 * class inherits from RegularGridFDMComputer. Code that only includes the headers can then link
 * against these instantiations instead of instantiating the templates itself.
 */
#include "scalar_function/regular_grid_fdm_computer.h"

#include "scalar_function/regular_grid_fdm_curvature_minimization.h"
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

namespace ostrel
{
    // Every computer class, in both dimensions.
    template class RegularGridFDMLaplacianMinimization< 2 >;
    template class RegularGridFDMLaplacianMinimization< 3 >;
    template class RegularGridFDMHessianMinimization< 2 >;
    template class RegularGridFDMHessianMinimization< 3 >;
    template class RegularGridFDMCurvatureMinimization< 2 >;
    template class RegularGridFDMCurvatureMinimization< 3 >;
    template class RegularGridFDMBoundaryFreeLaplacianMinimization< 2 >;
    template class RegularGridFDMBoundaryFreeLaplacianMinimization< 3 >;
    template class RegularGridFDMBoundaryFreeHessianMinimization< 2 >;
    template class RegularGridFDMBoundaryFreeHessianMinimization< 3 >;
    template class RegularGridFDMBoundaryFreeCurvatureMinimization< 2 >;
    template class RegularGridFDMBoundaryFreeCurvatureMinimization< 3 >;
} // namespace ostrel
