/*
 * This file defines the abstract computer's defaulted constructor and destructor, and the
 * forwarding layer of the finite-difference computers. The constructor asks
 * detail::create_fdm_system for the implementation object of the given kind. Each of the three
 * computer operations forwards to that object, so all behaviour that depends on the kind lives
 * there. The destructor is defined here, where the implementation type is complete, because the
 * header only forward-declares it and unique_ptr needs the complete type to destroy it.
 */
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"

#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/detail/regular_grid_fdm_systems.h"

namespace ostrel
{
    template < index_t dimension >
    RegularGridDerivativesMinimization< dimension >::RegularGridDerivativesMinimization() = default;

    template < index_t dimension >
    RegularGridDerivativesMinimization< dimension >::~RegularGridDerivativesMinimization() =
        default;

    template < index_t dimension >
    RegularGridFDMDerivativeMinimization< dimension >::RegularGridFDMDerivativeMinimization(
        RegularGridScalarFunctionComputerType type,
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : impl_{ detail::create_fdm_system< dimension >( type, grid, constraints ) }
    {
    }

    template < index_t dimension >
    RegularGridFDMDerivativeMinimization< dimension >::~RegularGridFDMDerivativeMinimization() =
        default;

    template < index_t dimension >
    void RegularGridFDMDerivativeMinimization< dimension >::use_constraint_value_preconditioning()
    {
        impl_->use_constraint_value_preconditioning();
    }

    template < index_t dimension >
    void RegularGridFDMDerivativeMinimization< dimension >::use_scalar_function_preconditioning(
        absl::string_view function_name )
    {
        impl_->use_scalar_function_preconditioning( function_name );
    }

    template < index_t dimension >
    RegularGridScalarFunction< dimension >
    RegularGridFDMDerivativeMinimization< dimension >::compute_scalar_function(
        absl::string_view function_name )
    {
        return impl_->compute_scalar_function( function_name );
    }

    // Instantiations are made for 2 and 3 dimensions, which are the only ones the library
    // provides.
    template class RegularGridDerivativesMinimization< 2 >;
    template class RegularGridDerivativesMinimization< 3 >;
    template class RegularGridFDMDerivativeMinimization< 2 >;
    template class RegularGridFDMDerivativeMinimization< 3 >;
} // namespace ostrel
