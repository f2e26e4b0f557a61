#pragma once

#include <array>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        // Twice the signed area of (a, b, c): positive when they turn counter-clockwise.
        double signed_area2( const Point< 2 >& a, const Point< 2 >& b, const Point< 2 >& c );

        // (b - a) × (c - a): twice the area, along the normal of (a, b, c).
        Vector< 3 > triangle_cross( const Point< 3 >& a, const Point< 3 >& b, const Point< 3 >& c );

        // Six times the signed volume of (a, b, c, d): (b - a) · ((c - a) × (d - a)).
        double signed_volume6(
            const Point< 3 >& a, const Point< 3 >& b, const Point< 3 >& c, const Point< 3 >& d );

        // Six times the signed volume of (a, b, c, apex), measured from the apex:
        // (a - apex) · ((b - apex) × (c - apex)). An apex equal to a, b or c gives exactly 0.
        double apex_volume6(
            const Point< 3 >& a, const Point< 3 >& b, const Point< 3 >& c, const Point< 3 >& apex );

        // Local vertices of facet f, the one opposite vertex f, turning counter-clockwise
        // seen from outside a tetrahedron of positive volume.
        inline constexpr std::array< std::array< local_index_t, 3 >, 4 > tetrahedron_facet_vertices{
            {
                { { 1, 2, 3 } },
                { { 0, 3, 2 } },
                { { 0, 1, 3 } },
                { { 0, 2, 1 } },
            }
        };

        // Flatness rule shared by the distances, the barycentric coordinates and the
        // triangle normal: an element is flat when its measure (length, area or volume) is
        // not above 1e-30, or, for triangles and tetrahedra, not above 1e-12 times its
        // longest edge raised to its dimension. A measure that is not a number is flat.
        template < index_t dimension >
        bool is_flat( const Segment< dimension >& segment );
        bool is_flat( const Triangle< 2 >& triangle );
        bool is_flat( const Triangle< 3 >& triangle );
        bool is_flat( const Tetrahedron& tetrahedron );
    } // namespace detail
} // namespace ostrel
