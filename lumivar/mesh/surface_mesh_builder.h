#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include "lumivar/mesh/surface_mesh.h"
#include "lumivar/mesh/vertex_set_builder.h"

namespace ostrel
{
    // Adds, changes and removes the polygons of a surface, keeping the polygon attributes in
    // step. Polygon and vertex indices given to it are checked; a rejected call changes
    // nothing.
    template < index_t dimension >
    class LUMIVAR_MESH_API SurfaceMeshBuilder
        : public VertexSetBuilder,
          public CoordinateReferenceSystemManagersBuilder< dimension >
    {
    public:
        ~SurfaceMeshBuilder() override;

        // The builder of the mesh's own type (polygonal or triangulated).
        static std::unique_ptr< SurfaceMeshBuilder > create( SurfaceMesh< dimension >& mesh );

        // Appends a vertex at the point; returns its index, the previous vertex count.
        index_t create_point( const Point< dimension >& point );

        // Appends a polygon of the vertices, in that order, without neighbours; every polygon
        // attribute grows with its default value. Returns its index, the previous polygon
        // count. A polygon has 3 or more vertices (exactly 3 in a triangulated surface).
        index_t create_polygon( absl::Span< const index_t > vertices );

        // Changes one vertex of a polygon; links to neighbours are left as they are.
        void set_polygon_vertex( const PolygonVertex& polygon_vertex, index_t vertex );

        // Sets the polygon across the edge, on this side only.
        void set_polygon_adjacent( const PolygonEdge& polygon_edge, index_t adjacent );

        void unset_polygon_adjacent( const PolygonEdge& polygon_edge );

        // Links the polygons that share an edge (the same two vertices, in either order).
        // Links already set stay. Two polygons sharing an edge are linked both ways when
        // neither side already points to a third polygon. An edge used by only one polygon
        // (border) or by more than two (non-manifold) gets no link.
        void compute_polygon_adjacencies();

        // Removes the flagged polygons (one flag per polygon) and their attribute values,
        // keeping the order of the others. Links to removed polygons become empty. Returns
        // the old-to-new mapping, NO_ID for a removed polygon.
        std::vector< index_t > delete_polygons( const std::vector< bool >& to_delete );

    protected:
        explicit SurfaceMeshBuilder( SurfaceMesh< dimension >& mesh );

        void reserve_polygons( index_t nb_polygons, index_t nb_polygon_vertices );

    private:
        void do_create_vertices( index_t first, index_t nb ) override;

        // Polygons that use a removed vertex are removed with it (see delete_polygons); the
        // others are renumbered.
        void do_delete_vertices(
            const std::vector< bool >& to_delete, const std::vector< index_t >& old2new ) override;

        void check_polygon_edge( const PolygonEdge& polygon_edge, absl::string_view tag ) const;

    private:
        SurfaceMesh< dimension >& mesh_;
    };
    using SurfaceMeshBuilder2D = SurfaceMeshBuilder< 2 >;
    using SurfaceMeshBuilder3D = SurfaceMeshBuilder< 3 >;
} // namespace ostrel
