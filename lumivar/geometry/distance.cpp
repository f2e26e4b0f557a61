/*
 * Computes the distance from a point to a point, segment, triangle or tetrahedron, together with
 * the nearest point on the element. Segments clamp their projection parameter to the two ends. A
 * triangle or tetrahedron that is not flat is first tested for containing the point; a 3D triangle
 * is tested for the point's projection falling inside. Otherwise each falls back to its boundary
 * pieces: three edge segments for a triangle, four facet triangles for a tetrahedron. keep_nearest
 * merges those pieces in local order, which fixes tie and not-a-number behaviour.
 */
#include "lumivar/geometry/distance.h"

#include <cmath>

#include "lumivar/geometry/detail/element_measures.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace
    {
        // Distance first, then the nearest point of the element.
        template < index_t dimension >
        using Nearest = std::tuple< double, Point< dimension > >;

        // Keeps the nearer of the two, the current one on a tie; once a distance is not a
        // number, the result stays so.
        template < index_t dimension >
        void keep_nearest( Nearest< dimension >& nearest, const Nearest< dimension >& candidate )
        {
            if( std::isnan( std::get< 0 >( nearest ) ) )
            {
                return;
            }
            // A candidate that is not a number is taken although no comparison with it holds; this
            // is how the sticky not-a-number state starts.
            if( std::isnan( std::get< 0 >( candidate ) )
                || std::get< 0 >( candidate ) < std::get< 0 >( nearest ) )
            {
                nearest = candidate;
            }
        }

        // The boundary of a triangle, which is also the whole of a flat one.
        template < index_t dimension >
        Nearest< dimension > point_triangle_edges_distance(
            const Point< dimension >& point, const Triangle< dimension >& triangle )
        {
            // Edges go in the order (0,1), (1,2), (2,0), and this order settles ties. Example: for
            // the flat triangle (0,0), (1,0), (2,0) and point (1.5,1), edges (1,2) and (2,0) both
            // give (1.5,0) at distance 1, so the second edge's point is kept.
            const auto& vertices = triangle.vertices();
            auto nearest =
                point_segment_distance( point, Segment< dimension >{ vertices[0], vertices[1] } );
            keep_nearest( nearest,
                point_segment_distance( point, Segment< dimension >{ vertices[1], vertices[2] } ) );
            keep_nearest( nearest,
                point_segment_distance( point, Segment< dimension >{ vertices[2], vertices[0] } ) );
            return nearest;
        }

        // Zero counts as either sign: the boundary is inside.
        bool has_sign_of( double value, double reference )
        {
            // The sign expected of value follows the sign of reference, so the test works for
            // either orientation. A value that is not a number fails both comparisons and reads as
            // outside.
            return reference > 0 ? value >= 0 : value <= 0;
        }

        Nearest< 2 > point_triangle_distance_2d(
            const Point< 2 >& point, const Triangle< 2 >& triangle )
        {
            // A flat triangle's area gives no reliable sign, so the inside test is skipped and its
            // edges, which cover it, give the distance.
            if( !detail::is_flat( triangle ) )
            {
                const auto& vertices = triangle.vertices();
                const auto area2 = detail::signed_area2( vertices[0], vertices[1], vertices[2] );
                // Each sub-area replaces one vertex by the point, and the three sum to area2.
                // Example: triangle (0,0), (4,0), (0,4) has area2 16, and point (1,1) gives 8, 4
                // and 4, all of its sign.
                if( has_sign_of( detail::signed_area2( point, vertices[1], vertices[2] ), area2 )
                    && has_sign_of( detail::signed_area2( vertices[0], point, vertices[2] ), area2 )
                    && has_sign_of(
                        detail::signed_area2( vertices[0], vertices[1], point ), area2 ) )
                {
                    // The point is returned unchanged, so the distance is exactly 0.
                    return std::make_tuple( 0., point );
                }
            }
            return point_triangle_edges_distance( point, triangle );
        }

        Nearest< 3 > point_triangle_distance_3d(
            const Point< 3 >& point, const Triangle< 3 >& triangle )
        {
            if( !detail::is_flat( triangle ) )
            {
                // The point projects inside when the three triangles it makes with the edges
                // turn the same way as the triangle about its normal.
                const auto& vertices = triangle.vertices();
                const auto normal = detail::triangle_cross( vertices[0], vertices[1], vertices[2] );
                // The normal is the triangle's own, so reversing the vertex order flips every
                // product together and the test still holds.
                if( normal.dot( detail::triangle_cross( point, vertices[1], vertices[2] ) ) >= 0
                    && normal.dot( detail::triangle_cross( vertices[0], point, vertices[2] ) ) >= 0
                    && normal.dot( detail::triangle_cross( vertices[0], vertices[1], point ) )
                        >= 0 )
                {
                    // Dividing by length2 removes the scale of the unnormalised normal. Example:
                    // vertices (0,0,1), (4,0,1), (0,4,1) give normal (0,0,16). Point (1,1,4) gives
                    // height 48, nearest point (1,1,4) minus (0,0,16) times 48/256, which is
                    // (1,1,1), and distance 48/16 = 3.
                    const auto height = Vector< 3 >{ vertices[0], point }.dot( normal );
                    const auto nearest = point - normal * ( height / normal.length2() );
                    return std::make_tuple( std::fabs( height ) / normal.length(), nearest );
                }
            }
            // Also reached when the projection falls outside the triangle; the nearest point then
            // lies on an edge.
            return point_triangle_edges_distance( point, triangle );
        }

        // Inside when, for every facet, the point lies on the same side as the opposite
        // vertex (or on the facet).
        bool inside_tetrahedron( const Point< 3 >& point, const Tetrahedron& tetrahedron )
        {
            const auto& v = tetrahedron.vertices();
            // Both volumes use the same facet in the same order, so only their signs matter and
            // the tetrahedron's orientation does not.
            for( local_index_t k = 0; k < 4; k++ )
            {
                const auto& facet = detail::tetrahedron_facet_vertices[k];
                // A volume that is not a number fails has_sign_of and sends the point to the facet
                // distances, where the value spreads.
                if( !has_sign_of(
                        detail::apex_volume6( v[facet[0]], v[facet[1]], v[facet[2]], point ),
                        detail::apex_volume6( v[facet[0]], v[facet[1]], v[facet[2]], v[k] ) ) )
                {
                    return false;
                }
            }
            return true;
        }
    } // namespace

    template < index_t dimension >
    double point_point_distance(
        const Point< dimension >& point0, const Point< dimension >& point1 )
    {
        return Vector< dimension >{ point0, point1 }.length();
    }

    template < index_t dimension >
    std::tuple< double, Point< dimension > > point_segment_distance(
        const Point< dimension >& point, const Segment< dimension >& segment )
    {
        const auto& vertices = segment.vertices();
        const auto direction = segment.direction();
        const auto length2 = direction.length2();
        // A zero-length segment is its first vertex; the division below would otherwise be 0/0.
        if( length2 == 0 )
        {
            return std::make_tuple( point_point_distance( point, vertices[0] ), vertices[0] );
        }
        // A parameter that is not a number falls through to the last branch and spreads.
        const auto parameter = Vector< dimension >{ vertices[0], point }.dot( direction ) / length2;
        // The parameter is 0 at vertices[0] and 1 at vertices[1]. The ends are returned as stored
        // points, so a query exactly on an end gets distance exactly 0. Example: segment
        // (0,0)–(4,0) and point (7,4) give parameter 28/16, clamped to (4,0) at distance 5.
        if( parameter <= 0 )
        {
            return std::make_tuple( point_point_distance( point, vertices[0] ), vertices[0] );
        }
        if( parameter >= 1 )
        {
            return std::make_tuple( point_point_distance( point, vertices[1] ), vertices[1] );
        }
        // Example: point (1,3) on segment (0,0)–(4,0) gives parameter 4/16 = 0.25 and nearest
        // point (1,0) at distance 3.
        const auto nearest = vertices[0] + direction * parameter;
        return std::make_tuple( point_point_distance( point, nearest ), nearest );
    }

    template < index_t dimension >
    std::tuple< double, Point< dimension > > point_triangle_distance(
        const Point< dimension >& point, const Triangle< dimension >& triangle )
    {
        // Chosen at compile time, so each instantiation compiles only the helper for its own point
        // type.
        if constexpr( dimension == 2 )
        {
            return point_triangle_distance_2d( point, triangle );
        }
        else
        {
            return point_triangle_distance_3d( point, triangle );
        }
    }

    std::tuple< double, Point< 3 > > point_tetrahedron_distance(
        const Point< 3 >& point, const Tetrahedron& tetrahedron )
    {
        // The flatness check runs first, so inside_tetrahedron only sees volumes whose sign can be
        // trusted.
        if( !detail::is_flat( tetrahedron ) && inside_tetrahedron( point, tetrahedron ) )
        {
            return std::make_tuple( 0., point );
        }
        // Outside, the nearest point lies on a facet; a flat tetrahedron is covered by its
        // facets.
        const auto& vertices = tetrahedron.vertices();
        // Builds facet f as a triangle in the vertex order of tetrahedron_facet_vertices and
        // measures the 3D point–triangle distance to it.
        const auto facet_distance = [&]( local_index_t f ) {
            const auto& facet = detail::tetrahedron_facet_vertices[f];
            return point_triangle_distance( point,
                Triangle< 3 >{ vertices[facet[0]], vertices[facet[1]], vertices[facet[2]] } );
        };
        auto nearest = facet_distance( 0 );
        // Facets merge in order 0 to 3, so on a tie the lowest facet gives the nearest point.
        for( local_index_t f = 1; f < 4; f++ )
        {
            keep_nearest( nearest, facet_distance( f ) );
        }
        return nearest;
    }

    // Only these dimensions are instantiated: segments in 1D to 3D and triangles in 2D and 3D.
    template double point_point_distance( const Point< 1 >&, const Point< 1 >& );
    template double point_point_distance( const Point< 2 >&, const Point< 2 >& );
    template double point_point_distance( const Point< 3 >&, const Point< 3 >& );
    template std::tuple< double, Point< 1 > > point_segment_distance(
        const Point< 1 >&, const Segment< 1 >& );
    template std::tuple< double, Point< 2 > > point_segment_distance(
        const Point< 2 >&, const Segment< 2 >& );
    template std::tuple< double, Point< 3 > > point_segment_distance(
        const Point< 3 >&, const Segment< 3 >& );
    template std::tuple< double, Point< 2 > > point_triangle_distance(
        const Point< 2 >&, const Triangle< 2 >& );
    template std::tuple< double, Point< 3 > > point_triangle_distance(
        const Point< 3 >&, const Triangle< 3 >& );
} // namespace ostrel
