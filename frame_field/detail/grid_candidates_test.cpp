/*
 * Checks the candidate enumerators on edges, triangles and tetrahedra. It covers which cell
 * centres or integer points survive the tolerance test, the enumeration order, and the empty
 * result for corners that are not finite or boxes too large to enumerate. Edge cases run as a
 * table of named rows, compared after flattening each point to its one coordinate.
 */
#include "frame_field/detail/grid_candidates.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/geometry/distance.h"

namespace
{
    using ostrel::Point1D;
    using ostrel::Point2D;
    using ostrel::Point3D;
    using ostrel::detail::cell_centre_candidates;
    using ostrel::detail::integer_point_candidates;

    // Quiet NaN and infinity build the corners that must yield no candidates.
    constexpr double NaN = std::numeric_limits< double >::quiet_NaN();
    constexpr double INF = std::numeric_limits< double >::infinity();

    // Builds a parameter edge with its corners in the given order, so decreasing edges can be
    // tested.
    std::array< Point1D, 2 > edge( double a, double b )
    {
        return { { Point1D{ { a } }, Point1D{ { b } } } };
    }

    // Flattens 1D points to their coordinates so results compare with EXPECT_EQ and print readably
    // on failure.
    std::vector< double > values( const std::vector< Point1D >& points )
    {
        std::vector< double > result;
        for( const auto& point : points )
        {
            result.push_back( point.value( 0 ) );
        }
        return result;
    }

    // One table row: a label printed on failure, the corners, and the expected centres in
    // enumeration order.
    struct LineCase
    {
        std::string name;
        std::array< Point1D, 2 > corners;
        std::vector< double > centres;
    };

    TEST( CellCentreCandidates, OnLineEdges )
    {
        // With 0.509 the centre 0.5 lies 0.009 outside the edge, inside the 0.01 tolerance, while
        // 0.5101 puts it 0.0101 away. The edge from 0 to 1e12 exceeds 2^24 units, and 1e17 exceeds
        // the 2^51 coordinate bound.
        const std::vector< LineCase > cases{
            { "inside one unit", edge( 0.3, 0.8 ), { 0.5 } },
            { "integer corners, empty box", edge( 2., 2. ), {} },
            { "box of two units", edge( 0.2, 1.8 ), { 0.5, 1.5 } },
            { "decreasing edge, ascending centres", edge( 2., -0.5 ), { -0.5, 0.5, 1.5 } },
            { "centre 0.009 away", edge( 0.509, 0.9 ), { 0.5 } },
            { "centre 0.0101 away", edge( 0.5101, 0.9 ), {} },
            { "corner not a number", edge( NaN, 0.8 ), {} },
            { "infinite corner", edge( 0.3, INF ), {} },
            { "negative infinite corner", edge( -INF, 0.3 ), {} },
            { "box too large to enumerate", edge( 0., 1e12 ), {} },
            { "bounds beyond the loop counters", edge( 1e17, 1e17 + 64. ), {} },
            { "huge coordinates", edge( -1e300, 1e300 ), {} },
        };
        // The name is streamed so a failing row identifies itself.
        for( const auto& test : cases )
        {
            EXPECT_EQ( values( cell_centre_candidates( test.corners ) ), test.centres )
                << test.name;
        }
    }

    TEST( CellCentreCandidates, LargeBoxWithinTheLimitIsEnumerated )
    {
        // The box runs from floor(-0.5) = -1 to 1000, so 1001 units, well under 2^24; the first
        // centre -0.5 sits exactly on a corner.
        const auto centres = cell_centre_candidates( edge( -0.5, 1000. ) );
        ASSERT_EQ( centres.size(), 1001u );
        EXPECT_EQ( centres.front().value( 0 ), -0.5 );
        EXPECT_EQ( centres.back().value( 0 ), 999.5 );
    }

