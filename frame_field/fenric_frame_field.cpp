/*
 * Registers FenricFrameField with the library machinery when initialize is called; its one-time
 * setup, do_initialize, initializes LumivarModel.
 */
#include "frame_field/fenric_frame_field.h"

#include "lumivar/model/lumivar_model.h"

namespace ostrel
{
    FenricFrameField::FenricFrameField() = default;

    FenricFrameField::~FenricFrameField() = default;

    void FenricFrameField::initialize()
    {
        initialize_library< FenricFrameField >( "FenricFrameField" );
    }

    void FenricFrameField::do_initialize()
    {
        LumivarModel::initialize();
    }
} // namespace ostrel
