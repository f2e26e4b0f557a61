/*
 * Checks the barycentric coordinate functions on segments, on triangles in 2D and 3D, and on
 * tetrahedra. It covers exact weights at vertices and at simple points, unclamped negative weights
 * outside, and projection on the plane for triangles in space. Random elements check that the
 * weights sum to 1 and rebuild the point. The exact exception text is checked for flat elements.
 * Helpers build points, rebuild a point from vertices and weights, and catch LumivarException to
 * compare its message.
 */
#include <array>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/barycentric_coordinates.h"

namespace
{
    ostrel::Point2D p2( double x, double y )
    {
        return ostrel::Point2D{ { x, y } };
    }

    ostrel::Point3D p3( double x, double y, double z )
    {
        return ostrel::Point3D{ { x, y, z } };
    }

    // Weighted sum of the vertices, used to check that the weights give the point back.
    template < ostrel::index_t dimension, std::size_t nb_vertices >
    ostrel::Point< dimension > combine(
        const std::array< ostrel::Point< dimension >, nb_vertices >& vertices,
        const std::array< double, nb_vertices >& weights )
    {
        ostrel::Point< dimension > result;
        for( std::size_t v = 0; v < nb_vertices; v++ )
        {
            result += vertices[v] * weights[v];
        }
        return result;
    }

    template < std::size_t nb_vertices >
    double sum( const std::array< double, nb_vertices >& weights )
    {
        double result{ 0 };
        for( const auto weight : weights )
        {
            result += weight;
        }
        return result;
    }

