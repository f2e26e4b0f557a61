#pragma once

#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/types/optional.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/attribute_utils.h"

namespace ostrel
{
    namespace detail
    {
        // Elements shared by the polyhedra of a solid (its edges, its facets), each stored
        // once with the number of polyhedron sides that use it, and their attributes.
        //
        // Numbering: elements are appended as they first appear; an element no longer used
        // stays until remove_unused, which deletes it while the others keep their order. The
        // attribute manager follows every change.
        //
        // Traits gives the stored Element, its lookup Key, Hash and Equal, and
        // static Key key( const Element& ).
        template < typename Traits >
        class CountedElements
        {
        public:
            using Element = typename Traits::Element;
            using Key = typename Traits::Key;

            index_t size() const
            {
                return static_cast< index_t >( elements_.size() );
            }

            const Element& element( index_t index ) const
            {
                return elements_[index];
            }

            absl::optional< index_t > find( const Key& key ) const
            {
                const auto found = indices_.find( key );
                if( found == indices_.end() )
                {
                    return absl::nullopt;
                }
                return found->second;
            }

            AttributeManager& attribute_manager() const
            {
                return attribute_manager_;
            }

            void reserve( std::size_t nb_elements )
            {
                indices_.reserve( nb_elements );
            }

            // Counts one more use of the element, appending it when it is new. Call
            // resize_attributes once the uses of a polyhedron are counted.
            void add_use( const Element& element )
            {
                const auto inserted = indices_.emplace( Traits::key( element ), size() );
                if( inserted.second )
                {
                    elements_.push_back( element );
                    uses_.push_back( 1 );
                }
                else if( uses_[inserted.first->second]++ == 0 )
                {
                    nb_unused_--;
                }
            }

            void resize_attributes()
            {
                if( attribute_manager_.nb_elements() != size() )
                {
                    attribute_manager_.resize( size() );
                }
            }

            // Counts one use less of the element of the key, if there is one in use.
            void remove_use( const Key& key )
            {
                const auto found = indices_.find( key );
                if( found != indices_.end() && uses_[found->second] > 0
                    && --uses_[found->second] == 0 )
                {
                    nb_unused_++;
                }
            }

            void remove_unused()
            {
                if( nb_unused_ == 0 )
                {
                    return;
                }
                nb_unused_ = 0;
                const auto nb = size();
                index_t first_removed{ NO_ID };
                std::vector< bool > to_delete( nb, false );
                for( index_t e = 0; e < nb; e++ )
                {
                    if( uses_[e] == 0 )
                    {
                        to_delete[e] = true;
                        indices_.erase( Traits::key( elements_[e] ) );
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
                delete_vector_elements( to_delete, elements_ );
                delete_vector_elements( to_delete, uses_ );
                attribute_manager_.delete_elements( to_delete );
                for( auto e = first_removed; e < size(); e++ )
                {
                    indices_[Traits::key( elements_[e] )] = e;
                }
            }

            // Applies change to every stored element (new vertex indices), then finds the
            // elements again by their new keys.
            template < typename Change >
            void change_elements( const Change& change )
            {
                indices_.clear();
                for( index_t e = 0; e < size(); e++ )
                {
                    change( elements_[e] );
                    indices_.emplace( Traits::key( elements_[e] ), e );
                }
            }

        private:
            std::vector< Element > elements_;
            // Number of polyhedron sides on each element.
            std::vector< index_t > uses_;
            // Number of entries of uses_ at 0: nothing to remove while it is 0.
            index_t nb_unused_{ 0 };
            absl::flat_hash_map< Key, index_t, typename Traits::Hash, typename Traits::Equal >
                indices_;
            mutable AttributeManager attribute_manager_;
        };
    } // namespace detail
} // namespace ostrel
