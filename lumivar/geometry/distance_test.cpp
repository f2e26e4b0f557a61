/*
 * Tests the point–element distances on hand-worked and random cases. Fixed cases check distance
 * and nearest point for segments in 1D to 3D, triangles in 2D and 3D, and tetrahedra. Where
 * orientation could matter they use both vertex orders, and they include flat, collapsed and
 * not-a-number inputs. A seeded random test then checks three things: the nearest point lies on
 * the element, it sits at the reported distance, and no sampled point of the element is nearer.
 */
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/geometry/distance.h"

namespace
{
    // Shorthands that build 2D and 3D points from coordinates.
    ostrel::Point2D p2( double x, double y )
    {
        return ostrel::Point2D{ { x, y } };
    }

    ostrel::Point3D p3( double x, double y, double z )
    {
        return ostrel::Point3D{ { x, y, z } };
    }

    // Compares both distance and nearest point within 1e-14, enough for the small exact values
    // used below; a failure prints both points.
    template < ostrel::index_t dimension >
    void expect_result( const std::tuple< double, ostrel::Point< dimension > >& result,
        double distance,
        const ostrel::Point< dimension >& nearest )
    {
        EXPECT_NEAR( std::get< 0 >( result ), distance, 1e-14 );
        EXPECT_TRUE( std::get< 1 >( result ).inexact_equal( nearest, 1e-14 ) )
            << std::get< 1 >( result ).string() << " instead of " << nearest.string();
    }

    TEST( PointSegmentDistance, ProjectsOrClampsToTheEnds )
    {
        const ostrel::Segment1D segment1{ ostrel::Point1D{ { 0. } }, ostrel::Point1D{ { 1. } } };
        const ostrel::Segment1D reversed1{ ostrel::Point1D{ { 1. } }, ostrel::Point1D{ { 0. } } };
        // Both orders of one segment must give the same results. Point -1 lies past the end 0
        // either way, at distance 1.
        for( const auto& segment : { segment1, reversed1 } )
        {
            expect_result( ostrel::point_segment_distance( ostrel::Point1D{ { -1. } }, segment ),
                1., ostrel::Point1D{ { 0. } } );
            expect_result( ostrel::point_segment_distance( ostrel::Point1D{ { 0.25 } }, segment ),
                0., ostrel::Point1D{ { 0.25 } } );
            expect_result( ostrel::point_segment_distance( ostrel::Point1D{ { 3. } }, segment ), 2.,
                ostrel::Point1D{ { 1. } } );
        }
        // Exactly on an end: exactly zero.
        EXPECT_EQ(
            std::get< 0 >( ostrel::point_segment_distance( ostrel::Point1D{ { 1. } }, segment1 ) ),
            0. );

        const ostrel::Segment2D segment2{ p2( 0., 0. ), p2( 4., 0. ) };
        // (1,3) projects at parameter 4/16 = 0.25 onto (1,0), 3 away.
        expect_result( ostrel::point_segment_distance( p2( 1., 3. ), segment2 ), 3., p2( 1., 0. ) );
        // Parameter 28/16 clamps to (4,0), and the offset (3,4) has length 5.
        expect_result( ostrel::point_segment_distance( p2( 7., 4. ), segment2 ), 5., p2( 4., 0. ) );
        // Parameter -12/16 clamps to the first end, with offset (3,4) again.
        expect_result(
            ostrel::point_segment_distance( p2( -3., -4. ), segment2 ), 5., p2( 0., 0. ) );

        const ostrel::Segment3D segment3{ p3( 1., 1., 1. ), p3( 1., 1., 5. ) };
        // Direction (0,0,4) gives parameter (3,4,1)·(0,0,4)/16 = 0.25, so the nearest point is
        // (1,1,2) and the offset (3,4,0) has length 5.
        expect_result(
            ostrel::point_segment_distance( p3( 4., 5., 2. ), segment3 ), 5., p3( 1., 1., 2. ) );
        // Parameter 8·4/16 = 2 clamps to (1,1,5), 4 away.
        expect_result(
            ostrel::point_segment_distance( p3( 1., 1., 9. ), segment3 ), 4., p3( 1., 1., 5. ) );
    }

