#include "frame_field/fenric_frame_field.h"

#include <memory>
#include <typeinfo>

#include "lumivar/model/lumivar_model.h"

namespace ostrel
{
    FenricFrameField::FenricFrameField() = default;

    FenricFrameField::~FenricFrameField() = default;

    void FenricFrameField::initialize()
    {
        auto* library = dynamic_cast< FenricFrameField* >(
            Singleton::instance( typeid( FenricFrameField ) ) );
        if( !library )
        {
            library = &dynamic_cast< FenricFrameField& >( Singleton::set_instance(
                typeid( FenricFrameField ), std::make_unique< FenricFrameField >() ) );
        }
        library->call_initialize( "FenricFrameField" );
    }

    void FenricFrameField::do_initialize()
    {
        LumivarModel::initialize();
    }
} // namespace ostrel
