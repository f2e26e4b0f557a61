#pragma once

#include <array>
#include <memory>
#include <vector>

#include <absl/types/optional.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/coordinate_reference_system.h"
#include "lumivar/mesh/detail/vertex_incidence.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/solid_edges.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    namespace detail
    {
        // The local numbering of one kind of polyhedron: which local vertices make each
        // facet (in facet vertex order) and each edge.
        struct PolyhedronKind
        {
            local_index_t nb_vertices;
            local_index_t nb_facets;
            local_index_t nb_edges;
            std::array< local_index_t, 6 > nb_facet_vertices;
            std::array< std::array< local_index_t, 4 >, 6 > facet_vertices;
            std::array< std::array< local_index_t, 2 >, 12 > edge_vertices;
        };
    } // namespace detail

    // Polyhedra over vertices of dimension 3, all of one kind (see the derived classes for
    // the local numbering of vertices, facets and edges).
    //
    // Conventions:
    // - Each polyhedron facet holds the index of the polyhedron across it, or nothing
    //   (border). Links are set by the builder, one side at a time, or computed.
    // - Facet edge e of a facet of n vertices runs from facet vertex e to (e + 1) mod n.
    // - Polyhedron and vertex indices must be valid; queries do not check them.
    template < index_t dimension >
    class LUMIVAR_MESH_API SolidMesh : public VertexSet,
                                       public CoordinateReferenceSystemManagers< dimension >
    {
        friend class SolidMeshBuilder< dimension >;

    public:
        ~SolidMesh() override;

        index_t nb_polyhedra() const
        {
            return nb_polyhedra_;
        }

        local_index_t nb_polyhedron_vertices( index_t /*polyhedron*/ ) const
        {
            return kind_.nb_vertices;
        }

        local_index_t nb_polyhedron_facets( index_t /*polyhedron*/ ) const
        {
            return kind_.nb_facets;
        }

        local_index_t nb_polyhedron_facet_vertices( const PolyhedronFacet& facet ) const
        {
            return kind_.nb_facet_vertices[facet.facet_id];
        }

        index_t polyhedron_vertex( const PolyhedronVertex& polyhedron_vertex ) const
        {
            return polyhedron_vertices_[static_cast< std::size_t >(
                                            polyhedron_vertex.polyhedron_id )
                    * kind_.nb_vertices
                + polyhedron_vertex.vertex_id];
        }

        PolyhedronVertices polyhedron_vertices( index_t polyhedron ) const;

        // The local index of the vertex in the polyhedron, or nothing.
        absl::optional< local_index_t > vertex_in_polyhedron(
            index_t polyhedron, index_t vertex ) const;

        // The local index in the polyhedron of vertex k of one of its facets.
        local_index_t polyhedron_facet_vertex_id( const PolyhedronFacetVertex& facet_vertex ) const
        {
            return kind_
                .facet_vertices[facet_vertex.polyhedron_facet.facet_id][facet_vertex.vertex_id];
        }

        index_t polyhedron_facet_vertex( const PolyhedronFacetVertex& facet_vertex ) const
        {
            return polyhedron_vertex( { facet_vertex.polyhedron_facet.polyhedron_id,
                polyhedron_facet_vertex_id( facet_vertex ) } );
        }

        // The facet's vertices in facet vertex order.
        PolyhedronFacetVertices polyhedron_facet_vertices( const PolyhedronFacet& facet ) const;

        // The vertex lists of all facets of the polyhedron, in local facet order.
        virtual PolyhedronFacetsVertices polyhedron_facets_vertices( index_t polyhedron ) const;

        // The vertex pairs of the polyhedron's edges, in local edge order.
        PolyhedronEdgesVertices polyhedron_edges_vertices( index_t polyhedron ) const;

        // The first facet edge of the polyhedron, in local facet then facet edge order, that
        // runs from vertices[0] to vertices[1], or nothing. Each edge of a polyhedron is run
        // once in each direction by its facets, so either order of an edge's ends finds it.
        absl::optional< PolyhedronFacetEdge > polyhedron_facet_edge_from_vertices(
            const std::array< index_t, 2 >& vertices, index_t polyhedron ) const;

        absl::optional< index_t > polyhedron_adjacent( const PolyhedronFacet& facet ) const
        {
            const auto adjacent = polyhedron_adjacents_[facet_slot( facet )];
            if( adjacent == NO_ID )
            {
                return absl::nullopt;
            }
            return adjacent;
        }

        // The same facet seen from the adjacent polyhedron: its local facet with the same
        // vertices (one that links back first). Empty on the border, or when the neighbour
        // set by hand has no such facet.
        virtual absl::optional< PolyhedronFacet > polyhedron_adjacent_facet(
            const PolyhedronFacet& facet ) const;

        bool is_polyhedron_facet_on_border( const PolyhedronFacet& facet ) const
        {
            return !polyhedron_adjacent( facet );
        }

        // The polyhedron corners at the vertex, by increasing polyhedron index, then local
        // vertex. Computed on first demand after a change of the mesh.
        PolyhedraAroundVertex polyhedra_around_vertex( index_t vertex ) const;

        Point< dimension > edge_barycenter( const std::array< index_t, 2 >& vertices ) const;

        double edge_length( const std::array< index_t, 2 >& vertices ) const;

        // Mean of the polyhedron's vertex points.
        Point< dimension > polyhedron_barycenter( index_t polyhedron ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& polyhedron_attribute_manager() const
        {
            return polyhedron_attribute_manager_;
        }

        // Builds the edge table once; later calls do nothing. Allowed on const meshes.
        void enable_edges() const;

        bool are_edges_enabled() const
        {
            return edges_ != nullptr;
        }

        // Throws unless enable_edges has been called.
        const SolidEdges< dimension >& edges() const;

        // Builds the facet table once; later calls do nothing. Allowed on const meshes.
        void enable_facets() const;

        bool are_facets_enabled() const
        {
            return facets_ != nullptr;
        }

        // Throws unless enable_facets has been called.
        const SolidFacets< dimension >& facets() const;

    protected:
        explicit SolidMesh( const detail::PolyhedronKind& kind );

    private:
        std::size_t facet_slot( const PolyhedronFacet& facet ) const
        {
            return static_cast< std::size_t >( facet.polyhedron_id ) * kind_.nb_facets
                + facet.facet_id;
        }

    private:
        const detail::PolyhedronKind& kind_;
        index_t nb_polyhedra_{ 0 };
        // nb_vertices entries per polyhedron.
        std::vector< index_t > polyhedron_vertices_;
        // nb_facets entries per polyhedron.
        std::vector< index_t > polyhedron_adjacents_;
        mutable AttributeManager polyhedron_attribute_manager_;
        detail::VertexIncidence polyhedra_around_;
        mutable std::unique_ptr< SolidEdges< dimension > > edges_;
        mutable std::unique_ptr< SolidFacets< dimension > > facets_;
    };
    using SolidMesh3D = SolidMesh< 3 >;
} // namespace ostrel
