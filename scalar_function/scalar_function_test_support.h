/*
 * Test helpers for the scalar-function systems. They provide the list and class names of the six
 * computer kinds, and a reader that pulls one row's entries out of a system's triplets. They also
 * provide a switch that builds each kind directly, and builders for sampled constraints and
 * unit-cell grids. The helpers keep no state. row_entries only reads triplets already appended, so
 * the rows must be added or assembled before it is called.
 */
#pragma once

// Helpers shared by the scalar-function tests; not part of the library.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lumivar/mesh/regular_grid.h"
#include "lumivar/testing/grid_fixtures.h"
#include "scalar_function/create_scalar_function_computer.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_systems.h"
#include "scalar_function/regular_grid_fdm_curvature_minimization.h"
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

namespace ostrel
{
    namespace fixtures
    {
        using ComputerType = RegularGridScalarFunctionComputerType;

        // The order matches the enum values 0 to 5, so a test can iterate over every kind.
        inline constexpr std::array< ComputerType, 6 > ALL_COMPUTER_TYPES{
            ComputerType::laplacian,
            ComputerType::hessian,
            ComputerType::curvature,
            ComputerType::boundary_free_laplacian,
            ComputerType::boundary_free_hessian,
            ComputerType::boundary_free_curvature,
        };

        // The class name of a computer kind, which tags its messages.
        inline std::string kind_name( ComputerType type )
        {
            // The strings are the same class names the system constructors pass to kind_name.
            switch( type )
            {
            case ComputerType::laplacian:
                return "RegularGridFDMLaplacianMinimization";
            case ComputerType::hessian:
                return "RegularGridFDMHessianMinimization";
            case ComputerType::curvature:
                return "RegularGridFDMCurvatureMinimization";
            case ComputerType::boundary_free_laplacian:
                return "RegularGridFDMBoundaryFreeLaplacianMinimization";
            case ComputerType::boundary_free_hessian:
                return "RegularGridFDMBoundaryFreeHessianMinimization";
            case ComputerType::boundary_free_curvature:
                return "RegularGridFDMBoundaryFreeCurvatureMinimization";
            }
            // Only a value outside the six enumerators reaches this line, and it yields an empty
            // name.
            return {};
        }

        // One entry of a system row: the vertex (column) and the coefficient.
        struct RowEntry
        {
            index_t vertex;
            double value;
        };

        // The entries appended for a row, in the order they were appended.
        template < index_t dimension >
        std::vector< RowEntry > row_entries(
            const detail::RegularGridFDMDerivativeMinimizationImpl< dimension >& system,
            index_t row )
        {
            std::vector< RowEntry > entries;
            // Each call scans every triplet, so a row not yet added, or an unknown row, gives an
            // empty vector.
            for( const auto& triplet : system.triplets() )
            {
                // Triplet rows are int, so the row index is narrowed for the comparison.
                if( triplet.row() == static_cast< int >( row ) )
                {
                    entries.push_back(
                        { static_cast< index_t >( triplet.col() ), triplet.value() } );
                }
            }
            return entries;
        }

        // A computer of the kind, built directly (no factory involved).
        template < index_t dimension >
        std::unique_ptr< RegularGridDerivativesMinimization< dimension > > make_computer(
            ComputerType type,
            const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints )
        {
            // Each kind maps to its public class, and a value outside the enumerators returns
            // nullptr.
            switch( type )
            {
            case ComputerType::laplacian:
                return std::make_unique< RegularGridFDMLaplacianMinimization< dimension > >(
                    grid, constraints );
            case ComputerType::hessian:
                return std::make_unique< RegularGridFDMHessianMinimization< dimension > >(
                    grid, constraints );
            case ComputerType::curvature:
                return std::make_unique< RegularGridFDMCurvatureMinimization< dimension > >(
                    grid, constraints );
            case ComputerType::boundary_free_laplacian:
                return std::make_unique<
                    RegularGridFDMBoundaryFreeLaplacianMinimization< dimension > >(
                    grid, constraints );
            case ComputerType::boundary_free_hessian:
                return std::make_unique<
                    RegularGridFDMBoundaryFreeHessianMinimization< dimension > >(
                    grid, constraints );
            case ComputerType::boundary_free_curvature:
                return std::make_unique<
                    RegularGridFDMBoundaryFreeCurvatureMinimization< dimension > >(
                    grid, constraints );
            }
            return nullptr;
        }

        // Constraints of weight 1 at scattered points of the grid, valued by the function.
        template < index_t dimension, typename Function >
        DataConstraintManager< dimension > sampled_constraints(
            const RegularGrid< dimension >& grid,
            index_t nb_samples,
            const Function& function,
            std::uint64_t seed = 7 )
        {
            // nb_samples must not exceed the number of points and values returned here, since both
            // are indexed up to it.
            const auto samples =
                scattered_constraint_samples< dimension >( grid, nb_samples, function, seed );
            DataConstraintManager< dimension > constraints;
            for( index_t s = 0; s < nb_samples; s++ )
            {
                // Every sample becomes a value constraint of weight 1.
                constraints.add_value_constraint( samples.points[s], samples.values[s], 1. );
            }
            return constraints;
        }

        // The counts by value: GCC 12 at -O3 takes a braced argument bound to a reference
        // here for a dangling pointer.
        template < index_t dimension >
        std::unique_ptr< RegularGrid< dimension > > unit_grid(
            std::array< index_t, dimension > nb_vertices )
        {
            std::array< double, dimension > lengths;
            // Unit cells make the Hessian axis coefficients 1 and its mixed ones 0.25, as the 3D
            // mixed-row test expects.
            lengths.fill( 1. );
            // The origin is a default-constructed Point, and the vertex counts are used as given.
            return RegularGrid< dimension >::create( Point< dimension >{}, nb_vertices, lengths );
        }
    } // namespace fixtures
} // namespace ostrel
