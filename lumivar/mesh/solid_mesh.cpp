/*
 * Answers topology and geometry queries on a solid mesh whose polyhedra all share one
 * PolyhedronKind. Each polyhedron owns a fixed-size run of vertex indices in polyhedron_vertices_
 * and of neighbour indices in polyhedron_adjacents_. Every local vertex, facet and edge is read by
 * mapping a local index through kind_'s tables into that run. Polyhedra around a vertex come from
 * a VertexIncidence fed with callbacks over the same storage. The edge and facet tables are built
 * on demand by enable_edges and enable_facets, and edges and facets throw until then.
 */
#include "lumivar/mesh/solid_mesh.h"

#include <algorithm>

#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace
    {
        // The facet's vertices sorted, NO_ID after the last one.
        template < index_t dimension >
        std::array< index_t, 4 > sorted_facet(
            const SolidMesh< dimension >& mesh, const PolyhedronFacet& facet )
        {
            // Unused slots stay NO_ID and only the first nb entries are sorted, so two facets
            // compare equal when they hold the same vertices in any order or rotation.
            std::array< index_t, 4 > result;
            result.fill( NO_ID );
            const auto nb = mesh.nb_polyhedron_facet_vertices( facet );
            for( local_index_t k = 0; k < nb; k++ )
            {
                result[k] = mesh.polyhedron_facet_vertex( { facet, k } );
            }
            std::sort( result.begin(), result.begin() + nb );
            return result;
        }
    } // namespace

    template < index_t dimension >
    SolidMesh< dimension >::SolidMesh( const detail::PolyhedronKind& kind )
        : CoordinateReferenceSystemManagers< dimension >( vertex_attribute_manager() ),
          kind_( kind )
    {
    }

    template < index_t dimension >
    SolidMesh< dimension >::~SolidMesh() = default;

    template < index_t dimension >
    PolyhedronVertices SolidMesh< dimension >::polyhedron_vertices( index_t polyhedron ) const
    {
        // Polyhedron p's vertices start at p * nb_vertices. With 4 vertices per polyhedron,
        // polyhedron 2 reads entries 8 to 11.
        const auto begin = polyhedron_vertices_.begin()
            + static_cast< std::ptrdiff_t >( polyhedron ) * kind_.nb_vertices;
        return PolyhedronVertices( begin, begin + kind_.nb_vertices );
    }

    template < index_t dimension >
    absl::optional< local_index_t > SolidMesh< dimension >::vertex_in_polyhedron(
        index_t polyhedron, index_t vertex ) const
    {
        // Returns the first local slot that holds the vertex.
        for( local_index_t k = 0; k < kind_.nb_vertices; k++ )
        {
            if( polyhedron_vertex( { polyhedron, k } ) == vertex )
            {
                return k;
            }
        }
        return absl::nullopt;
    }

    template < index_t dimension >
    PolyhedronFacetVertices SolidMesh< dimension >::polyhedron_facet_vertices(
        const PolyhedronFacet& facet ) const
    {
        PolyhedronFacetVertices result;
        const auto nb = nb_polyhedron_facet_vertices( facet );
        for( local_index_t k = 0; k < nb; k++ )
        {
            result.push_back( polyhedron_facet_vertex( { facet, k } ) );
        }
        return result;
    }

    template < index_t dimension >
    PolyhedronFacetsVertices SolidMesh< dimension >::polyhedron_facets_vertices(
        index_t polyhedron ) const
    {
        PolyhedronFacetsVertices result;
        for( local_index_t f = 0; f < kind_.nb_facets; f++ )
        {
            result.push_back( polyhedron_facet_vertices( { polyhedron, f } ) );
        }
        return result;
    }

    template < index_t dimension >
    PolyhedronEdgesVertices SolidMesh< dimension >::polyhedron_edges_vertices(
        index_t polyhedron ) const
    {
        PolyhedronEdgesVertices result;
        for( local_index_t e = 0; e < kind_.nb_edges; e++ )
        {
            const auto& locals = kind_.edge_vertices[e];
            result.push_back( { polyhedron_vertex( { polyhedron, locals[0] } ),
                polyhedron_vertex( { polyhedron, locals[1] } ) } );
        }
        return result;
    }

    template < index_t dimension >
    absl::optional< PolyhedronFacetEdge >
    SolidMesh< dimension >::polyhedron_facet_edge_from_vertices(
        const std::array< index_t, 2 >& vertices, index_t polyhedron ) const
    {
        for( local_index_t f = 0; f < kind_.nb_facets; f++ )
        {
            const PolyhedronFacet facet{ polyhedron, f };
            const auto nb = nb_polyhedron_facet_vertices( facet );
            for( local_index_t e = 0; e < nb; e++ )
            {
                // Wraps the last facet edge back to vertex 0: in a three-vertex facet, edge 2 runs
                // from facet vertex 2 to facet vertex 0.
                const auto next = static_cast< local_index_t >( ( e + 1 ) % nb );
                // Only this direction is tested. The reverse pair is found on the facet that runs
                // the edge the other way.
                if( polyhedron_facet_vertex( { facet, e } ) == vertices[0]
                    && polyhedron_facet_vertex( { facet, next } ) == vertices[1] )
                {
                    return PolyhedronFacetEdge{ facet, e };
                }
            }
        }
        return absl::nullopt;
    }

    template < index_t dimension >
    absl::optional< PolyhedronFacet > SolidMesh< dimension >::polyhedron_adjacent_facet(
        const PolyhedronFacet& facet ) const
    {
        const auto adjacent = polyhedron_adjacent( facet );
        if( !adjacent )
        {
            return absl::nullopt;
        }
        // Facets are matched by sorted vertex lists, since the neighbour may list the shared
        // facet's vertices in another order or rotation.
        const auto vertices = sorted_facet( *this, facet );
        absl::optional< PolyhedronFacet > found;
        for( local_index_t f = 0; f < kind_.nb_facets; f++ )
        {
            const PolyhedronFacet candidate{ adjacent.value(), f };
            if( sorted_facet( *this, candidate ) != vertices )
            {
                continue;
            }
            // A matching facet whose own link points back to this polyhedron is returned at once.
            // Otherwise the first matching facet is kept as the result.
            if( polyhedron_adjacents_[facet_slot( candidate )] == facet.polyhedron_id )
            {
                return candidate;
            }
            if( !found )
            {
                found = candidate;
            }
        }
        // Empty when no facet of the neighbour has the same vertices.
        return found;
    }

    template < index_t dimension >
    PolyhedraAroundVertex SolidMesh< dimension >::polyhedra_around_vertex( index_t vertex ) const
    {
        const auto nb = kind_.nb_vertices;
        // Each polyhedron has nb corners, and corner (polyhedron, local) is read straight from the
        // flat vertex array.
        const auto uses = polyhedra_around_.uses(
            vertex, nb_vertices(), nb_polyhedra_, [nb]( index_t ) { return index_t{ nb }; },
            [this, nb]( index_t polyhedron, index_t local ) {
                return polyhedron_vertices_[static_cast< std::size_t >( polyhedron ) * nb + local];
            } );
        PolyhedraAroundVertex result;
        result.reserve( uses.size() );
        for( const auto& use : uses )
        {
            result.emplace_back( use.element, use.local );
        }
        return result;
    }

    template < index_t dimension >
    Point< dimension > SolidMesh< dimension >::edge_barycenter(
        const std::array< index_t, 2 >& vertices ) const
    {
        // The midpoint of the two vertex points.
        return ( this->point( vertices[0] ) + this->point( vertices[1] ) ) * 0.5;
    }

    template < index_t dimension >
    double SolidMesh< dimension >::edge_length( const std::array< index_t, 2 >& vertices ) const
    {
        return Vector< dimension >{ this->point( vertices[0] ), this->point( vertices[1] ) }
            .length();
    }

    template < index_t dimension >
    Point< dimension > SolidMesh< dimension >::polyhedron_barycenter( index_t polyhedron ) const
    {
        Point< dimension > barycenter;
        for( local_index_t k = 0; k < kind_.nb_vertices; k++ )
        {
            barycenter += this->point( polyhedron_vertex( { polyhedron, k } ) );
        }
        return barycenter / static_cast< double >( kind_.nb_vertices );
    }

    template < index_t dimension >
    void SolidMesh< dimension >::enable_edges() const
    {
        // edges_ is mutable, so a const mesh can build the table. A second call keeps the existing
        // table.
        if( !edges_ )
        {
            // The SolidEdges constructor is private and reachable only through the friend
            // declaration, so std::make_unique could not call it and new is used instead.
            edges_.reset( new SolidEdges< dimension >{ *this } );
        }
    }

    template < index_t dimension >
    const SolidEdges< dimension >& SolidMesh< dimension >::edges() const
    {
        if( !edges_ )
        {
            // Reading the edges before enabling them throws rather than returning an empty table.
            throw LumivarException{ "[SolidMesh::edges] Edges should be enabled before "
                                    "accessing them" };
        }
        return *edges_;
    }

    template < index_t dimension >
    void SolidMesh< dimension >::enable_facets() const
    {
        // As for edges_, facets_ is mutable and is built only once.
        if( !facets_ )
        {
            // The SolidFacets constructor is private, so new is used here for the same reason as
            // for the edges.
            facets_.reset( new SolidFacets< dimension >{ *this } );
        }
    }

    template < index_t dimension >
    const SolidFacets< dimension >& SolidMesh< dimension >::facets() const
    {
        if( !facets_ )
        {
            throw LumivarException{ "[SolidMesh::facets] Facets should be enabled before "
                                    "accessing them" };
        }
        return *facets_;
    }

    // Only the three-dimensional mesh is instantiated here.
    template class SolidMesh< 3 >;
} // namespace ostrel
