/*
 * Registers the surface library under the name "FenricSurface"; initializing it readies the mesh
 * library it builds on.
 */
#include "surface/fenric_surface.h"

#include "lumivar/mesh/lumivar_mesh.h"

namespace ostrel
{
    FenricSurface::FenricSurface() = default;

    FenricSurface::~FenricSurface() = default;

    void FenricSurface::initialize()
    {
        initialize_library< FenricSurface >( "FenricSurface" );
    }

    void FenricSurface::do_initialize()
    {
        LumivarMesh::initialize();
    }
} // namespace ostrel
