#include "lumivar/mesh/solid_facets.h"

#include <algorithm>

#include "lumivar/basic/attribute_utils.h"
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
            indices_.reserve( nb_local / 2 + nb_polyhedra / 8 + 16 );
        }
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            add_polyhedron( mesh, p );
        }
    }

    template < index_t dimension >
    SolidFacets< dimension >::~SolidFacets() = default;

    template < index_t dimension >
    typename SolidFacets< dimension >::Key SolidFacets< dimension >::key(
        absl::Span< const index_t > vertices )
    {
        // Insertion sort of at most 4 values; callers give 3 or 4.
        Key result;
        result.fill( NO_ID );
        const auto nb = std::min< std::size_t >( vertices.size(), result.size() );
        for( std::size_t i = 0; i < nb; i++ )
        {
            auto j = i;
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
        const auto& vertices = facets_[facet];
        PolyhedronFacetVertices result;
        for( const auto vertex : vertices )
        {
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
        if( vertices.size() < 3 || vertices.size() > 4 )
        {
            return absl::nullopt;
        }
        const auto found = indices_.find( key( vertices ) );
        if( found == indices_.end() )
        {
            return absl::nullopt;
        }
        return found->second;
    }

    template < index_t dimension >
    void SolidFacets< dimension >::add_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        const auto before = nb_facets();
        const auto nb = mesh.nb_polyhedron_facets( polyhedron );
        for( local_index_t f = 0; f < nb; f++ )
        {
            const auto vertices = mesh.polyhedron_facet_vertices( { polyhedron, f } );
            const auto inserted = indices_.emplace( key( vertices ), nb_facets() );
            if( inserted.second )
            {
                std::array< index_t, 4 > stored;
                stored.fill( NO_ID );
                for( std::size_t k = 0; k < vertices.size() && k < stored.size(); k++ )
                {
                    stored[k] = vertices[k];
                }
                facets_.push_back( stored );
                uses_.push_back( 1 );
            }
            else if( uses_[inserted.first->second]++ == 0 )
            {
                nb_unused_--;
            }
        }
        if( nb_facets() != before )
        {
            facet_attribute_manager_.resize( nb_facets() );
        }
    }

    template < index_t dimension >
    void SolidFacets< dimension >::remove_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        const auto nb = mesh.nb_polyhedron_facets( polyhedron );
        for( local_index_t f = 0; f < nb; f++ )
        {
            const auto found =
                indices_.find( key( mesh.polyhedron_facet_vertices( { polyhedron, f } ) ) );
            if( found != indices_.end() && uses_[found->second] > 0
                && --uses_[found->second] == 0 )
            {
                nb_unused_++;
            }
        }
    }

    template < index_t dimension >
    void SolidFacets< dimension >::remove_unused()
    {
        if( nb_unused_ == 0 )
        {
            return;
        }
        nb_unused_ = 0;
        const auto nb = nb_facets();
        index_t first_removed{ NO_ID };
        std::vector< bool > to_delete( nb, false );
        for( index_t f = 0; f < nb; f++ )
        {
            if( uses_[f] == 0 )
            {
                to_delete[f] = true;
                indices_.erase( key( facet_vertices( f ) ) );
                if( first_removed == NO_ID )
                {
                    first_removed = f;
                }
            }
        }
        if( first_removed == NO_ID )
        {
            return;
        }
        delete_vector_elements( to_delete, facets_ );
        delete_vector_elements( to_delete, uses_ );
        facet_attribute_manager_.delete_elements( to_delete );
        for( auto f = first_removed; f < nb_facets(); f++ )
        {
            indices_[key( facet_vertices( f ) )] = f;
        }
    }

    template < index_t dimension >
    void SolidFacets< dimension >::update_vertices( const std::vector< index_t >& old2new )
    {
        indices_.clear();
        for( index_t f = 0; f < nb_facets(); f++ )
        {
            for( auto& vertex : facets_[f] )
            {
                if( vertex != NO_ID )
                {
                    vertex = old2new[vertex];
                }
            }
            indices_.emplace( key( facet_vertices( f ) ), f );
        }
    }

    template class SolidFacets< 3 >;
} // namespace ostrel
