/*
 * Provides exact-formula measures of simplices: twice a signed triangle area in the plane, a
 * triangle's edge cross product, and six times a signed tetrahedron volume. The flatness tests
 * build on these. A segment is flat when its length does not exceed a tiny absolute floor. A
 * triangle or tetrahedron is flat unless its area or volume exceeds both that floor and a relative
 * tolerance times a scale taken from its longest edge. The scale has the same units as the
 * measure: squared length for areas and cubed length for volumes.
 */
#include "lumivar/geometry/detail/element_measures.h"

#include <algorithm>
#include <cmath>

namespace ostrel
{
    namespace
    {
        // A measure must exceed both this floor and relative_tolerance times the element's scale
        // to count as not flat.
        constexpr double absolute_tolerance{ 1e-30 };
        constexpr double relative_tolerance{ 1e-12 };

        // Squared length of the longest edge over every vertex pair: three pairs for a triangle,
        // six for a tetrahedron.
        template < index_t dimension, std::size_t nb_vertices >
        double longest_edge2( const std::array< Point< dimension >, nb_vertices >& vertices )
        {
            double longest{ 0 };
            for( std::size_t v0 = 0; v0 < nb_vertices; v0++ )
            {
                for( std::size_t v1 = v0 + 1; v1 < nb_vertices; v1++ )
                {
                    longest = std::max(
                        longest, Vector< dimension >{ vertices[v0], vertices[v1] }.length2() );
                }
            }
            return longest;
        }

        // Written so that a measure that is not a number is flat.
        bool is_flat_measure( double measure, double scale )
        {
            // Example: a triangle with area 1e-13 and longest squared edge 1 gives 1e-13 <= 1e-12
            // * 1, so it is flat.
            return !( measure > absolute_tolerance && measure > relative_tolerance * scale );
        }
    } // namespace

    namespace detail
    {
        // Cross product of ab and ac, positive for a counterclockwise a, b, c. For a = (0, 0), b =
        // (1, 0), c = (0, 1) it gives 1 * 1 - 0 * 0 = 1, twice the area 0.5.
        double signed_area2( const Point< 2 >& a, const Point< 2 >& b, const Point< 2 >& c )
        {
            const Vector< 2 > ab{ a, b };
            const Vector< 2 > ac{ a, c };
            return ab.value( 0 ) * ac.value( 1 ) - ab.value( 1 ) * ac.value( 0 );
        }

        // Its length is twice the triangle's area, and its direction is normal to the triangle.
        Vector< 3 > triangle_cross( const Point< 3 >& a, const Point< 3 >& b, const Point< 3 >& c )
        {
            return Vector< 3 >{ a, b }.cross( Vector< 3 >{ a, c } );
        }

        // Triple product ab . (ac x ad). For a at the origin and b, c, d the unit axis points it
        // gives (1, 0, 0) . (1, 0, 0) = 1, six times the volume 1/6.
        double signed_volume6(
            const Point< 3 >& a, const Point< 3 >& b, const Point< 3 >& c, const Point< 3 >& d )
        {
            return Vector< 3 >{ a, b }.dot( triangle_cross( a, c, d ) );
        }

        // Same kind of triple product, but every edge vector starts at the apex.
        double apex_volume6(
            const Point< 3 >& a, const Point< 3 >& b, const Point< 3 >& c, const Point< 3 >& apex )
        {
            return Vector< 3 >{ apex, a }.dot( triangle_cross( apex, b, c ) );
        }

        template < index_t dimension >
        bool is_flat( const Segment< dimension >& segment )
        {
            // Only the absolute floor applies to segments, with no relative scale. A NaN length
            // fails the comparison and so counts as flat.
            return !( segment.length() > absolute_tolerance );
        }

        bool is_flat( const Triangle< 2 >& triangle )
        {
            const auto& vertices = triangle.vertices();
            const auto area =
                std::fabs( signed_area2( vertices[0], vertices[1], vertices[2] ) ) / 2.;
            return is_flat_measure( area, longest_edge2( vertices ) );
        }

        bool is_flat( const Triangle< 3 >& triangle )
        {
            const auto& vertices = triangle.vertices();
            const auto area = triangle_cross( vertices[0], vertices[1], vertices[2] ).length() / 2.;
            return is_flat_measure( area, longest_edge2( vertices ) );
        }

        bool is_flat( const Tetrahedron& tetrahedron )
        {
            const auto& vertices = tetrahedron.vertices();
            const auto volume =
                std::fabs( signed_volume6( vertices[0], vertices[1], vertices[2], vertices[3] ) )
                / 6.;
            // The longest edge is cubed so the scale has volume units, matching the tetrahedron
            // volume it is compared to.
            const auto longest = std::sqrt( longest_edge2( vertices ) );
            return is_flat_measure( volume, longest * longest * longest );
        }

        // Segment flatness is instantiated here for one, two and three dimensions.
        template bool is_flat( const Segment< 1 >& );
        template bool is_flat( const Segment< 2 >& );
        template bool is_flat( const Segment< 3 >& );
    } // namespace detail
} // namespace ostrel
