#pragma once

#include <array>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/lumivar_geometry_export.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    // Barycentric coordinates of a point in an element: coordinate i is the weight of vertex
    // i, the weights sum to 1 and the weighted vertices give the point back (in 3D, its
    // projection on the triangle's plane). They are not clamped: a point outside the element
    // has a negative weight. A point equal to vertex i gets exactly 1 for i and 0 elsewhere.
    //
    // Flatness rule: an element is flat when its measure (length, area or volume) is not
    // above 1e-30, or, for a triangle or a tetrahedron, not above 1e-12 times its longest
    // edge squared or cubed; a measure that is not a number (a vertex that is not a number)
    // makes it flat too. A flat element has no barycentric coordinates: the functions throw
    // LumivarException "[<function name>] Degenerate <element>".

    LUMIVAR_GEOMETRY_API std::array< double, 2 > segment_barycentric_coordinates(
        const Point< 1 >& point, const Segment< 1 >& segment );

    // D = 2, 3.
    template < index_t dimension >
    LUMIVAR_GEOMETRY_API std::array< double, 3 > triangle_barycentric_coordinates(
        const Point< dimension >& point, const Triangle< dimension >& triangle );

    LUMIVAR_GEOMETRY_API std::array< double, 4 > tetrahedron_barycentric_coordinates(
        const Point< 3 >& point, const Tetrahedron& tetrahedron );
} // namespace ostrel
