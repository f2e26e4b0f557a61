/*
 * Holds one direction vector per coordinate for a fixed dimension, starts from the identity, and
 * gives bounds-checked access by direction index. Sum and scaling work direction by direction and
 * return a new frame, leaving both operands unchanged. Equality compares all directions at once
 * through the array.
 */
#pragma once

#include <array>
#include <stdexcept>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    // D direction vectors, in direction order. The default frame is the identity: direction d
    // is the unit vector along coordinate d.
    template < index_t dimension >
    class Frame
    {
    public:
        Frame()
        {
            for( local_index_t d = 0; d < dimension; d++ )
            {
                Vector< dimension > direction;
                // Relies on a default-constructed Vector being all zeros, so only coordinate d
                // becomes 1; the tests check that direction 1 of a 3D frame is (0, 1, 0).
                direction.set_value( d, 1. );
                directions_[d] = direction;
            }
        }

        const Vector< dimension >& direction( local_index_t index ) const
        {
            check_index( index );
            return directions_[index];
        }

        // Returns a reference into the frame, so a caller can edit one coordinate of a direction
        // in place without calling set_direction.
        Vector< dimension >& direction( local_index_t index )
        {
            check_index( index );
            return directions_[index];
        }

        void set_direction( local_index_t index, const Vector< dimension >& direction )
        {
            check_index( index );
            // The index is checked before assigning, so a bad index throws and leaves every
            // direction as it was.
            directions_[index] = direction;
        }

        Frame operator+( const Frame& other ) const
        {
            // The identity start is fully overwritten below; it only gives result its storage.
            Frame result;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                // Example: identity + identity gives direction 0 = (1,0,0) + (1,0,0) = (2,0,0),
                // and the same along each axis.
                result.directions_[d] = directions_[d] + other.directions_[d];
            }
            return result;
        }

        Frame operator*( double multiplier ) const
        {
            Frame result;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                result.directions_[d] = directions_[d] * multiplier;
            }
            return result;
        }

        bool operator==( const Frame& other ) const
        {
            return directions_ == other.directions_;
        }

        bool operator!=( const Frame& other ) const
        {
            return !( *this == other );
        }

    private:
        static void check_index( local_index_t index )
        {
            // Every index from dimension upward throws: for a 3D frame, both 3 and 255 fail.
            if( index >= dimension )
            {
                // The tests compare this exact text, so changing it breaks them.
                throw std::out_of_range{ "invalid array<T, N> subscript" };
            }
        }

    private:
        std::array< Vector< dimension >, dimension > directions_;
    };

    using Frame1D = Frame< 1 >;
    using Frame2D = Frame< 2 >;
    using Frame3D = Frame< 3 >;
} // namespace ostrel
