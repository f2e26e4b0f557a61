#pragma once

#include <memory>

#include <absl/strings/string_view.h>

#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/regular_grid_derivatives_minimization.h"
#include "scalar_function/regular_grid_scalar_function_computer_type.h"

namespace ostrel
{
    namespace detail
    {
        template < index_t dimension >
        class RegularGridFDMDerivativeMinimizationImpl;
    } // namespace detail

    // What the six finite-difference computers share: they own one implementation object
    // (whose kind fills the derivative rows) and forward the computer operations to it.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridFDMDerivativeMinimization
        : public RegularGridDerivativesMinimization< dimension >
    {
    public:
        ~RegularGridFDMDerivativeMinimization() override;

        void use_constraint_value_preconditioning() final;

        void use_scalar_function_preconditioning( absl::string_view function_name ) final;

        RegularGridScalarFunction< dimension > compute_scalar_function(
            absl::string_view function_name ) final;

    protected:
        // Builds the implementation object of the kind. Keeps references to the grid and the
        // constraints, which must outlive it. Throws when an axis has fewer than three
        // vertices or when the system would not have more rows than the grid has vertices.
        RegularGridFDMDerivativeMinimization( RegularGridScalarFunctionComputerType type,
            const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints );

    private:
        std::unique_ptr< detail::RegularGridFDMDerivativeMinimizationImpl< dimension > > impl_;
    };
} // namespace ostrel
