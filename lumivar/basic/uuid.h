/*
 * Defines a 16-byte value type whose equality, ordering and Abseil hashing all work on the raw
 * bytes. This lets it key ordered or hashed containers. Streaming writes its string form.
 */
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // A 16-byte random identifier (version 4, variant 1), printed as
    // xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.
    class LUMIVAR_BASIC_API uuid
    {
    public:
        // A new random identifier.
        uuid();

        const std::array< std::uint8_t, 16 >& bytes() const
        {
            return bytes_;
        }

        bool operator==( const uuid& other ) const
        {
            return bytes_ == other.bytes_;
        }

        bool operator!=( const uuid& other ) const
        {
            return bytes_ != other.bytes_;
        }

        bool operator<( const uuid& other ) const
        {
            // std::array compares lexicographically, byte 0 first.
            return bytes_ < other.bytes_;
        }

        std::string string() const;

        template < typename H >
        friend H AbslHashValue( H hash, const uuid& value )
        {
            // Hashes exactly the bytes operator== compares, so equal identifiers hash alike.
            return H::combine_contiguous(
                std::move( hash ), value.bytes_.data(), value.bytes_.size() );
        }

    private:
        // Set by the random constructor; the class offers no other way to set it.
        std::array< std::uint8_t, 16 > bytes_;
    };

    inline std::ostream& operator<<( std::ostream& stream, const uuid& value )
    {
        return stream << value.string();
    }
} // namespace ostrel
