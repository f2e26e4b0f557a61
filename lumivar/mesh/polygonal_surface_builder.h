/*
 * Declares the builder that edits a polygonal surface through the surface mesh builder interface.
 * Outside code gets it only from create, which binds it to one existing surface passed by
 * reference.
 */
#pragma once

#include <memory>

#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/surface_mesh_builder.h"

namespace ostrel
{
    template < index_t dimension >
    class LUMIVAR_MESH_API PolygonalSurfaceBuilder : public SurfaceMeshBuilder< dimension >
    {
    public:
        ~PolygonalSurfaceBuilder() override;

        static std::unique_ptr< PolygonalSurfaceBuilder > create(
            PolygonalSurface< dimension >& mesh );

    protected:
        explicit PolygonalSurfaceBuilder( PolygonalSurface< dimension >& mesh );
    };
    using PolygonalSurfaceBuilder2D = PolygonalSurfaceBuilder< 2 >;
    using PolygonalSurfaceBuilder3D = PolygonalSurfaceBuilder< 3 >;
} // namespace ostrel
