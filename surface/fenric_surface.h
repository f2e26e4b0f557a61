#pragma once

#include "lumivar/basic/library.h"
#include "surface/ostrel_fenric_surface_export.h"

namespace ostrel
{
    // The surface library's class: a host calls initialize() once before using the library.
    class OSTREL_SURFACE_API FenricSurface : public Library
    {
    public:
        FenricSurface();
        ~FenricSurface() override;

        // Registers the one instance on the first call; every call hands it to
        // call_initialize, which runs do_initialize once per process.
        static void initialize();

    private:
        void do_initialize() override;
    };
} // namespace ostrel
