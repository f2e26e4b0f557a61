#pragma once

#include <array>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>
#include <absl/types/optional.h>
#include <absl/types/span.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/lumivar_mesh_export.h"
#include "lumivar/mesh/mesh_element.h"

namespace ostrel
{
    template < index_t dimension >
    class SolidMesh;
    template < index_t dimension >
    class SolidMeshBuilder;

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
            return static_cast< index_t >( facets_.size() );
        }

        PolyhedronFacetVertices facet_vertices( index_t facet ) const;

        // The facet of these vertices, given in any order, or nothing.
        absl::optional< index_t > facet_from_vertices( absl::Span< const index_t > vertices ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& facet_attribute_manager() const
        {
            return facet_attribute_manager_;
        }

    private:
        // Facet vertices sorted, NO_ID after the last one.
        using Key = std::array< index_t, 4 >;

        // Spelled out: the generic array comparison calls memcmp, a hot spot here.
        struct KeyEqual
        {
            bool operator()( const Key& a, const Key& b ) const
            {
                return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
            }
        };

        explicit SolidFacets( const SolidMesh< dimension >& mesh );

        static Key key( absl::Span< const index_t > vertices );

        void add_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        void remove_polyhedron( const SolidMesh< dimension >& mesh, index_t polyhedron );

        void remove_unused();

        void update_vertices( const std::vector< index_t >& old2new );

    private:
        // Facet vertices in their first polyhedron's order, NO_ID after the last one.
        std::vector< std::array< index_t, 4 > > facets_;
        std::vector< index_t > uses_;
        // Number of entries of uses_ at 0: nothing to remove while it is 0.
        index_t nb_unused_{ 0 };
        absl::flat_hash_map< Key, index_t, absl::Hash< Key >, KeyEqual > indices_;
        mutable AttributeManager facet_attribute_manager_;
    };
} // namespace ostrel
