#include "lumivar/mesh/solid_edges.h"

#include <algorithm>

#include "lumivar/basic/attribute_utils.h"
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
            indices_.reserve( nb_local / 4 + nb_polyhedra / 8 + 16 );
        }
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            add_polyhedron( mesh, p );
        }
    }

    template < index_t dimension >
    SolidEdges< dimension >::~SolidEdges() = default;

    template < index_t dimension >
    std::uint64_t SolidEdges< dimension >::key( const std::array< index_t, 2 >& vertices )
    {
        const auto low = std::min( vertices[0], vertices[1] );
        const auto high = std::max( vertices[0], vertices[1] );
        return ( static_cast< std::uint64_t >( low ) << 32 ) | high;
    }

    template < index_t dimension >
    absl::optional< index_t > SolidEdges< dimension >::edge_from_vertices(
        const std::array< index_t, 2 >& vertices ) const
    {
        const auto found = indices_.find( key( vertices ) );
        if( found == indices_.end() )
        {
            return absl::nullopt;
        }
        return found->second;
    }

    template < index_t dimension >
    void SolidEdges< dimension >::add_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        const auto before = nb_edges();
        for( const auto& vertices : mesh.polyhedron_edges_vertices( polyhedron ) )
        {
            const auto inserted = indices_.emplace( key( vertices ), nb_edges() );
            if( inserted.second )
            {
                edges_.push_back( vertices );
                uses_.push_back( 1 );
            }
            else if( uses_[inserted.first->second]++ == 0 )
            {
                nb_unused_--;
            }
        }
        if( nb_edges() != before )
        {
            edge_attribute_manager_.resize( nb_edges() );
        }
    }

    template < index_t dimension >
    void SolidEdges< dimension >::remove_polyhedron(
        const SolidMesh< dimension >& mesh, index_t polyhedron )
    {
        for( const auto& vertices : mesh.polyhedron_edges_vertices( polyhedron ) )
        {
            const auto found = indices_.find( key( vertices ) );
            if( found != indices_.end() && uses_[found->second] > 0
                && --uses_[found->second] == 0 )
            {
                nb_unused_++;
            }
        }
    }

    template < index_t dimension >
    void SolidEdges< dimension >::remove_unused()
    {
        if( nb_unused_ == 0 )
        {
            return;
        }
        nb_unused_ = 0;
        const auto nb = nb_edges();
        index_t first_removed{ NO_ID };
        std::vector< bool > to_delete( nb, false );
        for( index_t e = 0; e < nb; e++ )
        {
            if( uses_[e] == 0 )
            {
                to_delete[e] = true;
                indices_.erase( key( edges_[e] ) );
                if( first_removed == NO_ID )
                {
                    first_removed = e;
                }
            }
        }
        if( first_removed == NO_ID )
        {
            return;
        }
        delete_vector_elements( to_delete, edges_ );
        delete_vector_elements( to_delete, uses_ );
        edge_attribute_manager_.delete_elements( to_delete );
        for( auto e = first_removed; e < nb_edges(); e++ )
        {
            indices_[key( edges_[e] )] = e;
        }
    }

    template < index_t dimension >
    void SolidEdges< dimension >::update_vertices( const std::vector< index_t >& old2new )
    {
        indices_.clear();
        for( index_t e = 0; e < nb_edges(); e++ )
        {
            auto& vertices = edges_[e];
            vertices[0] = old2new[vertices[0]];
            vertices[1] = old2new[vertices[1]];
            indices_.emplace( key( vertices ), e );
        }
    }

    template class SolidEdges< 3 >;
} // namespace ostrel
