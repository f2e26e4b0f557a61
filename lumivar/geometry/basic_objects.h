#pragma once

#include <array>
#include <type_traits>

#include <absl/types/optional.h>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/lumivar_geometry_export.h"
#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    // Elements are plain values: they own copies of their vertices, in the order given.

    // Segment from vertex 0 to vertex 1, D = 1, 2 or 3.
    template < index_t dimension >
    class LUMIVAR_GEOMETRY_API Segment
    {
        static_assert( dimension >= 1 && dimension <= 3, "Segments have 1 to 3 coordinates" );

    public:
        Segment( const Point< dimension >& point0, const Point< dimension >& point1 );

        const std::array< Point< dimension >, 2 >& vertices() const
        {
            return vertices_;
        }

        Point< dimension > barycenter() const;

        double length() const;

        // Vertex 1 minus vertex 0, not normalised (zero for a segment of zero length).
        Vector< dimension > direction() const;

    private:
        std::array< Point< dimension >, 2 > vertices_;
    };

    // Triangle of vertices 0, 1, 2, D = 2 or 3. Local edge e joins local vertices e and
    // (e + 1) mod 3. Either orientation is accepted everywhere.
    template < index_t dimension >
    class LUMIVAR_GEOMETRY_API Triangle
    {
        static_assert( dimension == 2 || dimension == 3, "Triangles have 2 or 3 coordinates" );

    public:
        Triangle( const Point< dimension >& point0,
            const Point< dimension >& point1,
            const Point< dimension >& point2 );

        const std::array< Point< dimension >, 3 >& vertices() const
        {
            return vertices_;
        }

        Point< dimension > barycenter() const;

        // Unit normal, oriented by the vertex order (right-hand rule). Empty for a flat
        // triangle (see the flatness rule of barycentric_coordinates.h), whose normal has
        // no meaningful direction.
        template < index_t D = dimension >
        std::enable_if_t< D == 3, absl::optional< Vector< 3 > > > normal() const;

    private:
        std::array< Point< dimension >, 3 > vertices_;
    };

    template <>
    template <>
    LUMIVAR_GEOMETRY_API absl::optional< Vector< 3 > > Triangle< 3 >::normal< 3 >() const;

    // Tetrahedron of vertices 0 to 3; local facet f is opposite local vertex f. Either
    // orientation is accepted everywhere.
    class LUMIVAR_GEOMETRY_API Tetrahedron
    {
    public:
        Tetrahedron( const Point< 3 >& point0,
            const Point< 3 >& point1,
            const Point< 3 >& point2,
            const Point< 3 >& point3 );

        const std::array< Point< 3 >, 4 >& vertices() const
        {
            return vertices_;
        }

        Point< 3 > barycenter() const;

    private:
        std::array< Point< 3 >, 4 > vertices_;
    };

    // Plane through an origin, of unit normal: the points x with normal · x + d = 0, d being
    // the plane constant. The given normal is normalised through Point's division, so a
    // normal whose length is not above 1e-30 (or not a number) throws
    // "[Point::operator/] Cannot divide Point by something close to zero".
    class LUMIVAR_GEOMETRY_API Plane
    {
    public:
        Plane( const Vector< 3 >& normal, const Point< 3 >& origin );

        const Vector< 3 >& normal() const
        {
            return normal_;
        }

        const Point< 3 >& origin() const
        {
            return origin_;
        }

        // -normal · origin.
        double plane_constant() const;

    private:
        Vector< 3 > normal_;
        Point< 3 > origin_;
    };

    using Segment1D = Segment< 1 >;
    using Segment2D = Segment< 2 >;
    using Segment3D = Segment< 3 >;
    using Triangle2D = Triangle< 2 >;
    using Triangle3D = Triangle< 3 >;
} // namespace ostrel
