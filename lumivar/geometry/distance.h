#pragma once

#include <tuple>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/lumivar_geometry_export.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    // Distances from a point to an element, with the nearest point of the element.
    //
    // - A point inside an element (boundary included) is at distance 0, and is its own
    //   nearest point, whatever the orientation of the element.
    // - A flat element (see the flatness rule in barycentric_coordinates.h) never throws: its
    //   distance is that of the nearest of its edges (triangles) or facets (tetrahedra),
    //   which cover it.
    // - Among several nearest edges or facets, the first in local order gives the nearest
    //   point.
    // - Coordinates that are not numbers give a distance that is not a number.

    template < index_t dimension >
    LUMIVAR_GEOMETRY_API double point_point_distance(
        const Point< dimension >& point0, const Point< dimension >& point1 );

    // D = 1, 2, 3.
    template < index_t dimension >
    LUMIVAR_GEOMETRY_API std::tuple< double, Point< dimension > > point_segment_distance(
        const Point< dimension >& point, const Segment< dimension >& segment );

    // D = 2, 3. In 3D the distance is to the triangle itself, not to its plane.
    template < index_t dimension >
    LUMIVAR_GEOMETRY_API std::tuple< double, Point< dimension > > point_triangle_distance(
        const Point< dimension >& point, const Triangle< dimension >& triangle );

    LUMIVAR_GEOMETRY_API std::tuple< double, Point< 3 > > point_tetrahedron_distance(
        const Point< 3 >& point, const Tetrahedron& tetrahedron );
} // namespace ostrel
