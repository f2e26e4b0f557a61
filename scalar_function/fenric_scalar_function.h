#pragma once

#include "lumivar/basic/library.h"
#include "scalar_function/ostrel_fenric_scalar_function_export.h"

namespace ostrel
{
    // The scalar-function library. Call initialize() once before creating computers: it
    // initialises the mesh layer and registers the computers of every kind, 2D and 3D.
    class OSTREL_SCALAR_FUNCTION_API FenricScalarFunction : public Library
    {
    public:
        FenricScalarFunction();
        ~FenricScalarFunction() override;

        static void initialize();

    private:
        void do_initialize() override;
    };
} // namespace ostrel
