#pragma once

#include <memory>

#include "lumivar/geometry/basic_objects.h"
#include "lumivar/mesh/surface_mesh.h"

namespace ostrel
{
    // A surface of triangles. Local edge e of a triangle joins local vertices e and
    // (e + 1) mod 3.
    template < index_t dimension >
    class LUMIVAR_MESH_API TriangulatedSurface : public SurfaceMesh< dimension >
    {
    public:
        ~TriangulatedSurface() override;

        static std::unique_ptr< TriangulatedSurface > create();

        static absl::string_view type_name_static();

        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

        // The triangle's points, in local vertex order.
        Triangle< dimension > triangle( index_t triangle ) const;

    protected:
        TriangulatedSurface();
    };
    using TriangulatedSurface2D = TriangulatedSurface< 2 >;
    using TriangulatedSurface3D = TriangulatedSurface< 3 >;
} // namespace ostrel