    // A normal return records a failure. An exception of another type is not caught here and
    // reaches gtest, which fails the test.
    template < typename Call >
    void expect_message( Call call, const std::string& message )
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception, expected " << message;
        }
        catch( const ostrel::LumivarException& error )
        {
            EXPECT_EQ( error.what(), message );
        }
    }

    TEST( SegmentBarycentricCoordinates, WeighBothEndsWithoutClamping )
    {
        const ostrel::Segment1D segment{ ostrel::Point1D{ { 0. } }, ostrel::Point1D{ { 1. } } };
        // On [0, 1], point 0.25 gets (1 - 0.25) / 1 = 0.75 and 0.25 / 1 = 0.25, both exact in
        // doubles.
        EXPECT_EQ( ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 0.25 } }, segment ),
            ( std::array< double, 2 >{ { 0.75, 0.25 } } ) );
        EXPECT_EQ( ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 0. } }, segment ),
            ( std::array< double, 2 >{ { 1., 0. } } ) );
        EXPECT_EQ( ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 1. } }, segment ),
            ( std::array< double, 2 >{ { 0., 1. } } ) );
        const auto beyond =
            ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 1.005 } }, segment );
        // (1 - 1.005) / 1 = -0.005 stays negative. The comparison is NEAR because 1.005 has no
        // exact binary form.
        EXPECT_NEAR( beyond[0], -0.005, 1e-15 );
        EXPECT_NEAR( beyond[1], 1.005, 1e-15 );

        // Decreasing parameters.
        const ostrel::Segment1D reversed{ ostrel::Point1D{ { 5.4 } }, ostrel::Point1D{ { 5. } } };
        // Length is 5 - 5.4 = -0.4. Weight 0 is (5 - 5.3) / -0.4 = 0.75 and weight 1 is (5.3 -
        // 5.4) / -0.4 = 0.25, so the negative length flips both signs back.
        const auto weights =
            ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 5.3 } }, reversed );
        EXPECT_NEAR( weights[0], 0.75, 1e-14 );
        EXPECT_NEAR( weights[1], 0.25, 1e-14 );
        // On vertex 1, the numerator 5 - 5 is exactly 0 and the other weight divides the same
        // difference by itself, giving exactly 1.
        EXPECT_EQ( ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 5. } }, reversed ),
            ( std::array< double, 2 >{ { 0., 1. } } ) );
    }

    TEST( SegmentBarycentricCoordinates, DegenerateSegmentThrows )
    {
        const std::string message{ "[segment_barycentric_coordinates] Degenerate segment" };
        // An end equal to the start gives zero length, and a NaN end gives a measure that is not a
        // number. Both count as flat.
        for( const double end : { 3., std::nan( "" ) } )
        {
            const ostrel::Segment1D segment{ ostrel::Point1D{ { 3. } },
                ostrel::Point1D{ { end } } };
            expect_message(
                [&] {
                    ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 3. } }, segment );
                },
                message );
        }
        // A length of 1e-31 is not above the 1e-30 threshold.
        const ostrel::Segment1D tiny{ ostrel::Point1D{ { 0. } }, ostrel::Point1D{ { 1e-31 } } };
        expect_message(
            [&] { ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 0. } }, tiny ); },
            message );
        const ostrel::Segment1D small{ ostrel::Point1D{ { 0. } }, ostrel::Point1D{ { 2e-30 } } };
        // A length of 2e-30 is above the threshold, so even this small segment has exact
        // coordinates at its vertex.
        EXPECT_EQ( ostrel::segment_barycentric_coordinates( ostrel::Point1D{ { 2e-30 } }, small ),
            ( std::array< double, 2 >{ { 0., 1. } } ) );
    }

    TEST( TriangleBarycentricCoordinates, VerticesGetExactUnitWeights )
    {
        const ostrel::Triangle2D triangle2{ p2( 0.1, 0.3 ), p2( 2.7, -0.4 ), p2( 1.3, 3.3 ) };
        const ostrel::Triangle3D triangle3{ p3( 0.1, 0.3, 1. ), p3( 2.7, -0.4, 0.2 ),
            p3( 1.3, 3.3, -5. ) };
        const ostrel::Tetrahedron tetrahedron{ p3( 0.1, 0.3, 1. ), p3( 2.7, -0.4, 0.2 ),
            p3( 1.3, 3.3, -5. ), p3( -1., 0.7, 0.9 ) };
        // EXPECT_EQ rather than NEAR, since a point on a vertex must get exactly 1 and 0 for every
        // element and orientation.
        for( std::size_t v = 0; v < 3; v++ )
        {
            std::array< double, 3 > expected{};
            expected[v] = 1.;
            EXPECT_EQ(
                ostrel::triangle_barycentric_coordinates( triangle2.vertices()[v], triangle2 ),
                expected );
            EXPECT_EQ(
                ostrel::triangle_barycentric_coordinates( triangle3.vertices()[v], triangle3 ),
                expected );
        }
        for( std::size_t v = 0; v < 4; v++ )
        {
            std::array< double, 4 > expected{};
            expected[v] = 1.;
            EXPECT_EQ( ostrel::tetrahedron_barycentric_coordinates(
                           tetrahedron.vertices()[v], tetrahedron ),
                expected );
        }
    }

    TEST( TriangleBarycentricCoordinates, FollowTheVertexOrderWhateverTheOrientation )
    {
        const auto a = p2( 0., 0. );
        const auto b = p2( 4., 0. );
        const auto c = p2( 0., 2. );
        const auto point = p2( 1., 0.5 );
        const auto weights =
            ostrel::triangle_barycentric_coordinates( point, ostrel::Triangle2D{ a, b, c } );
        // Doubled areas are 8 for abc, 4 for pbc, 2 for apc and 2 for abp, so the weights are 0.5,
        // 0.25 and 0.25.
        EXPECT_EQ( weights, ( std::array< double, 3 >{ { 0.5, 0.25, 0.25 } } ) );
        const auto inverted =
            ostrel::triangle_barycentric_coordinates( point, ostrel::Triangle2D{ a, c, b } );
        // Swapping b and c negates every signed area together, so the ratios keep following the
        // given order. The weight of c, now second, is still 0.25.
        EXPECT_EQ( inverted, ( std::array< double, 3 >{ { 0.5, 0.25, 0.25 } } ) );

        // Outside: negative weights, not clamped.
        const auto outside = ostrel::triangle_barycentric_coordinates(
            p2( -1., 3. ), ostrel::Triangle2D{ a, b, c } );
        // The doubled areas of pbc, apc and abp are -2, -2 and 12 over 8. The point lies past edge
        // bc and beyond vertex c.
        EXPECT_EQ( outside, ( std::array< double, 3 >{ { -0.25, -0.25, 1.5 } } ) );

        const auto tetrahedron_weights =
            ostrel::tetrahedron_barycentric_coordinates( p3( 0.5, 0.25, -0.5 ),
                ostrel::Tetrahedron{
                    p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 0., 1. ), p3( 0., 1., 0. ) } );
        // The weights read straight off the coordinates: x is w1 = 0.5, z is w2 = -0.5, y is w3 =
        // 0.25, and w0 = 1 - 0.5 + 0.5 - 0.25 = 0.75. The negative z puts the point across facet
        // 2.
        EXPECT_EQ( tetrahedron_weights, ( std::array< double, 4 >{ { 0.75, 0.5, -0.5, 0.25 } } ) );
    }

    TEST( TriangleBarycentricCoordinates, InSpaceProjectOnThePlane )
    {
        const ostrel::Triangle3D triangle{ p3( 0., 0., 2. ), p3( 4., 0., 2. ), p3( 0., 2., 2. ) };
        // The triangle lies in z = 2 with the same x and y as the 2D case, so points above and
        // below project to (1, 0.5, 2) and get the same weights.
        EXPECT_EQ( ostrel::triangle_barycentric_coordinates( p3( 1., 0.5, 7. ), triangle ),
            ( std::array< double, 3 >{ { 0.5, 0.25, 0.25 } } ) );
        EXPECT_EQ( ostrel::triangle_barycentric_coordinates( p3( 1., 0.5, -3. ), triangle ),
            ( std::array< double, 3 >{ { 0.5, 0.25, 0.25 } } ) );
    }

    TEST( BarycentricCoordinates, SumToOneAndGiveThePointBack )
    {
        // The fixed seed keeps the draws reproducible. A flat draw would throw and so fail the
        // test.
        std::mt19937 generator{ 17 };
        std::uniform_real_distribution< double > coordinate{ -3., 3. };
        const auto random2 = [&] {
            return p2( coordinate( generator ), coordinate( generator ) );
        };
        const auto random3 = [&] {
            return p3( coordinate( generator ), coordinate( generator ), coordinate( generator ) );
        };
        for( int i = 0; i < 200; i++ )
        {
            const ostrel::Triangle2D triangle2{ random2(), random2(), random2() };
            const auto point2 = random2();
            const auto weights2 = ostrel::triangle_barycentric_coordinates( point2, triangle2 );
            // Tolerance rather than equality, since general positions round.
            EXPECT_NEAR( sum( weights2 ), 1., 1e-9 );
            EXPECT_TRUE( combine( triangle2.vertices(), weights2 ).inexact_equal( point2, 1e-9 ) );

            // In space: the point back is the projection on the plane.
            const ostrel::Triangle3D triangle3{ random3(), random3(), random3() };
            const auto point3 = random3();
            const auto weights3 = ostrel::triangle_barycentric_coordinates( point3, triangle3 );
            EXPECT_NEAR( sum( weights3 ), 1., 1e-9 );
            const auto normal = triangle3.normal().value();
            // Removes from point3 its offset from the plane along the unit normal, giving its
            // projection on the triangle's plane.
            const auto projected =
                point3 - normal * normal.dot( ostrel::Vector3D{ triangle3.vertices()[0], point3 } );
            EXPECT_TRUE(
                combine( triangle3.vertices(), weights3 ).inexact_equal( projected, 1e-9 ) );

            const ostrel::Tetrahedron tetrahedron{ random3(), random3(), random3(), random3() };
            // The same unprojected point is used, since a tetrahedron spans space and must rebuild
            // the point itself.
            const auto weights4 =
                ostrel::tetrahedron_barycentric_coordinates( point3, tetrahedron );
            EXPECT_NEAR( sum( weights4 ), 1., 1e-9 );
            EXPECT_TRUE(
                combine( tetrahedron.vertices(), weights4 ).inexact_equal( point3, 1e-9 ) );
        }
    }

    TEST( BarycentricCoordinates, DegenerateElementsThrow )
    {
        const std::string triangle_message{
            "[triangle_barycentric_coordinates] Degenerate triangle"
        };
        const std::string tetrahedron_message{
            "[tetrahedron_barycentric_coordinates] Degenerate tetrahedron"
        };
        const auto nan = std::nan( "" );
        // The cases are collinear vertices and coincident vertices. Then one with area 5e-14, not
        // above 1e-12 times a longest edge near 1. Then one with area 5e-33, not above 1e-30.
        // Last, one with a NaN vertex.
        for( const auto& triangle :
            { ostrel::Triangle2D{ p2( 0., 0. ), p2( 1., 1. ), p2( 3., 3. ) },
                ostrel::Triangle2D{ p2( 1., 1. ), p2( 1., 1. ), p2( 1., 1. ) },
                ostrel::Triangle2D{ p2( 0., 0. ), p2( 1., 0. ), p2( 0.5, 1e-13 ) },
                ostrel::Triangle2D{ p2( 0., 0. ), p2( 1e-16, 0. ), p2( 0., 1e-16 ) },
                ostrel::Triangle2D{ p2( 0., 0. ), p2( 1., 0. ), p2( 0., nan ) } } )
        {
            // Each case has a different third vertex, which labels any failure.
            SCOPED_TRACE( triangle.vertices()[2].string() );
            expect_message(
                [&] { ostrel::triangle_barycentric_coordinates( p2( 0.5, 0.5 ), triangle ); },
                triangle_message );
        }
        expect_message(
            [] {
                // (1, 2, 3) and (-2, -4, -6) lie on one line through the origin, so this triangle
                // in space has no area.
                ostrel::triangle_barycentric_coordinates( p3( 0., 0., 0. ),
                    ostrel::Triangle3D{ p3( 0., 0., 0. ), p3( 1., 2., 3. ), p3( -2., -4., -6. ) } );
            },
            triangle_message );
        // The cases are four coplanar vertices, then an apex 1e-13 above the base, a volume near
        // 1.7e-14 against 1e-12 times √2 cubed. Then edges of 1e-11, a volume near 1.7e-34 not
        // above 1e-30. Last come coincident vertices and a NaN vertex.
        for( const auto& tetrahedron : { ostrel::Tetrahedron{ p3( 0., 0., 0. ), p3( 1., 0., 0. ),
                                             p3( 1., 1., 0. ), p3( 0., 1., 0. ) },
                 ostrel::Tetrahedron{
                     p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0.3, 0.3, 1e-13 ) },
                 ostrel::Tetrahedron{ p3( 0., 0., 0. ), p3( 1e-11, 0., 0. ), p3( 0., 1e-11, 0. ),
                     p3( 0., 0., 1e-11 ) },
                 ostrel::Tetrahedron{
                     p3( 2., 2., 2. ), p3( 2., 2., 2. ), p3( 2., 2., 2. ), p3( 2., 2., 2. ) },
                 ostrel::Tetrahedron{
                     p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0., 0., nan ) } } )
        {
            SCOPED_TRACE( tetrahedron.vertices()[3].string() );
            expect_message(
                [&] {
                    ostrel::tetrahedron_barycentric_coordinates( p3( 0.1, 0.1, 0.1 ), tetrahedron );
                },
                tetrahedron_message );
        }

        // Thin but not flat elements still have coordinates.
        const auto thin = ostrel::tetrahedron_barycentric_coordinates( p3( 0.3, 0.3, 1e-7 ),
            ostrel::Tetrahedron{
                p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0.3, 0.3, 1e-6 ) } );
        // An apex 1e-6 high is thin but above the relative threshold. The point at a tenth of that
        // height gets weight 0.1 for vertex 3.
        EXPECT_NEAR( sum( thin ), 1., 1e-9 );
        EXPECT_NEAR( thin[3], 0.1, 1e-9 );
    }
} // namespace
