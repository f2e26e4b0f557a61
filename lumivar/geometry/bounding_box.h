#pragma once

#include <type_traits>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/lumivar_geometry_export.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    // Axis-aligned box of dimension D = 1, 2 or 3.
    //
    // Conventions:
    // - The box is closed: a point or element that only touches its boundary (a face, an edge
    //   or a corner) is contained or intersects.
    // - A new box is empty: its min is +infinity and its max -infinity on every axis; it
    //   contains no point and intersects nothing until a point is added.
    // - Points with a coordinate that is not a finite number are not added, and elements with
    //   such a vertex intersect no box.
    // - Tests are separating-axis tests in double precision, written so that contacts between
    //   values exactly representable with a few bits (integers, halves, ...) are decided
    //   exactly; a contact that only rounding decides may go either way.
    template < index_t dimension >
    class LUMIVAR_GEOMETRY_API BoundingBox
    {
        static_assert( dimension >= 1 && dimension <= 3, "Boxes have 1 to 3 coordinates" );

    public:
        BoundingBox();

        // Grows the box, if needed, to hold the point.
        void add_point( const Point< dimension >& point );

        // Grows the box, if needed, to hold the other box; an empty box adds nothing.
        void add_box( const BoundingBox& box );

        const Point< dimension >& min() const
        {
            return min_;
        }

        const Point< dimension >& max() const
        {
            return max_;
        }

        bool contains( const Point< dimension >& point ) const;

        template < index_t D = dimension >
        std::enable_if_t< D == 2, bool > intersects( const Segment< 2 >& segment ) const;

        template < index_t D = dimension >
        std::enable_if_t< D == 3, bool > intersects( const Triangle< 3 >& triangle ) const;

    private:
        bool is_empty() const;

    private:
        Point< dimension > min_;
        Point< dimension > max_;
    };

    template <>
    template <>
    LUMIVAR_GEOMETRY_API bool BoundingBox< 2 >::intersects< 2 >(
        const Segment< 2 >& segment ) const;

    template <>
    template <>
    LUMIVAR_GEOMETRY_API bool BoundingBox< 3 >::intersects< 3 >(
        const Triangle< 3 >& triangle ) const;

    using BoundingBox1D = BoundingBox< 1 >;
    using BoundingBox2D = BoundingBox< 2 >;
    using BoundingBox3D = BoundingBox< 3 >;
} // namespace ostrel
