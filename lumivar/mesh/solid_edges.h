#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <absl/hash/hash.h>
#include <absl/types/optional.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/detail/counted_elements.h"
#include "lumivar/mesh/lumivar_mesh_export.h"

namespace ostrel
{
    // Exported as where it is defined: Clang takes a specialization's visibility from the
    // declarations seen when it is first named (a friend declaration names it early).
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidMesh;
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidMeshBuilder;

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
            return edges_.size();
        }

        const std::array< index_t, 2 >& edge_vertices( index_t edge ) const
        {
            return edges_.element( edge );
        }

        // The edge joining the two vertices, given in either order, or nothing.
        absl::optional< index_t > edge_from_vertices(
            const std::array< index_t, 2 >& vertices ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& edge_attribute_manager() const
        {
            return edges_.attribute_manager();
        }

    private:
        // An edge is found by its two vertices, lowest first, in one 64-bit key.
        struct Traits
        {
            using Element = std::array< index_t, 2 >;
            using Key = std::uint64_t;
            using Hash = absl::Hash< Key >;
            using Equal = std::equal_to< Key >;

            static Key key( const Element& vertices );
        };

        explicit SolidEdges( const SolidMesh< dimension >& mesh );

        // Counts one more use of each edge of the polyhedron, appending new edges.
        void add_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        // Counts one use less of each edge of the polyhedron; unused edges stay until
        // remove_unused.
        void remove_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        void remove_unused();

        void update_vertices( const std::vector< index_t >& old2new );

    private:
        detail::CountedElements< Traits > edges_;
    };
} // namespace ostrel