    TEST( CellCentreCandidates, InTrianglesAxisZeroOutermost )
    {
        // The box is 0 to 2 on both axes, giving four centres; three lie in the triangle.
        const std::array< Point2D, 3 > triangle{ { Point2D{ { 0., 0. } }, Point2D{ { 2., 0. } },
            Point2D{ { 0., 2. } } } };
        // (1.5, 1.5) lies 0.707 from the triangle.
        const std::vector< Point2D > expected{ Point2D{ { 0.5, 0.5 } }, Point2D{ { 0.5, 1.5 } },
            Point2D{ { 1.5, 0.5 } } };
        EXPECT_EQ( cell_centre_candidates( triangle ), expected );

        const std::array< Point2D, 3 > undefined{ { Point2D{ { 0., 0. } }, Point2D{ { 2., NaN } },
            Point2D{ { 0., 2. } } } };
        EXPECT_TRUE( cell_centre_candidates( undefined ).empty() );

        // A box of 1e5 by 1e5 holds 1e10 centres, beyond 2^24, so nothing is enumerated.
        const std::array< Point2D, 3 > huge{ { Point2D{ { 0., 0. } }, Point2D{ { 1e5, 0. } },
            Point2D{ { 0., 1e5 } } } };
        EXPECT_TRUE( cell_centre_candidates( huge ).empty() );
    }

    TEST( CellCentreCandidates, InTetrahedraInEnumerationOrder )
    {
        // The box is 0 to 4 on each axis, 64 centres. The 10 kept are the nonnegative (i, j, k)
        // with i + j + k <= 2.
        const std::array< Point3D, 4 > tetrahedron{ { Point3D{ { 0., 0., 0. } },
            Point3D{ { 4., 0., 0. } }, Point3D{ { 0., 4., 0. } }, Point3D{ { 0., 0., 4. } } } };
        const auto centres = cell_centre_candidates( tetrahedron );
        // Centres (i, j, k) + 0.5 with i + j + k <= 2; the next ones lie 0.29 away.
        EXPECT_EQ( centres.size(), 10u );
        // Sortedness stands for the ascending, axis-0-outermost enumeration order.
        EXPECT_TRUE( std::is_sorted( centres.begin(), centres.end() ) );
        for( const auto& centre : centres )
        {
            EXPECT_LE( centre.value( 0 ) + centre.value( 1 ) + centre.value( 2 ), 4. );
        }

        const std::array< Point3D, 4 > unit{ { Point3D{ { 0., 0., 0. } }, Point3D{ { 1., 0., 0. } },
            Point3D{ { 0., 1., 0. } }, Point3D{ { 0., 0., 1. } } } };
        // The centre (0.5, 0.5, 0.5) lies 0.289 from the unit tetrahedron.
        EXPECT_TRUE( cell_centre_candidates( unit ).empty() );

        // Each axis spans 1e6 units, so the product check rejects the box.
        const std::array< Point3D, 4 > huge{ { Point3D{ { 0., 0., 0. } },
            Point3D{ { 1e6, 0., 0. } }, Point3D{ { 0., 1e6, 0. } }, Point3D{ { 0., 0., 1e6 } } } };
        EXPECT_TRUE( cell_centre_candidates( huge ).empty() );
        // A copy of the unit tetrahedron with one coordinate made negative infinite.
        auto infinite = unit;
        infinite[2].set_value( 1, -INF );
        EXPECT_TRUE( cell_centre_candidates( infinite ).empty() );
    }

    TEST( IntegerPointCandidates, IncludeTheUpperBound )
    {
        // The box 0 to 1 on each axis holds eight integer points, but only the four vertices are
        // near. They appear with the last axis fastest: (0,0,1) before (0,1,0) before (1,0,0).
        const std::array< Point3D, 4 > unit{ { Point3D{ { 0., 0., 0. } }, Point3D{ { 1., 0., 0. } },
            Point3D{ { 0., 1., 0. } }, Point3D{ { 0., 0., 1. } } } };
        const std::vector< Point3D > expected{ Point3D{ { 0., 0., 0. } }, Point3D{ { 0., 0., 1. } },
            Point3D{ { 0., 1., 0. } }, Point3D{ { 1., 0., 0. } } };
        EXPECT_EQ( integer_point_candidates( unit ), expected );

        // The box is still 0 to 1 on each axis, but the nearest integer point, the origin, lies
        // about 0.35 from corner 0.
        const std::array< Point3D, 4 > inside{ { Point3D{ { 0.2, 0.2, 0.2 } },
            Point3D{ { 0.8, 0.2, 0.2 } }, Point3D{ { 0.2, 0.8, 0.2 } },
            Point3D{ { 0.2, 0.2, 0.8 } } } };
        EXPECT_TRUE( integer_point_candidates( inside ).empty() );

        // A NaN in any single coordinate is enough to empty the result.
        auto undefined = unit;
        undefined[0].set_value( 2, NaN );
        EXPECT_TRUE( integer_point_candidates( undefined ).empty() );
    }
} // namespace