    TEST( PointSegmentDistance, DegenerateSegmentIsItsPoint )
    {
        // Equal ends take the zero-length branch, which returns the first vertex.
        const ostrel::Segment1D point1{ ostrel::Point1D{ { 3. } }, ostrel::Point1D{ { 3. } } };
        expect_result( ostrel::point_segment_distance( ostrel::Point1D{ { 2.5 } }, point1 ), 0.5,
            ostrel::Point1D{ { 3. } } );
        const ostrel::Segment3D point3{ p3( 1., 2., 2. ), p3( 1., 2., 2. ) };
        // (1,2,2) is 3 from the origin, since 1 + 4 + 4 = 9.
        expect_result(
            ostrel::point_segment_distance( p3( 0., 0., 0. ), point3 ), 3., p3( 1., 2., 2. ) );
    }

    TEST( PointSegmentDistance, NotANumberGivesNotANumber )
    {
        const ostrel::Segment2D segment{ p2( 0., 0. ), p2( 4., 0. ) };
        // A not-a-number coordinate makes the parameter not a number. That fails both clamps,
        // reaches the interior branch and spreads into the distance.
        EXPECT_TRUE( std::isnan( std::get< 0 >(
            ostrel::point_segment_distance( p2( std::nan( "" ), 1. ), segment ) ) ) );
        // Here the segment itself is broken: its squared length is not a number, so the
        // zero-length test fails and the parameter is not a number too.
        const ostrel::Segment1D broken{ ostrel::Point1D{ { 0. } },
            ostrel::Point1D{ { std::nan( "" ) } } };
        EXPECT_TRUE( std::isnan( std::get< 0 >(
            ostrel::point_segment_distance( ostrel::Point1D{ { 0.5 } }, broken ) ) ) );
    }

    TEST( PointTriangleDistance, InsideIsZeroWhateverTheOrientation )
    {
        const auto a = p2( 0., 0. );
        const auto b = p2( 4., 0. );
        const auto c = p2( 0., 4. );
        // a, c, b flips the sign of the area; the inside test must not depend on it.
        for( const auto& triangle :
            { ostrel::Triangle2D{ a, b, c }, ostrel::Triangle2D{ a, c, b } } )
        {
            // These are interior points, points on both legs and the hypotenuse, and two vertices.
            // Zero passes has_sign_of, so all give exactly 0 with the point itself.
            for( const auto& point :
                { p2( 1., 1. ), p2( 2., 2. ), p2( 0., 3. ), a, b, p2( 2., 0. ) } )
            {
                SCOPED_TRACE( point.string() );
                const auto result = ostrel::point_triangle_distance( point, triangle );
                EXPECT_EQ( std::get< 0 >( result ), 0. );
                EXPECT_EQ( std::get< 1 >( result ), point );
            }
            expect_result(
                ostrel::point_triangle_distance( p2( 2., -3. ), triangle ), 3., p2( 2., 0. ) );
            // (3,3) projects onto the middle of the hypotenuse, (2,2), √2 away.
            expect_result( ostrel::point_triangle_distance( p2( 3., 3. ), triangle ),
                std::sqrt( 2. ), p2( 2., 2. ) );
            // (7,-4) lies beyond b. Both edges meeting there clamp to b at distance 5.
            expect_result( ostrel::point_triangle_distance( p2( 7., -4. ), triangle ), 5., b );
        }
    }

