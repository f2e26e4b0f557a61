#include "lumivar/model/lumivar_model.h"

#include <memory>
#include <typeinfo>

#include "lumivar/mesh/lumivar_mesh.h"

namespace ostrel
{
    LumivarModel::LumivarModel() = default;

    LumivarModel::~LumivarModel() = default;

    void LumivarModel::initialize()
    {
        auto* library =
            dynamic_cast< LumivarModel* >( Singleton::instance( typeid( LumivarModel ) ) );
        if( !library )
        {
            library = &dynamic_cast< LumivarModel& >( Singleton::set_instance(
                typeid( LumivarModel ), std::make_unique< LumivarModel >() ) );
        }
        library->call_initialize( "LumivarModel" );
    }

    void LumivarModel::do_initialize()
    {
        LumivarMesh::initialize();
    }
} // namespace ostrel
