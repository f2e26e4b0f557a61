/*
 * Declares the polygonal surface mesh for 2D and 3D. Outside code builds it only through create,
 * which returns an owning pointer, and it reports its type through the static name that
 * mesh_type_name also returns.
 */
#pragma once

#include <memory>

#include "lumivar/mesh/surface_mesh.h"

namespace ostrel
{
    // A surface of polygons of any size (3 vertices or more).
    template < index_t dimension >
    class LUMIVAR_MESH_API PolygonalSurface : public SurfaceMesh< dimension >
    {
    public:
        ~PolygonalSurface() override;

        static std::unique_ptr< PolygonalSurface > create();

        static absl::string_view type_name_static();

        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

    protected:
        PolygonalSurface();
    };
    using PolygonalSurface2D = PolygonalSurface< 2 >;
    using PolygonalSurface3D = PolygonalSurface< 3 >;
} // namespace ostrel
