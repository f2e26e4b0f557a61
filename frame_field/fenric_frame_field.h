#pragma once

#include "frame_field/ostrel_fenric_frame_field_export.h"
#include "lumivar/basic/library.h"

namespace ostrel
{
    // The frame-field library's class: a host calls initialize() once before using the
    // library.
    class OSTREL_FRAME_FIELD_API FenricFrameField : public Library
    {
    public:
        FenricFrameField();
        ~FenricFrameField() override;

        // Registers the one instance on the first call; every call hands it to
        // call_initialize, which runs do_initialize once per process.
        static void initialize();

    private:
        // Readies the model layer.
        void do_initialize() override;
    };
} // namespace ostrel
