/*
 * Exercises BoundingBox in one, two and three dimensions: the empty state, growth by points and by
 * other boxes, closed containment, skipping of non-finite points, and the segment and triangle
 * intersection tests. Hand-picked contact cases put the boundary exactly on or a tiny step past a
 * face, edge or corner. Each case is checked with its vertices in every order and again after
 * moving both box and element by the same offset. A random test then compares triangle
 * intersection against a dense barycentric sampling.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/geometry/bounding_box.h"

namespace
{
    // Quiet NaN coordinates must never be added to a box and must never count as inside one.
    const double nan = std::numeric_limits< double >::quiet_NaN();

    // add_point keeps the per-axis minimum and maximum, so two opposite corners give the closed
    // square [0, 1] x [0, 1].
    ostrel::BoundingBox2D unit_square()
    {
        ostrel::BoundingBox2D box;
        box.add_point( ostrel::Point2D{ { 0., 0. } } );
        box.add_point( ostrel::Point2D{ { 1., 1. } } );
        return box;
    }

    // The max corner is added first: after it, min and max are both (1, 1, 1), and the second
    // point only lowers min. This shows the order of additions does not matter.
    ostrel::BoundingBox3D unit_cube()
    {
        ostrel::BoundingBox3D box;
        box.add_point( ostrel::Point3D{ { 1., 1., 1. } } );
        box.add_point( ostrel::Point3D{ { 0., 0., 0. } } );
        return box;
    }

    // Moves both corners by the offset. For an empty box, the infinite corners stay infinite after
    // the addition, so add_point skips them and the result is empty too.
    template < ostrel::index_t dimension >
    ostrel::BoundingBox< dimension > translated(
        const ostrel::BoundingBox< dimension >& box, const ostrel::Point< dimension >& offset )
    {
        ostrel::BoundingBox< dimension > result;
        result.add_point( box.min() + offset );
        result.add_point( box.max() + offset );
        return result;
    }

    TEST( BoundingBox, EmptyBoxHoldsAndMeetsNothing )
    {
        const ostrel::BoundingBox2D empty2;
        // min above max on the first axis is exactly the condition is_empty checks.
        EXPECT_GT( empty2.min().value( 0 ), empty2.max().value( 0 ) );
        EXPECT_FALSE( empty2.contains( ostrel::Point2D{} ) );
        // The segment spans almost the whole plane, so only the emptiness check can make this
        // false.
        EXPECT_FALSE( empty2.intersects( ostrel::Segment2D{
            ostrel::Point2D{ { -1e300, -1e300 } }, ostrel::Point2D{ { 1e300, 1e300 } } } ) );

        const ostrel::BoundingBox3D empty3;
        EXPECT_FALSE( empty3.contains( ostrel::Point3D{} ) );
        EXPECT_FALSE( empty3.intersects( ostrel::Triangle3D{
            ostrel::Point3D{ { -1e300, -1e300, 0. } }, ostrel::Point3D{ { 1e300, -1e300, 0. } },
            ostrel::Point3D{ { 0., 1e300, 0. } } } ) );

        const ostrel::BoundingBox1D empty1;
        EXPECT_FALSE( empty1.contains( ostrel::Point1D{} ) );

        // An empty box adds nothing to another, and another fills an empty one.
        auto square = unit_square();
        // add_box returns early for an empty box, so the square's corners are unchanged.
        square.add_box( empty2 );
        EXPECT_EQ( square.min(), ( ostrel::Point2D{ { 0., 0. } } ) );
        EXPECT_EQ( square.max(), ( ostrel::Point2D{ { 1., 1. } } ) );
        ostrel::BoundingBox2D filled;
        // Adding an empty box to an empty box leaves it empty. Adding the square afterwards copies
        // its min and max corners.
        filled.add_box( empty2 );
        EXPECT_FALSE( filled.contains( ostrel::Point2D{} ) );
        filled.add_box( square );
        EXPECT_EQ( filled.min(), square.min() );
        EXPECT_EQ( filled.max(), square.max() );
    }

    TEST( BoundingBox, GrowsToHoldEveryAddedPointAndBox )
    {
        // A fixed seed makes the points, and any failure, reproducible.
        std::mt19937 generator{ 7 };
        std::uniform_real_distribution< double > coordinate{ -10., 10. };
        ostrel::BoundingBox3D box;
        ostrel::BoundingBox3D half;
        std::vector< ostrel::Point3D > points;
        for( int i = 0; i < 50; i++ )
        {
            const ostrel::Point3D point{ { coordinate( generator ), coordinate( generator ),
                coordinate( generator ) } };
            // Even-indexed points go to box and odd ones to half. The add_box call below must then
            // give the same corners as adding all 50 points to one box.
            points.push_back( point );
            ( i % 2 == 0 ? box : half ).add_point( point );
        }
        box.add_box( half );
        for( ostrel::local_index_t d = 0; d < 3; d++ )
        {
            const auto by_axis = [d]( const ostrel::Point3D& a, const ostrel::Point3D& b ) {
                return a.value( d ) < b.value( d );
            };
            // Exact equality is expected because add_point only selects among existing coordinates
            // and does no arithmetic.
            EXPECT_EQ( box.min().value( d ),
                std::min_element( points.begin(), points.end(), by_axis )->value( d ) );
            EXPECT_EQ( box.max().value( d ),
                std::max_element( points.begin(), points.end(), by_axis )->value( d ) );
        }
        for( const auto& point : points )
        {
            EXPECT_TRUE( box.contains( point ) );
        }
    }

    TEST( BoundingBox, IsClosed )
    {
        ostrel::BoundingBox1D cell;
        cell.add_point( ostrel::Point1D{ { 2. } } );
        cell.add_point( ostrel::Point1D{ { 3. } } );
        EXPECT_EQ( cell.min(), ostrel::Point1D{ { 2. } } );
        EXPECT_EQ( cell.max(), ostrel::Point1D{ { 3. } } );
        // Both end values are inside the closed interval [2, 3]. The next doubles beyond them on
        // either side are outside.
        EXPECT_TRUE( cell.contains( ostrel::Point1D{ { 2. } } ) );
        EXPECT_TRUE( cell.contains( ostrel::Point1D{ { 3. } } ) );
        EXPECT_FALSE( cell.contains( ostrel::Point1D{ { std::nextafter( 3., 4. ) } } ) );
        EXPECT_FALSE( cell.contains( ostrel::Point1D{ { std::nextafter( 2., 1. ) } } ) );
        // contains is written as a negated conjunction of comparisons, so any comparison with NaN
        // is false and the point counts as outside.
        EXPECT_FALSE( cell.contains( ostrel::Point1D{ { nan } } ) );

        const auto cube = unit_cube();
        EXPECT_TRUE( cube.contains( ostrel::Point3D{ { 1., 1., 1. } } ) );
        EXPECT_TRUE( cube.contains( ostrel::Point3D{ { 0., 0.5, 1. } } ) );
        // 1 + 1e-15 is a double distinct from 1, because the spacing of doubles near 1 is about
        // 2.2e-16. It lies just outside the top face.
        EXPECT_FALSE( cube.contains( ostrel::Point3D{ { 0.5, 0.5, 1. + 1e-15 } } ) );
        EXPECT_FALSE( cube.contains( ostrel::Point3D{ { 0.5, nan, 0.5 } } ) );

        // A box of one point holds that point.
        ostrel::BoundingBox2D single;
        // min and max are equal here, so the box is a single point and holds nothing else.
        single.add_point( ostrel::Point2D{ { 0.25, -3. } } );
        EXPECT_TRUE( single.contains( ostrel::Point2D{ { 0.25, -3. } } ) );
        EXPECT_FALSE( single.contains( ostrel::Point2D{ { 0.25, -2.999 } } ) );
    }

    TEST( BoundingBox, IgnoresPointsThatAreNotFinite )
    {
        auto square = unit_square();
        // Neither point is added: the first has a NaN coordinate and the second an infinite one.
        square.add_point( ostrel::Point2D{ { nan, 5. } } );
        square.add_point( ostrel::Point2D{ { 0.5, std::numeric_limits< double >::infinity() } } );
        EXPECT_EQ( square.min(), ( ostrel::Point2D{ { 0., 0. } } ) );
        EXPECT_EQ( square.max(), ( ostrel::Point2D{ { 1., 1. } } ) );
        ostrel::BoundingBox2D empty;
        // The box stays empty, so it still contains nothing, not even the origin.
        empty.add_point( ostrel::Point2D{ { nan, nan } } );
        EXPECT_FALSE( empty.contains( ostrel::Point2D{} ) );
    }

    // name feeds SCOPED_TRACE so a failure reports which case failed.
    struct SegmentCase
    {
        std::string name;
        ostrel::Point2D start;
        ostrel::Point2D end;
        bool meets_unit_square;
    };

    TEST( BoundingBox, SegmentTestIsClosedAndExactOnSimpleValues )
    {
        // Each close contact has a twin moved by a tiny amount past it. "extents overlap, line
        // misses" lies on x + y = 2.1: its per-axis ranges [0.5, 1.6] meet [0, 1] on both axes, so
        // only the segment's normal axis can separate it. "line touching a corner, steep" lies on
        // y = 3x + 1 and so passes through (0, 1). Zero-length segments check that a single point
        // is judged like any other segment against the closed square.
        const std::vector< SegmentCase > cases{
            { "inside", ostrel::Point2D{ { 0.2, 0.2 } }, ostrel::Point2D{ { 0.8, 0.7 } }, true },
            { "crossing", ostrel::Point2D{ { -1., 0.5 } }, ostrel::Point2D{ { 2., 0.25 } }, true },
            { "one end inside", ostrel::Point2D{ { 0.5, 0.5 } }, ostrel::Point2D{ { 7., 3. } },
                true },
            { "along the bottom face", ostrel::Point2D{ { -1., 0. } },
                ostrel::Point2D{ { 2., 0. } }, true },
            { "partly along the top face", ostrel::Point2D{ { 0.5, 1. } },
                ostrel::Point2D{ { 3., 1. } }, true },
            { "parallel just below", ostrel::Point2D{ { -1., -1e-12 } },
                ostrel::Point2D{ { 2., -1e-12 } }, false },
            { "line through a corner", ostrel::Point2D{ { 0., 2. } }, ostrel::Point2D{ { 2., 0. } },
                true },
            { "line just past a corner", ostrel::Point2D{ { 0., 2. + 1e-9 } },
                ostrel::Point2D{ { 2. + 1e-9, 0. } }, false },
            { "line touching a corner, steep", ostrel::Point2D{ { -1., -2. } },
                ostrel::Point2D{ { 0.5, 2.5 } }, true },
            { "line just past a corner, steep", ostrel::Point2D{ { -1., -2. + 1e-9 } },
                ostrel::Point2D{ { 0.5, 2.5 + 1e-9 } }, false },
            { "ends on a corner", ostrel::Point2D{ { 1., 1. } }, ostrel::Point2D{ { 2., 3. } },
                true },
            { "ends just before a corner", ostrel::Point2D{ { 1. + 1e-12, 1. } },
                ostrel::Point2D{ { 2., 3. } }, false },
            { "extents overlap, line misses", ostrel::Point2D{ { 0.5, 1.6 } },
                ostrel::Point2D{ { 1.6, 0.5 } }, false },
            { "stops short", ostrel::Point2D{ { -3., 0.5 } }, ostrel::Point2D{ { -0.5, 0.5 } },
                false },
            { "point inside", ostrel::Point2D{ { 0.5, 0.5 } }, ostrel::Point2D{ { 0.5, 0.5 } },
                true },
            { "point on an edge", ostrel::Point2D{ { 1., 0.3 } }, ostrel::Point2D{ { 1., 0.3 } },
                true },
            { "point outside", ostrel::Point2D{ { 1.5, 0.3 } }, ostrel::Point2D{ { 1.5, 0.3 } },
                false },
            { "not a number", ostrel::Point2D{ { nan, 0.5 } }, ostrel::Point2D{ { 0.5, 0.5 } },
                false },
            { "infinite", ostrel::Point2D{ { -std::numeric_limits< double >::infinity(), 0.5 } },
                ostrel::Point2D{ { 0.5, 0.5 } }, false },
        };
        // Every case is checked three ways: as given, reversed, and shifted with the square by (3,
        // -5). The result must not depend on vertex order or on where the box sits.
        const auto square = unit_square();
        const ostrel::Point2D offset{ { 3., -5. } };
        const auto moved = translated( square, offset );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            EXPECT_EQ( square.intersects( ostrel::Segment2D{ test.start, test.end } ),
                test.meets_unit_square );
            EXPECT_EQ( square.intersects( ostrel::Segment2D{ test.end, test.start } ),
                test.meets_unit_square );
            EXPECT_EQ(
                moved.intersects( ostrel::Segment2D{ test.start + offset, test.end + offset } ),
                test.meets_unit_square );
        }
    }

    // meets_unit_cube is the expected result for the closed cube [0, 1]^3.
    struct TriangleCase
    {
        std::string name;
        std::array< ostrel::Point3D, 3 > vertices;
        bool meets_unit_cube;
    };

    // Short builder so the case table stays readable.
    ostrel::Point3D p3( double x, double y, double z )
    {
        return ostrel::Point3D{ { x, y, z } };
    }

    TEST( BoundingBox, TriangleTestIsClosedAndExactOnSimpleValues )
    {
        // Distance by which each "just past" case moves its touching twin off the cube.
        const double gap = 1e-9;
        // Some cases are decided only by one axis. "plane missing, extents overlapping" lies on x
        // + y + z = 3.5: every axis range covers [0, 1], so only the triangle normal separates it.
        // "face touching a box edge" lies in the plane x + y = 2 and contains the cube edge (1, 1,
        // z). "edge crossing a box edge" touches that cube edge with its side on x + y = 2 at z =
        // 0.5. "flat" cases have collinear vertices and a null normal. "point" cases repeat one
        // vertex three times, so every derived axis is null and only the coordinate axes decide.
        const std::vector< TriangleCase > cases{
            { "inside", { { p3( 0.1, 0.1, 0.1 ), p3( 0.9, 0.2, 0.3 ), p3( 0.4, 0.8, 0.6 ) } },
                true },
            { "cutting through",
                { { p3( -10., -10., 0.5 ), p3( 10., -10., 0.5 ), p3( 0., 10., 0.5 ) } }, true },
            { "one vertex inside", { { p3( 0.5, 0.5, 0.5 ), p3( 5., 6., 7. ), p3( 5., -6., 7. ) } },
                true },
            { "in the top face plane",
                { { p3( -1., -1., 1. ), p3( 3., -1., 1. ), p3( -1., 3., 1. ) } }, true },
            { "just above the top face",
                { { p3( -1., -1., 1. + 1e-12 ), p3( 3., -1., 1. + 1e-12 ),
                    p3( -1., 3., 1. + 1e-12 ) } },
                false },
            { "touching a corner only",
                { { p3( 3., 0., 0. ), p3( 0., 3., 0. ), p3( 0., 0., 3. ) } }, true },
            { "just past a corner",
                { { p3( 3. + gap, 0., 0. ), p3( 0., 3. + gap, 0. ), p3( 0., 0., 3. + gap ) } },
                false },
            { "plane missing, extents overlapping",
                { { p3( 3.5, 0., 0. ), p3( 0., 3.5, 0. ), p3( 0., 0., 3.5 ) } }, false },
            { "face touching a box edge",
                { { p3( 2., 0., -1. ), p3( 0., 2., -1. ), p3( 1., 1., 3. ) } }, true },
            { "face just past a box edge",
                { { p3( 2. + gap, 0., -1. ), p3( 0., 2. + gap, -1. ),
                    p3( 1. + gap, 1. + gap, 3. ) } },
                false },
            { "edge crossing a box edge",
                { { p3( 0., 2., 0.5 ), p3( 2., 0., 0.5 ), p3( 3., 3., 0.5 ) } }, true },
            { "edge just past a box edge",
                { { p3( 0., 2. + gap, 0.5 ), p3( 2. + gap, 0., 0.5 ), p3( 3., 3., 0.5 ) } },
                false },
            { "vertex on a box edge",
                { { p3( 1., 0.5, 1. ), p3( 2., 0.5, 2. ), p3( 2., 0.7, 1. ) } }, true },
            { "far away", { { p3( 5., 5., 5. ), p3( 6., 5., 5. ), p3( 5., 6., 5. ) } }, false },
            { "flat crossing", { { p3( -1., 0.5, 0.5 ), p3( 0., 0.5, 0.5 ), p3( 2., 0.5, 0.5 ) } },
                true },
            { "flat missing, extents overlapping",
                { { p3( 0., 2.5, 0.5 ), p3( 1., 1.5, 0.5 ), p3( 2.5, 0., 0.5 ) } }, false },
            { "point on a corner", { { p3( 1., 1., 1. ), p3( 1., 1., 1. ), p3( 1., 1., 1. ) } },
                true },
            { "point just off a corner",
                { { p3( 1., 1., 1. + 1e-12 ), p3( 1., 1., 1. + 1e-12 ),
                    p3( 1., 1., 1. + 1e-12 ) } },
                false },
            { "not a number", { { p3( 0.5, 0.5, 0.5 ), p3( nan, 0.5, 0.5 ), p3( 0.5, 0.6, 0.5 ) } },
                false },
        };
        const auto cube = unit_cube();
        const ostrel::Point3D offset{ { -2., 4., 1. } };
        const auto moved = translated( cube, offset );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            // Starting from the sorted order, next_permutation visits all six vertex orders before
            // returning false. This covers both orientations and every choice of first edge.
            std::array< int, 3 > order{ { 0, 1, 2 } };
            do
            {
                const auto& v = test.vertices;
                // The streamed digits name the vertex order that failed.
                EXPECT_EQ(
                    cube.intersects( ostrel::Triangle3D{ v[order[0]], v[order[1]], v[order[2]] } ),
                    test.meets_unit_cube )
                    << order[0] << order[1] << order[2];
                EXPECT_EQ( moved.intersects( ostrel::Triangle3D{
                               v[order[0]] + offset, v[order[1]] + offset, v[order[2]] + offset } ),
                    test.meets_unit_cube );
            } while( std::next_permutation( order.begin(), order.end() ) );
        }
    }

    // Against a dense sampling: a triangle that has a sample inside the box must meet it.
    TEST( BoundingBox, TriangleTestAgreesWithSampling )
    {
        // A fixed seed gives the same 300 triangles on every run.
        std::mt19937 generator{ 11 };
        // The coordinate range surrounds the unit cube with a margin, so a good share of the
        // triangles meet it.
        std::uniform_real_distribution< double > coordinate{ -1.5, 2.5 };
        const auto cube = unit_cube();
        int met{ 0 };
        for( int t = 0; t < 300; t++ )
        {
            const ostrel::Triangle3D triangle{ p3( coordinate( generator ), coordinate( generator ),
                                                   coordinate( generator ) ),
                p3( coordinate( generator ), coordinate( generator ), coordinate( generator ) ),
                p3( coordinate( generator ), coordinate( generator ), coordinate( generator ) ) };
            const auto& v = triangle.vertices();
            bool sampled_inside{ false };
            const int steps{ 40 };
            // The grid holds the points with barycentric weights (1 - a - b, a, b), where a =
            // i/40, b = j/40 and i + j <= 40. That is 41 * 42 / 2 = 861 samples per triangle, and
            // both loops stop at the first sample found inside.
            for( int i = 0; i <= steps && !sampled_inside; i++ )
            {
                for( int j = 0; i + j <= steps && !sampled_inside; j++ )
                {
                    const double a = static_cast< double >( i ) / steps;
                    const double b = static_cast< double >( j ) / steps;
                    sampled_inside = cube.contains( v[0] * ( 1. - a - b ) + v[1] * a + v[2] * b );
                }
            }
            // The check goes one way only. A triangle that meets the cube between samples has no
            // sample inside, so its intersects result is not checked.
            if( sampled_inside )
            {
                met++;
                EXPECT_TRUE( cube.intersects( triangle ) ) << t;
            }
        }
        // Requires enough triangles with a sample inside that the check above is not vacuous.
        EXPECT_GT( met, 50 );
    }
} // namespace
