#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include <absl/types/span.h>

#include "lumivar/basic/common.h"

namespace ostrel
{
    namespace detail
    {
        // One use of a vertex by an element: the element and the vertex's local index in it.
        struct VertexUse
        {
            index_t element;
            local_index_t local;
        };

        // The elements around each vertex, built on first demand and dropped by any change of
        // the elements or of the vertex count. Uses are listed by increasing element index,
        // then local index, which is the mesh's element order. Building is guarded so that
        // concurrent const queries on an unchanged mesh are safe.
        class VertexIncidence
        {
        public:
            VertexIncidence() = default;
            VertexIncidence( const VertexIncidence& ) = delete;
            VertexIncidence& operator=( const VertexIncidence& ) = delete;

            void invalidate()
            {
                valid_.store( false, std::memory_order_release );
            }

            // NbElementVertices( element ) -> index_t; ElementVertex( element, local ) -> index_t.
            template < typename NbElementVertices, typename ElementVertex >
            absl::Span< const VertexUse > uses( index_t vertex,
                index_t nb_vertices,
                index_t nb_elements,
                const NbElementVertices& nb_element_vertices,
                const ElementVertex& element_vertex ) const
            {
                if( !valid_.load( std::memory_order_acquire ) )
                {
                    std::lock_guard< std::mutex > lock{ mutex_ };
                    if( !valid_.load( std::memory_order_relaxed ) )
                    {
                        build( nb_vertices, nb_elements, nb_element_vertices, element_vertex );
                        valid_.store( true, std::memory_order_release );
                    }
                }
                if( static_cast< std::size_t >( vertex ) + 1 >= offsets_.size() )
                {
                    return {};
                }
                return absl::MakeConstSpan(
                    uses_.data() + offsets_[vertex], offsets_[vertex + 1] - offsets_[vertex] );
            }

        private:
            template < typename NbElementVertices, typename ElementVertex >
            void build( index_t nb_vertices,
                index_t nb_elements,
                const NbElementVertices& nb_element_vertices,
                const ElementVertex& element_vertex ) const
            {
                // Counting sort by vertex: stable, so element order is kept.
                offsets_.assign( static_cast< std::size_t >( nb_vertices ) + 1, 0 );
                for( index_t e = 0; e < nb_elements; e++ )
                {
                    const auto nb = nb_element_vertices( e );
                    for( index_t k = 0; k < nb; k++ )
                    {
                        const auto v = element_vertex( e, k );
                        if( v < nb_vertices )
                        {
                            offsets_[v + 1]++;
                        }
                    }
                }
                for( index_t v = 0; v < nb_vertices; v++ )
                {
                    offsets_[v + 1] += offsets_[v];
                }
                uses_.resize( offsets_[nb_vertices] );
                std::vector< index_t > next( offsets_.begin(), offsets_.end() - 1 );
                for( index_t e = 0; e < nb_elements; e++ )
                {
                    const auto nb = nb_element_vertices( e );
                    for( index_t k = 0; k < nb; k++ )
                    {
                        const auto v = element_vertex( e, k );
                        if( v < nb_vertices )
                        {
                            uses_[next[v]++] = VertexUse{ e, static_cast< local_index_t >( k ) };
                        }
                    }
                }
            }

        private:
            mutable std::mutex mutex_;
            mutable std::atomic< bool > valid_{ false };
            mutable std::vector< index_t > offsets_;
            mutable std::vector< VertexUse > uses_;
        };
    } // namespace detail
} // namespace ostrel
