#pragma once

#include <memory>
#include <vector>

#include <absl/types/span.h>

#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/mesh/vertex_set_builder.h"

namespace ostrel
{
    // Adds, changes and removes the polyhedra of a solid, keeping in step the polyhedron
    // attributes and, once enabled, the solid's edges and facets with their attributes.
    // Polyhedron and vertex indices given to it are checked; a rejected call changes nothing.
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidMeshBuilder
        : public VertexSetBuilder,
          public CoordinateReferenceSystemManagersBuilder< dimension >
    {
    public:
        ~SolidMeshBuilder() override;

        // The builder of the mesh's own type (tetrahedral or hybrid).
        static std::unique_ptr< SolidMeshBuilder > create( SolidMesh< dimension >& mesh );

        // Appends a vertex at the point; returns its index, the previous vertex count.
        index_t create_point( const Point< dimension >& point );

        // Changes one vertex of a polyhedron; links to neighbours are left as they are.
        // Enabled edges and facets follow (new ones appended, unused ones removed).
        void set_polyhedron_vertex( const PolyhedronVertex& polyhedron_vertex, index_t vertex );

        // Sets the polyhedron across the facet, on this side only.
        void set_polyhedron_adjacent( const PolyhedronFacet& facet, index_t adjacent );

        void unset_polyhedron_adjacent( const PolyhedronFacet& facet );

        // Links the polyhedra that share a facet (the same vertices, in any order). Links
        // already set stay. Two polyhedra sharing a facet are linked both ways when neither
        // side already points to a third polyhedron. A facet of only one polyhedron (border)
        // or of more than two gets no link.
        void compute_polyhedron_adjacencies();

        // Removes the flagged polyhedra (one flag per polyhedron) and their attribute values,
        // keeping the order of the others. Links to removed polyhedra become empty; enabled
        // edges and facets no longer used are removed. Returns the old-to-new mapping,
        // NO_ID for a removed polyhedron.
        std::vector< index_t > delete_polyhedra( const std::vector< bool >& to_delete );

    protected:
        explicit SolidMeshBuilder( SolidMesh< dimension >& mesh );

        // Appends a polyhedron of the mesh's kind, without neighbours; returns its index.
        index_t create_polyhedron( absl::Span< const index_t > vertices );

        void reserve_polyhedra( index_t nb );

    private:
        void do_create_vertices( index_t first, index_t nb ) override;

        // Polyhedra that use a removed vertex are removed with it (see delete_polyhedra);
        // the others, and the enabled edges and facets, are renumbered.
        void do_delete_vertices(
            const std::vector< bool >& to_delete, const std::vector< index_t >& old2new ) override;

        void check_facet( const PolyhedronFacet& facet, absl::string_view tag ) const;

    private:
        SolidMesh< dimension >& mesh_;
    };
    using SolidMeshBuilder3D = SolidMeshBuilder< 3 >;
} // namespace ostrel
