#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // A view of model components of one kind, as const references: either all of them, or
    // those whose positions in the kind's range are listed (positions kept increasing, so
    // that a selection follows the range order). The view reads the model's own storage:
    // it stays valid until components or relations are added to the model.
    template < typename Component >
    class ComponentRange
    {
    public:
        using Storage = std::vector< std::unique_ptr< Component > >;

        class Iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Component;
            using difference_type = std::ptrdiff_t;
            using pointer = const Component*;
            using reference = const Component&;

            Iterator( const Storage* components, const index_t* position )
                : components_( components ), position_( position )
            {
            }

            Iterator( const Storage* components, std::size_t index )
                : components_( components ), index_( index )
            {
            }

            const Component& operator*() const
            {
                return *( *components_ )[position_ ? *position_ : index_];
            }

            const Component* operator->() const
            {
                return &**this;
            }

            Iterator& operator++()
            {
                if( position_ )
                {
                    ++position_;
                }
                else
                {
                    ++index_;
                }
                return *this;
            }

            Iterator operator++( int )
            {
                auto copy = *this;
                ++*this;
                return copy;
            }

            bool operator==( const Iterator& other ) const
            {
                return position_ == other.position_ && index_ == other.index_;
            }

            bool operator!=( const Iterator& other ) const
            {
                return !( *this == other );
            }

        private:
            const Storage* components_;
            const index_t* position_{ nullptr };
            std::size_t index_{ 0 };
        };

        // Every component of the storage, in storage order.
        explicit ComponentRange( const Storage& components ) : components_( &components ) {}

        // The components at the given positions of the storage, in the given order.
        ComponentRange( const Storage& components, const std::vector< index_t >& positions )
            : components_( &components ), positions_( &positions )
        {
        }

        Iterator begin() const
        {
            if( positions_ )
            {
                return { components_, positions_->data() };
            }
            return { components_, std::size_t{ 0 } };
        }

        Iterator end() const
        {
            if( positions_ )
            {
                return { components_, positions_->data() + positions_->size() };
            }
            return { components_, components_->size() };
        }

        index_t size() const
        {
            return static_cast< index_t >( positions_ ? positions_->size() : components_->size() );
        }

        bool empty() const
        {
            return size() == 0;
        }

    private:
        const Storage* components_;
        const std::vector< index_t >* positions_{ nullptr };
    };
} // namespace ostrel
