/*
 * Defines the element constructors and derived quantities. It explicitly instantiates Segment for
 * 1 to 3 coordinates and Triangle for 2 and 3, matching their static_asserts, since the member
 * definitions exist only in this file. The triangle normal runs the shared flatness test of the
 * detail measures before normalising a cross product. Plane normalises its normal once at
 * construction, so plane_constant can treat it as a unit vector.
 */
#include "lumivar/geometry/basic_objects.h"

#include "lumivar/geometry/detail/element_measures.h"

namespace ostrel
{
    template < index_t dimension >
    Segment< dimension >::Segment(
        const Point< dimension >& point0, const Point< dimension >& point1 )
        : vertices_{ { point0, point1 } }
    {
    }

    template < index_t dimension >
    Point< dimension > Segment< dimension >::barycenter() const
    {
        return ( vertices_[0] + vertices_[1] ) * 0.5;
    }

    template < index_t dimension >
    double Segment< dimension >::length() const
    {
        // Derived from direction, so coincident vertices give 0 rather than an error.
        return direction().length();
    }

    template < index_t dimension >
    Vector< dimension > Segment< dimension >::direction() const
    {
        return Vector< dimension >{ vertices_[0], vertices_[1] };
    }

    template < index_t dimension >
    Triangle< dimension >::Triangle( const Point< dimension >& point0,
        const Point< dimension >& point1,
        const Point< dimension >& point2 )
        : vertices_{ { point0, point1, point2 } }
    {
    }

    template < index_t dimension >
    Point< dimension > Triangle< dimension >::barycenter() const
    {
        return ( vertices_[0] + vertices_[1] + vertices_[2] ) / 3.;
    }

    template <>
    template <>
    absl::optional< Vector< 3 > > Triangle< 3 >::normal< 3 >() const
    {
        // Testing flatness first returns empty instead of letting normalize divide by a near-zero
        // length. It also rejects triangles that are thin relative to their size.
        if( detail::is_flat( *this ) )
        {
            return absl::nullopt;
        }
        return detail::triangle_cross( vertices_[0], vertices_[1], vertices_[2] ).normalize();
    }

    Tetrahedron::Tetrahedron( const Point< 3 >& point0,
        const Point< 3 >& point1,
        const Point< 3 >& point2,
        const Point< 3 >& point3 )
        : vertices_{ { point0, point1, point2, point3 } }
    {
    }

    Point< 3 > Tetrahedron::barycenter() const
    {
        return ( vertices_[0] + vertices_[1] + vertices_[2] + vertices_[3] ) * 0.25;
    }

    Plane::Plane( const Vector< 3 >& normal, const Point< 3 >& origin )
        : normal_( normal.normalize() ), origin_( origin )
    {
    }

    double Plane::plane_constant() const
    {
        // For example, normal (0, 0, 1) and origin (1, 2, 3) give -3, so the point (x, y, 3)
        // satisfies normal · x + d = 0.
        return -normal_.dot( Vector< 3 >{ origin_ } );
    }

    template class Segment< 1 >;
    template class Segment< 2 >;
    template class Segment< 3 >;
    template class Triangle< 2 >;
    template class Triangle< 3 >;
} // namespace ostrel
