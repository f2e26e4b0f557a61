#pragma once

#include <array>
#include <vector>

#include <absl/hash/hash.h>
#include <absl/types/optional.h>
#include <absl/types/span.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/detail/counted_elements.h"
#include "lumivar/mesh/lumivar_mesh_export.h"
#include "lumivar/mesh/mesh_element.h"

namespace ostrel
{
    // Exported as where it is defined: Clang takes a specialization's visibility from the
    // declarations seen when it is first named (a friend declaration names it early).
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidMesh;
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidMeshBuilder;

    // The facets of a solid's polyhedra, each once (a facet shared by two polyhedra is one
    // facet), with their attributes. Made by SolidMesh::enable_facets and kept valid by the
    // solid's builders from then on.
    //
    // Numbering: as for SolidEdges, in order of first appearance over the polyhedra
    // (polyhedron order, then local facet order); new facets are appended, unused ones
    // removed with the others keeping their order, the attributes following every change.
    // A facet keeps the vertex order of the polyhedron facet that first brought it.
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidFacets
    {
        friend class SolidMesh< dimension >;
        friend class SolidMeshBuilder< dimension >;

    public:
        ~SolidFacets();
        SolidFacets( const SolidFacets& ) = delete;
        SolidFacets& operator=( const SolidFacets& ) = delete;

        index_t nb_facets() const
        {
            return facets_.size();
        }

        PolyhedronFacetVertices facet_vertices( index_t facet ) const;

        // The facet of these vertices, given in any order, or nothing.
        absl::optional< index_t > facet_from_vertices( absl::Span< const index_t > vertices ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& facet_attribute_manager() const
        {
            return facets_.attribute_manager();
        }

    private:
        // A facet is stored as its vertices in its first polyhedron's order, NO_ID after the
        // last one, and found by the same vertices sorted.
        struct Traits
        {
            using Element = std::array< index_t, 4 >;
            using Key = std::array< index_t, 4 >;
            using Hash = absl::Hash< Key >;

            // Spelled out: the generic array comparison calls memcmp, a hot spot here.
            struct Equal
            {
                bool operator()( const Key& a, const Key& b ) const
                {
                    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
                }
            };

            // The vertices sorted, NO_ID after the last one (at most 4 are read).
            static Key key( absl::Span< const index_t > vertices );
        };

        explicit SolidFacets( const SolidMesh< dimension >& mesh );

        // Counts one more use of each facet of the polyhedron, appending new facets.
        void add_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        // Counts one use less of each facet of the polyhedron; unused facets stay until
        // remove_unused.
        void remove_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        void remove_unused();

        void update_vertices( const std::vector< index_t >& old2new );

    private:
        detail::CountedElements< Traits > facets_;
    };
} // namespace ostrel
