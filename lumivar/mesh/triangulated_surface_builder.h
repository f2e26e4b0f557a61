/*
 * Declares the builder for triangulated surfaces of dimension 2 or 3, which adds triangle creation
 * and triangle reservation to the surface mesh builder. Instances come only from the static
 * create, given an existing mesh, because the constructor is protected.
 */
#pragma once

#include <array>
#include <memory>

#include "lumivar/mesh/surface_mesh_builder.h"
#include "lumivar/mesh/triangulated_surface.h"

namespace ostrel
{
    template < index_t dimension >
    class LUMIVAR_MESH_API TriangulatedSurfaceBuilder : public SurfaceMeshBuilder< dimension >
    {
    public:
        ~TriangulatedSurfaceBuilder() override;

        static std::unique_ptr< TriangulatedSurfaceBuilder > create(
            TriangulatedSurface< dimension >& mesh );

        // Appends a triangle (see SurfaceMeshBuilder::create_polygon); returns its index.
        index_t create_triangle( const std::array< index_t, 3 >& vertices );

        // Makes room for nb more triangles.
        void reserve_triangles( index_t nb );

    protected:
        explicit TriangulatedSurfaceBuilder( TriangulatedSurface< dimension >& mesh );
    };
    using TriangulatedSurfaceBuilder2D = TriangulatedSurfaceBuilder< 2 >;
    using TriangulatedSurfaceBuilder3D = TriangulatedSurfaceBuilder< 3 >;
} // namespace ostrel
