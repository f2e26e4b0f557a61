/*
 * Keeps one record per distinct facet of a solid mesh, counting the polyhedra that use it, so a
 * facet shared by two polyhedra is stored once. Each facet is stored in four vertex slots padded
 * with NO_ID and is looked up by the same vertices sorted, so its vertices can be given in any
 * order. The constructor adds every polyhedron. The builders then add and remove polyhedra, drop
 * unused facets and remap vertices, as for the edges.
 */
#include "lumivar/mesh/solid_facets.h"

#include <algorithm>

#include "lumivar/mesh/solid_mesh.h"

namespace ostrel
{
    template < index_t dimension >
    SolidFacets< dimension >::SolidFacets( const SolidMesh< dimension >& mesh )
    {
        const auto nb_polyhedra = mesh.nb_polyhedra();
        if( nb_polyhedra > 0 )
        {
            // Inner facets are shared by two polyhedra.
            const auto nb_local =
                static_cast< std::size_t >( nb_polyhedra ) * mesh.nb_polyhedron_facets( 0 );
            // With 4 facets each, 1000 polyhedra give 4000 local facets and a reserve of 2000 +
            // 125 + 16 = 2141.
            facets_.reserve( nb_local / 2 + nb_polyhedra / 8 + 16 );
        }
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            add_polyhedron( mesh, p );
        }
    }

    template < index_t dimension >
    SolidFacets< dimension >::~SolidFacets() = default;

    template < index_t dimension >
    auto SolidFacets< dimension >::Traits::key( absl::Span< const index_t > vertices ) -> Key
    {
        // Insertion sort of at most 4 values; callers give 3 or 4.
        Key result;
        // Slots past the last given vertex stay NO_ID.
        result.fill( NO_ID );
        const auto nb = std::min< std::size_t >( vertices.size(), result.size() );
        for( std::size_t i = 0; i < nb; i++ )
        {
            auto j = i;
            // Only the filled slots below i are compared. For {9, 2, 5} the steps give [9], then 9
            // shifts right for 2 to give [2, 9], then 9 shifts again for 5 to give [2, 5, 9,
            // NO_ID].
            for( ; j > 0 && result[j - 1] > vertices[i]; j-- )
            {
                result[j] = result[j - 1];
            }
            result[j] = vertices[i];
        }
        return result;
    }

    template < index_t dimension >
    PolyhedronFacetVertices SolidFacets< dimension >::facet_vertices( index_t facet ) const
    {
        PolyhedronFacetVertices result;
        for( const auto vertex : facets_.element( facet ) )
        {
            // The first NO_ID ends the list, so a three-vertex facet yields three vertices.
            if( vertex == NO_ID )
            {
                break;
            }
            result.push_back( vertex );
        }
        return result;
    }

    template < index_t dimension >
    absl::optional< index_t > SolidFacets< dimension >::facet_from_vertices(
        absl::Span< const index_t > vertices ) const
    {
        // Other sizes find nothing. key reads at most four vertices, so a longer list would
        // otherwise be looked up by its first four alone.
        if( vertices.size() < 3 || vertices.size() > 4 )
        {
            return absl::nullopt;
        }
        return facets_.find( Traits::key( vertices ) );
    }

    template < index_t dimension >
    void SolidFacets< dimension >::add_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        const auto nb = mesh.nb_polyhedron_facets( polyhedron );
        for( local_index_t f = 0; f < nb; f++ )
        {
            const auto vertices = mesh.polyhedron_facet_vertices( { polyhedron, f } );
            // The facet is kept in the polyhedron's facet vertex order, padded with NO_ID.
            typename Traits::Element stored;
            stored.fill( NO_ID );
            for( std::size_t k = 0; k < vertices.size() && k < stored.size(); k++ )
            {
                stored[k] = vertices[k];
            }
            facets_.add_use( stored );
        }
        // Grows the facet attributes to cover the facets the loop appended.
        facets_.resize_attributes();
    }

    template < index_t dimension >
    void SolidFacets< dimension >::remove_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        const auto nb = mesh.nb_polyhedron_facets( polyhedron );
        for( local_index_t f = 0; f < nb; f++ )
        {
            // Removal goes by sorted key, so the facet is found whatever its stored vertex order.
            facets_.remove_use(
                Traits::key( mesh.polyhedron_facet_vertices( { polyhedron, f } ) ) );
        }
    }

    template < index_t dimension >
    void SolidFacets< dimension >::remove_unused()
    {
        facets_.remove_unused();
    }

    template < index_t dimension >
    void SolidFacets< dimension >::update_vertices( const std::vector< index_t >& old2new )
    {
        facets_.change_elements( [&old2new]( std::array< index_t, 4 >& vertices ) {
            for( auto& vertex : vertices )
            {
                // Padding is skipped so that NO_ID is never used as an index into old2new.
                if( vertex != NO_ID )
                {
                    vertex = old2new[vertex];
                }
            }
        } );
    }

    template class SolidFacets< 3 >;
} // namespace ostrel
