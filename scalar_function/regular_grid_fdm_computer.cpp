#include "scalar_function/regular_grid_fdm_computer.h"

#include <memory>

#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_hessian_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_laplacian_minimization_impl.h"

namespace ostrel
{
    template < template < index_t > class Computer,
        index_t dimension,
        RegularGridScalarFunctionComputerType type >
    RegularGridFDMComputer< Computer, dimension, type >::RegularGridFDMComputer(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : RegularGridFDMDerivativeMinimization< dimension >(
            std::make_unique< typename Computer< dimension >::Impl >( grid, constraints ) )
    {
    }

    template class RegularGridFDMComputer< RegularGridFDMLaplacianMinimization,
        2,
        RegularGridScalarFunctionComputerType::laplacian >;
    template class RegularGridFDMComputer< RegularGridFDMLaplacianMinimization,
        3,
        RegularGridScalarFunctionComputerType::laplacian >;
    template class RegularGridFDMComputer< RegularGridFDMHessianMinimization,
        2,
        RegularGridScalarFunctionComputerType::hessian >;
    template class RegularGridFDMComputer< RegularGridFDMHessianMinimization,
        3,
        RegularGridScalarFunctionComputerType::hessian >;
    template class RegularGridFDMComputer< RegularGridFDMCurvatureMinimization,
        2,
        RegularGridScalarFunctionComputerType::curvature >;
    template class RegularGridFDMComputer< RegularGridFDMCurvatureMinimization,
        3,
        RegularGridScalarFunctionComputerType::curvature >;
    template class RegularGridFDMComputer< RegularGridFDMBoundaryFreeLaplacianMinimization,
        2,
        RegularGridScalarFunctionComputerType::boundary_free_laplacian >;
    template class RegularGridFDMComputer< RegularGridFDMBoundaryFreeLaplacianMinimization,
        3,
        RegularGridScalarFunctionComputerType::boundary_free_laplacian >;
    template class RegularGridFDMComputer< RegularGridFDMBoundaryFreeHessianMinimization,
        2,
        RegularGridScalarFunctionComputerType::boundary_free_hessian >;
    template class RegularGridFDMComputer< RegularGridFDMBoundaryFreeHessianMinimization,
        3,
        RegularGridScalarFunctionComputerType::boundary_free_hessian >;
    template class RegularGridFDMComputer< RegularGridFDMBoundaryFreeCurvatureMinimization,
        2,
        RegularGridScalarFunctionComputerType::boundary_free_curvature >;
    template class RegularGridFDMComputer< RegularGridFDMBoundaryFreeCurvatureMinimization,
        3,
        RegularGridScalarFunctionComputerType::boundary_free_curvature >;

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
