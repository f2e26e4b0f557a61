/*
 * Wraps a value so that differently tagged uses of the same type cannot be mixed up, while keeping
 * comparison, hashing and streaming of the wrapped value.
 */
#pragma once

#include <ostream>
#include <utility>

namespace ostrel
{
    // A value of type T made distinct from other values of T by the tag.
    template < typename T, typename Tag >
    class NamedType
    {
    public:
        // Explicit, so a bare T never converts to a NamedType unnoticed.
        explicit NamedType( T value ) : value_( std::move( value ) ) {}

        const T& get() const
        {
            return value_;
        }

        bool operator==( const NamedType& other ) const
        {
            return value_ == other.value_;
        }

        bool operator!=( const NamedType& other ) const
        {
            return value_ != other.value_;
        }

        bool operator<( const NamedType& other ) const
        {
            return value_ < other.value_;
        }

        // Hashes only the value; the tag changes the type, not the hash.
        template < typename H >
        friend H AbslHashValue( H hash, const NamedType& value )
        {
            return H::combine( std::move( hash ), value.value_ );
        }

    private:
        T value_;
    };

    template < typename T, typename Tag >
    std::ostream& operator<<( std::ostream& stream, const NamedType< T, Tag >& value )
    {
        return stream << value.get();
    }
} // namespace ostrel