    TEST( PointTriangleDistance, FlatTriangleUsesItsEdges )
    {
        // Zero area makes the triangle flat, so only its edges count. (1.5,1) is 1 from (1.5,0),
        // and (3,0) is 1 past the end (2,0).
        const ostrel::Triangle2D collinear{ p2( 0., 0. ), p2( 1., 0. ), p2( 2., 0. ) };
        expect_result(
            ostrel::point_triangle_distance( p2( 1.5, 1. ), collinear ), 1., p2( 1.5, 0. ) );
        expect_result(
            ostrel::point_triangle_distance( p2( 3., 0. ), collinear ), 1., p2( 2., 0. ) );
        expect_result(
            ostrel::point_triangle_distance( p2( 0.5, 0. ), collinear ), 0., p2( 0.5, 0. ) );

        // Three equal vertices make every edge zero-length and return the shared point. (4,5) is 5
        // from (1,1) by 3-4-5.
        const ostrel::Triangle2D point{ p2( 1., 1. ), p2( 1., 1. ), p2( 1., 1. ) };
        expect_result( ostrel::point_triangle_distance( p2( 4., 5. ), point ), 5., p2( 1., 1. ) );

        // The middle point is listed last. (3,3,3) lies past (2,2,2) on the line, so each edge
        // reaching that vertex clamps to it, √3 away.
        const ostrel::Triangle3D collinear3{ p3( 0., 0., 0. ), p3( 2., 2., 2. ), p3( 1., 1., 1. ) };
        expect_result( ostrel::point_triangle_distance( p3( 3., 3., 3. ), collinear3 ),
            std::sqrt( 3. ), p3( 2., 2., 2. ) );
    }

    TEST( PointTriangleDistance, InSpaceMeasuresToTheTriangleNotItsPlane )
    {
        const auto a = p3( 0., 0., 1. );
        const auto b = p3( 4., 0., 1. );
        const auto c = p3( 0., 4., 1. );
        for( const auto& triangle :
            { ostrel::Triangle3D{ a, b, c }, ostrel::Triangle3D{ b, a, c } } )
        {
            // Points 3 above and 3 below the plane z = 1 both project inside onto (1,1,1).
            expect_result( ostrel::point_triangle_distance( p3( 1., 1., 4. ), triangle ), 3.,
                p3( 1., 1., 1. ) );
            expect_result( ostrel::point_triangle_distance( p3( 1., 1., -2. ), triangle ), 3.,
                p3( 1., 1., 1. ) );
            // A point on the triangle gives height 0, hence exactly zero distance.
            const auto on = ostrel::point_triangle_distance( p3( 1., 2., 1. ), triangle );
            EXPECT_EQ( std::get< 0 >( on ), 0. );
            // (6,-3,1) lies in the plane but beyond b. The projection test fails and the edges
            // give b at √(4 + 9).
            expect_result( ostrel::point_triangle_distance( p3( 6., -3., 1. ), triangle ),
                std::sqrt( 13. ), b );
            // The point is out of the plane and past edge (a,b). The nearest point (2,0,1) lies on
            // the edge at √(1 + 4), not at the plane distance 2.
            expect_result( ostrel::point_triangle_distance( p3( 2., -1., 3. ), triangle ),
                std::sqrt( 5. ), p3( 2., 0., 1. ) );
        }
    }

    TEST( PointTetrahedronDistance, InsideIsZeroWhateverTheOrientation )
    {
        const auto a = p3( 0., 0., 0. );
        const auto b = p3( 1., 0., 0. );
        const auto c = p3( 0., 1., 0. );
        const auto d = p3( 0., 0., 1. );
        for( const auto& tetrahedron :
            { ostrel::Tetrahedron{ a, b, c, d }, ostrel::Tetrahedron{ a, c, b, d } } )
        {
            // An interior point, two vertices, a point on facet z = 0 and one on the slanted facet
            // x + y + z = 1 are all inside, so each gives exactly 0.
            for( const auto& point :
                { p3( 0.1, 0.2, 0.3 ), a, d, p3( 0.5, 0.5, 0. ), p3( 0.25, 0.25, 0.5 ) } )
            {
                SCOPED_TRACE( point.string() );
                const auto result = ostrel::point_tetrahedron_distance( point, tetrahedron );
                EXPECT_EQ( std::get< 0 >( result ), 0. );
                EXPECT_EQ( std::get< 1 >( result ), point );
            }
            // Below the base facet z = 0, the point projects straight up, 2 away.
            expect_result( ostrel::point_tetrahedron_distance( p3( 0.2, 0.3, -2. ), tetrahedron ),
                2., p3( 0.2, 0.3, 0. ) );
            // Beyond vertex a in the base plane, offset (3,4,0) gives distance 5.
            expect_result(
                ostrel::point_tetrahedron_distance( p3( -3., -4., 0. ), tetrahedron ), 5., a );
            // The centre of the unit cube lies (1.5 - 1) / sqrt(3) from the slanted facet.
            expect_result( ostrel::point_tetrahedron_distance( p3( 0.5, 0.5, 0.5 ), tetrahedron ),
                0.5 / std::sqrt( 3. ), p3( 1. / 3., 1. / 3., 1. / 3. ) );
        }
    }

