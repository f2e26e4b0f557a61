#pragma once

#include <memory>

#include <absl/strings/string_view.h>

#include "scalar_function/regular_grid_derivatives_minimization.h"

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
        explicit RegularGridFDMDerivativeMinimization(
            std::unique_ptr< detail::RegularGridFDMDerivativeMinimizationImpl< dimension > > impl );

    private:
        std::unique_ptr< detail::RegularGridFDMDerivativeMinimizationImpl< dimension > > impl_;
    };
} // namespace ostrel
