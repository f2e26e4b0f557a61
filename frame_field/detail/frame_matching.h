#pragma once

#include <cstdint>
#include <memory>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/vector.h"
#include "shared/frame.h"

namespace ostrel
{
    namespace detail
    {
        // Relates the axes of two frames, usually those of two neighbouring vertices: axis i
        // of 'from' is matched to the axis of 'to' best aligned with it (the largest absolute
        // cosine, the lower index on a tie), with the sign telling whether the two point the
        // same way. Two axes of 'from' may choose the same axis of 'to'. An axis of 'from'
        // that no axis of 'to' aligns with at all (a zero or undefined cosine with each)
        // keeps itself with sign +1.
        class FrameMatching
        {
        public:
            // Throws LumivarException "[Point::operator/] Cannot divide Point by something
            // close to zero" when a direction of either frame has no length.
            FrameMatching( const Frame3D& from, const Frame3D& to );
            ~FrameMatching();
            FrameMatching( const FrameMatching& ) = delete;
            FrameMatching& operator=( const FrameMatching& ) = delete;
            // The moved-from matching may only be destroyed.
            FrameMatching( FrameMatching&& ) noexcept;
            FrameMatching& operator=( FrameMatching&& ) noexcept;

            // A frame given along the axes of 'from' rearranged onto the axes of 'to':
            // direction axis( i ) of the result is sign( i ) times direction i of the frame.
            // Where two axes share a target, the later one stays; a target that no axis
            // chose keeps its identity direction.
            Frame3D match_frame( const Frame3D& frame ) const;

            // A vector in coordinates along the axes of 'to' read along the axes of 'from':
            // result[i] = sign( i ) * vector[axis( i )].
            Vector3D match_vector( const Vector3D& vector ) const;

            // Axis of 'to' matched to axis i of 'from'; i is 0, 1 or 2 and not checked.
            local_index_t axis( local_index_t i ) const;

            // +1 or -1; i is 0, 1 or 2 and not checked.
            std::int32_t sign( local_index_t i ) const;

        private:
            class Impl;
            std::unique_ptr< Impl > impl_;
        };
    } // namespace detail
} // namespace ostrel
