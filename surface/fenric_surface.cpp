#include "surface/fenric_surface.h"

#include <memory>
#include <typeinfo>

#include "lumivar/mesh/lumivar_mesh.h"

namespace ostrel
{
    FenricSurface::FenricSurface() = default;

    FenricSurface::~FenricSurface() = default;

    void FenricSurface::initialize()
    {
        auto* library =
            dynamic_cast< FenricSurface* >( Singleton::instance( typeid( FenricSurface ) ) );
        if( !library )
        {
            library = &dynamic_cast< FenricSurface& >( Singleton::set_instance(
                typeid( FenricSurface ), std::make_unique< FenricSurface >() ) );
        }
        library->call_initialize( "FenricSurface" );
    }

    void FenricSurface::do_initialize()
    {
        LumivarMesh::initialize();
    }
} // namespace ostrel
