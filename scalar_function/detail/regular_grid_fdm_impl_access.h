#pragma once

#include "lumivar/basic/lumivar_exception.h"
#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"

namespace ostrel
{
    namespace detail
    {
        // Reaches the implementation object of a finite-difference computer, for tests and
        // measurements (the assembled system, the iterations of the last solve).
        template < index_t dimension >
        struct RegularGridFDMImplAccess
        {
            static RegularGridFDMDerivativeMinimizationImpl< dimension >& impl(
                RegularGridDerivativesMinimization< dimension >& computer )
            {
                auto* fdm =
                    dynamic_cast< RegularGridFDMDerivativeMinimization< dimension >* >( &computer );
                if( !fdm )
                {
                    throw LumivarException{ "[RegularGridFDMImplAccess] Not a finite-difference "
                                            "computer" };
                }
                return *fdm->impl_;
            }
        };
    } // namespace detail
} // namespace ostrel
