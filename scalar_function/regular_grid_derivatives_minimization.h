#pragma once

#include <absl/strings/string_view.h>

#include "lumivar/basic/common.h"
#include "lumivar/mesh/regular_grid_scalar_function.h"
#include "scalar_function/ostrel_fenric_scalar_function_export.h"

namespace ostrel
{
    // A computer of one scalar function on a regular grid from weighted value constraints.
    // Optionally choose the start vector of the solver with one of the two preconditioning
    // operations (the last call wins), then compute; every operation may be called again.
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API RegularGridDerivativesMinimization
    {
    public:
        virtual ~RegularGridDerivativesMinimization();
        RegularGridDerivativesMinimization( const RegularGridDerivativesMinimization& ) = delete;
        RegularGridDerivativesMinimization& operator=(
            const RegularGridDerivativesMinimization& ) = delete;

        // Starts the next solve from the constraint values: the mean value everywhere, then
        // each constraint's value at the corners of its cell.
        virtual void use_constraint_value_preconditioning() = 0;

        // Starts the next solve from the grid's existing function of that name. A function
        // with a value that is not finite is refused (LumivarException naming the vertex)
        // and the start stays as it was.
        virtual void use_scalar_function_preconditioning( absl::string_view function_name ) = 0;

        // Solves the least-squares system and stores the result as a new function of that
        // name on the grid. The system is solved for the constraint values minus their mean,
        // which is added back. The solver's stop is taken once its error is estimated below
        // a quarter of a millionth of the function's range, whatever the weights and the
        // size of the values (an estimate, not a guarantee: see the README). Otherwise, once
        // the iteration cap (10 per grid vertex) is spent, it throws a LumivarException
        // "[<computer class>::solve] Solving failed: ..." saying what was asked and reached,
        // and creates no function. The result is also the start of the next solve, which
        // gives it back unchanged while the constraints are; so is the last iterate of a
        // solve that fails. A start that is not finite, or far from the data (its residual
        // over 2^20 times the data's), is replaced by the constraints' mean, with a warning.
        virtual RegularGridScalarFunction< dimension > compute_scalar_function(
            absl::string_view function_name ) = 0;

    protected:
        RegularGridDerivativesMinimization();
    };
} // namespace ostrel
