#pragma once

#include <type_traits>
#include <vector>

#include <absl/types/optional.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/coordinate_reference_system.h"
#include "lumivar/mesh/detail/vertex_incidence.h"
#include "lumivar/mesh/lumivar_mesh_export.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    // Exported as where it is defined: Clang takes a specialization's visibility from the
    // declarations seen when it is first named (a friend declaration names it early).
    template < index_t dimension >
    class LUMIVAR_MESH_API SurfaceMeshBuilder;

    // Polygons over vertices of dimension D (2 or 3).
    //
    // Conventions:
    // - Polygon p has local vertices 0 to n - 1 in the order given at its creation; local
    //   edge e joins local vertices e and (e + 1) mod n.
    // - Each polygon edge holds the index of the polygon across it, or nothing (border).
    //   Links are set by the builder, one side at a time, or computed for all polygons.
    // - Polygon and vertex indices must be valid; queries do not check them.
    template < index_t dimension >
    class LUMIVAR_MESH_API SurfaceMesh : public VertexSet,
                                         public CoordinateReferenceSystemManagers< dimension >
    {
        friend class SurfaceMeshBuilder< dimension >;

    public:
        ~SurfaceMesh() override;

        index_t nb_polygons() const
        {
            return static_cast< index_t >( polygon_offsets_.size() - 1 );
        }

        local_index_t nb_polygon_vertices( index_t polygon ) const
        {
            return static_cast< local_index_t >(
                polygon_offsets_[polygon + 1] - polygon_offsets_[polygon] );
        }

        // Same as nb_polygon_vertices: a polygon has as many edges as vertices.
        local_index_t nb_polygon_edges( index_t polygon ) const
        {
            return nb_polygon_vertices( polygon );
        }

        index_t polygon_vertex( const PolygonVertex& polygon_vertex ) const
        {
            return polygon_vertices_[polygon_offsets_[polygon_vertex.polygon_id]
                + polygon_vertex.vertex_id];
        }

        PolygonVertices polygon_vertices( index_t polygon ) const;

        // Vertex 0 or 1 of the polygon edge: local vertex e, then local vertex (e + 1) mod n.
        index_t polygon_edge_vertex( const PolygonEdge& polygon_edge, local_index_t vertex ) const;

        absl::optional< index_t > polygon_adjacent( const PolygonEdge& polygon_edge ) const
        {
            const auto adjacent = polygon_adjacents_[polygon_offsets_[polygon_edge.polygon_id]
                + polygon_edge.edge_id];
            if( adjacent == NO_ID )
            {
                return absl::nullopt;
            }
            return adjacent;
        }

        // The same edge seen from the adjacent polygon: the local edge of the neighbour that
        // joins the same two vertices (one that links back first). Empty on a border edge,
        // or when the neighbour set by hand has no such edge.
        absl::optional< PolygonEdge > polygon_adjacent_edge(
            const PolygonEdge& polygon_edge ) const;

        bool is_edge_on_border( const PolygonEdge& polygon_edge ) const
        {
            return !polygon_adjacent( polygon_edge );
        }

        // The polygon corners at the vertex, by increasing polygon index, then local vertex.
        PolygonsAroundVertex polygons_around_vertex( index_t vertex ) const;

        // Mean of the polygon's vertex points.
        Point< dimension > polygon_barycenter( index_t polygon ) const;

        // Unit normal oriented by the vertex order (right-hand rule): the sum of the cross
        // products of the fan from local vertex 0, normalised. Empty for a degenerate polygon:
        // area not above 1e-30, nor above 1e-12 times its longest edge squared.
        template < index_t D = dimension >
        std::enable_if_t< D == 3, absl::optional< Vector< 3 > > > polygon_normal(
            index_t polygon ) const;

        // Unit normal at the vertex: the sum of its polygons' normals weighted by their
        // areas, normalised. Empty for a vertex of no polygon, or when the sum is not above
        // 1e-30 nor above 1e-12 times the sum of the areas (normals that cancel out).
        template < index_t D = dimension >
        std::enable_if_t< D == 3, absl::optional< Vector< 3 > > > polygon_vertex_normal(
            index_t vertex ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& polygon_attribute_manager() const
        {
            return polygon_attribute_manager_;
        }

    protected:
        // polygon_size: the number of vertices every polygon must have, or 0 for any (3 or more).
        explicit SurfaceMesh( local_index_t polygon_size );

    private:
        index_t edge_slot( const PolygonEdge& polygon_edge ) const
        {
            return polygon_offsets_[polygon_edge.polygon_id] + polygon_edge.edge_id;
        }

    private:
        local_index_t polygon_size_;
        // Polygon p's vertices (and the adjacents of its edges) are the entries from
        // polygon_offsets_[p] to polygon_offsets_[p + 1] - 1.
        std::vector< index_t > polygon_vertices_;
        std::vector< index_t > polygon_adjacents_;
        std::vector< index_t > polygon_offsets_;
        mutable AttributeManager polygon_attribute_manager_;
        detail::VertexIncidence polygons_around_;
    };

    template <>
    template <>
    LUMIVAR_MESH_API absl::optional< Vector< 3 > > SurfaceMesh< 3 >::polygon_normal< 3 >(
        index_t polygon ) const;

    template <>
    template <>
    LUMIVAR_MESH_API absl::optional< Vector< 3 > > SurfaceMesh< 3 >::polygon_vertex_normal< 3 >(
        index_t vertex ) const;

    using SurfaceMesh2D = SurfaceMesh< 2 >;
    using SurfaceMesh3D = SurfaceMesh< 3 >;
} // namespace ostrel
