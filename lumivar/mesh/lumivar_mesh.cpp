#include "lumivar/mesh/lumivar_mesh.h"

#include <typeinfo>

#include "lumivar/mesh/detail/vtk_point_set.h"

namespace ostrel
{
    LumivarMesh::LumivarMesh() = default;

    LumivarMesh::~LumivarMesh() = default;

    void LumivarMesh::initialize()
    {
        auto* library =
            dynamic_cast< LumivarMesh* >( Singleton::instance( typeid( LumivarMesh ) ) );
        if( !library )
        {
            library = &dynamic_cast< LumivarMesh& >( Singleton::set_instance(
                typeid( LumivarMesh ), std::make_unique< LumivarMesh >() ) );
        }
        library->call_initialize( "LumivarMesh" );
    }

    void LumivarMesh::do_initialize()
    {
        detail::register_vtk_point_set_outputs();
    }
} // namespace ostrel