    TEST( PointTetrahedronDistance, FlatTetrahedronUsesItsFacets )
    {
        // Four points of a square: the tetrahedron covers the square.
        const ostrel::Tetrahedron square{ p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 1., 1., 0. ),
            p3( 0., 1., 0. ) };
        // Zero volume skips the inside test. Each facet is a non-flat half of the square, so the
        // point projects straight down 2.
        expect_result( ostrel::point_tetrahedron_distance( p3( 0.5, 0.5, 2. ), square ), 2.,
            p3( 0.5, 0.5, 0. ) );
        // (0.9,0.8) lies in facet 0, the half with x + y at least 1, at distance 0.
        expect_result( ostrel::point_tetrahedron_distance( p3( 0.9, 0.8, 0. ), square ), 0.,
            p3( 0.9, 0.8, 0. ) );
        // The point lies beyond the side x = 1, 1 away.
        expect_result( ostrel::point_tetrahedron_distance( p3( 2., 0.5, 0. ), square ), 1.,
            p3( 1., 0.5, 0. ) );

        // Every facet and edge collapses to one point, so the distance is to that point: 2 along
        // z.
        const ostrel::Tetrahedron collapsed{ p3( 1., 1., 1. ), p3( 1., 1., 1. ), p3( 1., 1., 1. ),
            p3( 1., 1., 1. ) };
        expect_result( ostrel::point_tetrahedron_distance( p3( 1., 1., -1. ), collapsed ), 2.,
            p3( 1., 1., 1. ) );

