#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/string_view.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/model/brep.h"

namespace ostrel
{
    namespace detail
    {
        // The components of one kind, in creation order, found by uuid.
        template < typename Component >
        class ComponentStorage
        {
        public:
            const std::vector< std::unique_ptr< Component > >& components() const
            {
                return components_;
            }

            // The component's position in the range, or nothing.
            const index_t* find( const uuid& id ) const
            {
                const auto found = positions_.find( id );
                return found == positions_.end() ? nullptr : &found->second;
            }

            index_t position( const uuid& id, absl::string_view tag ) const
            {
                if( const auto* found = find( id ) )
                {
                    return *found;
                }
                throw LumivarException{ "[", tag, "] The model has no ",
                    Component::component_type_static().get(), " ", id.string() };
            }

            Component& component( const uuid& id, absl::string_view tag ) const
            {
                return *components_[position( id, tag )];
            }

            void add( std::unique_ptr< Component > component )
            {
                const auto id = component->id();
                components_.push_back( std::move( component ) );
                positions_.emplace( id, static_cast< index_t >( components_.size() - 1 ) );
            }

        private:
            std::vector< std::unique_ptr< Component > > components_;
            absl::flat_hash_map< uuid, index_t > positions_;
        };

        // For each component of one kind, the positions of related components of another
        // kind, kept increasing (range order).
        class RelationLists
        {
        public:
            void add_component()
            {
                lists_.emplace_back();
            }

            const std::vector< index_t >& list( index_t position ) const
            {
                return lists_[position];
            }

            // Whether the position was added (false when already there).
            bool add( index_t position, index_t related )
            {
                auto& list = lists_[position];
                const auto found = std::lower_bound( list.begin(), list.end(), related );
                if( found != list.end() && *found == related )
                {
                    return false;
                }
                list.insert( found, related );
                return true;
            }

        private:
            std::vector< std::vector< index_t > > lists_;
        };
    } // namespace detail

    class BRep::Impl
    {
    public:
        detail::ComponentStorage< Block3D > blocks;
        detail::ComponentStorage< Surface3D > surfaces;
        detail::ComponentStorage< Line3D > lines;
        detail::ComponentStorage< Corner3D > corners;

        // Boundary relations, both ways.
        detail::RelationLists corner_incidences; // per Corner: Lines
        detail::RelationLists line_boundaries; // per Line: Corners
        detail::RelationLists line_incidences; // per Line: Surfaces
        detail::RelationLists surface_boundaries; // per Surface: Lines
        detail::RelationLists surface_incidences; // per Surface: Blocks
        detail::RelationLists block_boundaries; // per Block: Surfaces

        // Internal relations, both ways.
        detail::RelationLists surface_embeddings; // per Surface: Blocks
        detail::RelationLists block_internals; // per Block: Surfaces
        detail::RelationLists line_embeddings; // per Line: Surfaces
        detail::RelationLists surface_internals; // per Surface: Lines
    };
} // namespace ostrel
