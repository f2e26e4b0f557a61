/*
 * Pairs a component type name with a uuid into one key that can be compared, ordered, printed and
 * hashed with absl, so it can index sorted or hashed containers.
 */
#pragma once

#include <string>
#include <utility>

#include "lumivar/basic/named_type.h"
#include "lumivar/basic/uuid.h"

namespace ostrel
{
    struct ComponentTag
    {
    };
    // "Block", "Surface", "Line" or "Corner".
    using ComponentType = NamedType< std::string, ComponentTag >;

    // Identifies one component of a model: its type and its uuid.
    class ComponentID
    {
    public:
        ComponentID( ComponentType type, const uuid& id ) : type_( std::move( type ) ), id_( id ) {}

        const ComponentType& type() const
        {
            return type_;
        }

        const uuid& id() const
        {
            return id_;
        }

        bool operator==( const ComponentID& other ) const
        {
            return type_ == other.type_ && id_ == other.id_;
        }

        bool operator!=( const ComponentID& other ) const
        {
            return !( *this == other );
        }

        // Orders by type first and only then by uuid, so every "Block" sorts before every "Corner"
        // whatever their uuids.
        bool operator<( const ComponentID& other ) const
        {
            if( type_ != other.type_ )
            {
                return type_ < other.type_;
            }
            return id_ < other.id_;
        }

        // The type name, one space, then the uuid's own string form.
        std::string string() const
        {
            return type_.get() + " " + id_.string();
        }

        // Hashes the same two fields that operator== compares, so equal IDs hash alike.
        template < typename H >
        friend H AbslHashValue( H hash, const ComponentID& value )
        {
            return H::combine( std::move( hash ), value.type_, value.id_ );
        }

    private:
        ComponentType type_;
        uuid id_;
    };
} // namespace ostrel