        // Four collinear points make every facet flat. Their edges lie along the x axis, and the
        // point projects onto (1.5,0,0).
        const ostrel::Tetrahedron segment{ p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 2., 0., 0. ),
            p3( 3., 0., 0. ) };
        expect_result( ostrel::point_tetrahedron_distance( p3( 1.5, 0., 2. ), segment ), 2.,
            p3( 1.5, 0., 0. ) );
    }

    TEST( PointTetrahedronDistance, NotANumberGivesNotANumber )
    {
        const ostrel::Tetrahedron tetrahedron{ p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ),
            p3( 0., 0., 1. ) };
        const auto nan = std::nan( "" );
        // A not-a-number query fails every sign test. It reaches the facets, and keep_nearest
        // keeps the value.
        EXPECT_TRUE( std::isnan( std::get< 0 >(
            ostrel::point_tetrahedron_distance( p3( nan, 0., 0. ), tetrahedron ) ) ) );
        // A not-a-number vertex makes the volume not a number, so the tetrahedron counts as flat
        // and its facet distances spread the value.
        const ostrel::Tetrahedron broken{ p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ),
            p3( 0., 0., nan ) };
        EXPECT_TRUE( std::isnan(
            std::get< 0 >( ostrel::point_tetrahedron_distance( p3( 0.1, 0.1, 0.1 ), broken ) ) ) );
        // In the 2D triangle path the sub-areas are not numbers, so the point reads as outside and
        // the edge distances spread the value.
        EXPECT_TRUE( std::isnan( std::get< 0 >( ostrel::point_triangle_distance(
            p2( 0., nan ), ostrel::Triangle2D{ p2( 0., 0. ), p2( 1., 0. ), p2( 0., 1. ) } ) ) ) );
    }

    // The nearest point belongs to the element, lies at the returned distance, and no sampled
    // point of the element is nearer.
    template < typename Element, typename Distance, typename Sample, typename Point >
    void expect_minimal( const Element& element,
        const Point& point,
        Distance distance,
        Sample sample,
        const std::vector< std::vector< double > >& weights )
    {
        const auto result = distance( point, element );
        const auto nearest = std::get< 1 >( result );
        EXPECT_NEAR(
            ostrel::point_point_distance( point, nearest ), std::get< 0 >( result ), 1e-12 );
        // Measuring the nearest point against the same element checks that it lies on the element,
        // with 1e-12 slack for rounding in the projection.
        EXPECT_LE( std::get< 0 >( distance( nearest, element ) ), 1e-12 );
        for( const auto& weight : weights )
        {
            // The 1e-12 slack keeps a sample that rounds onto the nearest point itself from
            // failing.
            EXPECT_GE( ostrel::point_point_distance( point, sample( element, weight ) ),
                std::get< 0 >( result ) - 1e-12 );
        }
    }

    // Normalised exponential draws spread evenly over the simplex of barycentric weights. Each set
    // is non-negative and sums to 1 up to rounding.
    std::vector< std::vector< double > > random_weights(
        std::mt19937& generator, std::size_t nb_vertices, int count )
    {
        std::exponential_distribution< double > draw{ 1. };
        std::vector< std::vector< double > > result;
        for( int i = 0; i < count; i++ )
        {
            std::vector< double > weights( nb_vertices );
            double sum{ 0 };
            for( auto& weight : weights )
            {
                weight = draw( generator );
                sum += weight;
            }
            for( auto& weight : weights )
            {
                weight /= sum;
            }
            result.push_back( weights );
        }
        return result;
    }

    // Accumulates each vertex times its weight. With weights from random_weights this gives a
    // point of the element.
    template < std::size_t nb_vertices >
    ostrel::Point3D combine( const std::array< ostrel::Point3D, nb_vertices >& vertices,
        const std::vector< double >& weights )
    {
        ostrel::Point3D result;
        for( std::size_t v = 0; v < nb_vertices; v++ )
        {
            result += vertices[v] * weights[v];
        }
        return result;
    }

    TEST( PointElementDistance, NearestPointIsNearestOnRandomCases )
    {
        // The fixed seed draws the same cases on every run, so a failure can be reproduced.
        std::mt19937 generator{ 5 };
        // Elements and query points are drawn from the same cube, [-2, 2) on each axis.
        std::uniform_real_distribution< double > coordinate{ -2., 2. };
        const auto random_point = [&] {
            return p3( coordinate( generator ), coordinate( generator ), coordinate( generator ) );
        };
        // Drawn once and reused for every element: 200 samples each for triangles and tetrahedra.
        const auto weights3 = random_weights( generator, 3, 200 );
        const auto weights4 = random_weights( generator, 4, 200 );
        // Each of the 40 rounds draws a new triangle, a new tetrahedron and a fresh query point
        // for each.
        for( int i = 0; i < 40; i++ )
        {
            const ostrel::Triangle3D triangle{ random_point(), random_point(), random_point() };
            expect_minimal(
                triangle, random_point(),
                []( const ostrel::Point3D& p, const ostrel::Triangle3D& t ) {
                    return ostrel::point_triangle_distance( p, t );
                },
                []( const ostrel::Triangle3D& t, const std::vector< double >& w ) {
                    return combine( t.vertices(), w );
                },
                weights3 );
            const ostrel::Tetrahedron tetrahedron{ random_point(), random_point(), random_point(),
                random_point() };
            expect_minimal(
                tetrahedron, random_point(),
                []( const ostrel::Point3D& p, const ostrel::Tetrahedron& t ) {
                    return ostrel::point_tetrahedron_distance( p, t );
                },
                []( const ostrel::Tetrahedron& t, const std::vector< double >& w ) {
                    return combine( t.vertices(), w );
                },
                weights4 );
            // A point made from positive weights is inside: distance zero.
            EXPECT_LE( std::get< 0 >( ostrel::point_tetrahedron_distance(
                           combine( tetrahedron.vertices(), weights4[i] ), tetrahedron ) ),
                1e-12 );
        }
    }
} // namespace
