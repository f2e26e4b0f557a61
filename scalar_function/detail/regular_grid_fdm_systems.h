/*
 * Builds the finite-difference system for a computer kind directly, without the public computer
 * wrapper. It returns the system through the common base RegularGridFDMDerivativeMinimizationImpl.
 * Each of the six kinds maps to the Impl nested in the matching public computer template,
 * constructed from the grid and the data constraints. A kind outside those six throws. The caller
 * owns the returned object.
 */
#pragma once

#include <memory>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_hessian_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_laplacian_minimization_impl.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    namespace detail
    {
        // The implementation object that a computer of the kind forwards to, built on its
        // own, for tests and measurements that look at the assembled system and the solve.
        template < index_t dimension >
        std::unique_ptr< RegularGridFDMDerivativeMinimizationImpl< dimension > > create_fdm_system(
            RegularGridScalarFunctionComputerType type,
            const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints )
        {
            using Type = RegularGridScalarFunctionComputerType;
            // Every listed case returns, so control leaves the switch only for a value that
            // matches none of the six enumerators, such as an integer cast to the type.
            switch( type )
            {
            case Type::laplacian:
                // Each Impl derives from RegularGridFDMDerivativeMinimizationImpl through its
                // system template, which lets the unique_ptr convert to the return type.
                return std::make_unique<
                    typename RegularGridFDMLaplacianMinimization< dimension >::Impl >(
                    grid, constraints );
            case Type::hessian:
                return std::make_unique<
                    typename RegularGridFDMHessianMinimization< dimension >::Impl >(
                    grid, constraints );
            case Type::curvature:
                return std::make_unique<
                    typename RegularGridFDMCurvatureMinimization< dimension >::Impl >(
                    grid, constraints );
            // The three boundary-free kinds pair the same Laplacian, Hessian or curvature rows
            // with the boundary-free base instead of the plain one.
            case Type::boundary_free_laplacian:
                return std::make_unique<
                    typename RegularGridFDMBoundaryFreeLaplacianMinimization< dimension >::Impl >(
                    grid, constraints );
            case Type::boundary_free_hessian:
                return std::make_unique<
                    typename RegularGridFDMBoundaryFreeHessianMinimization< dimension >::Impl >(
                    grid, constraints );
            case Type::boundary_free_curvature:
                return std::make_unique<
                    typename RegularGridFDMBoundaryFreeCurvatureMinimization< dimension >::Impl >(
                    grid, constraints );
            }
            // Also keeps every path of the function ending in a return or a throw.
            throw LumivarException{ "Unknown scalar function computer type." };
        }
    } // namespace detail
} // namespace ostrel
