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
        // name on the grid. A success is the least-squares solution: the solver's stop is
        // taken once going on from it moves no value by more than a millionth of the
        // function's range, whatever the weights and the size of the values. Otherwise, once
        // the iteration cap (10 per grid vertex) is spent, it throws a LumivarException
        // "[RegularGridFDMLaplacianMinimization::solve] Solving failed: ..." saying what was
        // asked and reached, and creates no function. The result is also the start of the
        // next solve; so is the last iterate of a solve that fails, unless it is not finite:
        // then the next solve warns and starts from zero.
        virtual RegularGridScalarFunction< dimension > compute_scalar_function(
            absl::string_view function_name ) = 0;

    protected:
        RegularGridDerivativesMinimization();
    };
} // namespace ostrel
