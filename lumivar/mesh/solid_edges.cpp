/*
 * Keeps one record per distinct edge of a solid mesh, with a count of the polyhedra using it, in a
 * CountedElements table keyed by the two vertex indices in either order. The constructor feeds
 * every polyhedron through add_polyhedron. The mesh's builders then add and remove polyhedra, call
 * remove_unused to drop edges no polyhedron uses, and call update_vertices when vertices are
 * renumbered.
 */
#include "lumivar/mesh/solid_edges.h"

#include <algorithm>

#include "lumivar/mesh/solid_mesh.h"

namespace ostrel
{
    template < index_t dimension >
    SolidEdges< dimension >::SolidEdges( const SolidMesh< dimension >& mesh )
    {
        const auto nb_polyhedra = mesh.nb_polyhedra();
        if( nb_polyhedra > 0 )
        {
            // Most edges are shared by 4 or more polyhedra.
            const auto nb_local = static_cast< std::size_t >( nb_polyhedra )
                * mesh.polyhedron_edges_vertices( 0 ).size();
            // The reserve is sized from polyhedron 0's edge count, since all polyhedra share one
            // kind. With 6 edges each, 1000 polyhedra give 6000 local edges and a reserve of 1500
            // + 125 + 16 = 1641.
            edges_.reserve( nb_local / 4 + nb_polyhedra / 8 + 16 );
        }
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            add_polyhedron( mesh, p );
        }
    }

    template < index_t dimension >
    SolidEdges< dimension >::~SolidEdges() = default;

    template < index_t dimension >
    auto SolidEdges< dimension >::Traits::key( const Element& vertices ) -> Key
    {
        // Putting the lower index in the high half maps both orders to one key: {7, 3} and {3, 7}
        // each give (3 << 32) | 7.
        const auto low = std::min( vertices[0], vertices[1] );
        const auto high = std::max( vertices[0], vertices[1] );
        return ( static_cast< std::uint64_t >( low ) << 32 ) | high;
    }

    template < index_t dimension >
    absl::optional< index_t > SolidEdges< dimension >::edge_from_vertices(
        const std::array< index_t, 2 >& vertices ) const
    {
        return edges_.find( Traits::key( vertices ) );
    }

    template < index_t dimension >
    void SolidEdges< dimension >::add_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        for( const auto& vertices : mesh.polyhedron_edges_vertices( polyhedron ) )
        {
            edges_.add_use( vertices );
        }
        // Grows the edge attributes to cover the edges the loop appended.
        edges_.resize_attributes();
    }

    template < index_t dimension >
    void SolidEdges< dimension >::remove_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        for( const auto& vertices : mesh.polyhedron_edges_vertices( polyhedron ) )
        {
            // Looks the edge up by key, so the local edge's vertex order need not match the stored
            // order.
            edges_.remove_use( Traits::key( vertices ) );
        }
    }

    template < index_t dimension >
    void SolidEdges< dimension >::remove_unused()
    {
        edges_.remove_unused();
    }

    template < index_t dimension >
    void SolidEdges< dimension >::update_vertices( const std::vector< index_t >& old2new )
    {
        // old2new must hold an entry for every vertex index stored in an edge.
        edges_.change_elements( [&old2new]( std::array< index_t, 2 >& vertices ) {
            vertices[0] = old2new[vertices[0]];
            vertices[1] = old2new[vertices[1]];
        } );
    }

    template class SolidEdges< 3 >;
} // namespace ostrel
