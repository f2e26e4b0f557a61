#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/types/optional.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/lumivar_mesh_export.h"

namespace ostrel
{
    template < index_t dimension >
    class SolidMesh;
    template < index_t dimension >
    class SolidMeshBuilder;

    // The edges of a solid's polyhedra, each once, with their attributes. Made by
    // SolidMesh::enable_edges and kept valid by the solid's builders from then on.
    //
    // Numbering: when enabled, edges are numbered in order of first appearance over the
    // polyhedra (polyhedron order, then the polyhedron's local edge order). Edges that later
    // polyhedra bring (created, or changed by set_polyhedron_vertex) are appended. Edges no
    // longer used by any polyhedron (after polyhedra are deleted or changed) are removed,
    // the others keeping their order. The edge attributes follow every change.
    // An edge keeps the vertex order of the local edge that first brought it.
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidEdges
    {
        friend class SolidMesh< dimension >;
        friend class SolidMeshBuilder< dimension >;

    public:
        ~SolidEdges();
        SolidEdges( const SolidEdges& ) = delete;
        SolidEdges& operator=( const SolidEdges& ) = delete;

        index_t nb_edges() const
        {
            return static_cast< index_t >( edges_.size() );
        }

        const std::array< index_t, 2 >& edge_vertices( index_t edge ) const
        {
            return edges_[edge];
        }

        // The edge joining the two vertices, given in either order, or nothing.
        absl::optional< index_t > edge_from_vertices(
            const std::array< index_t, 2 >& vertices ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& edge_attribute_manager() const
        {
            return edge_attribute_manager_;
        }

    private:
        explicit SolidEdges( const SolidMesh< dimension >& mesh );

        static std::uint64_t key( const std::array< index_t, 2 >& vertices );

        // Counts one more use of each edge of the polyhedron, appending new edges.
        void add_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        // Counts one use less of each edge of the polyhedron; unused edges stay until
        // remove_unused.
        void remove_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        void remove_unused();

        void update_vertices( const std::vector< index_t >& old2new );

    private:
        std::vector< std::array< index_t, 2 > > edges_;
        // Number of polyhedron local edges on each edge.
        std::vector< index_t > uses_;
        // Number of entries of uses_ at 0: nothing to remove while it is 0.
        index_t nb_unused_{ 0 };
        absl::flat_hash_map< std::uint64_t, index_t > indices_;
        mutable AttributeManager edge_attribute_manager_;
    };
} // namespace ostrel
