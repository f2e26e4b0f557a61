/*
 * Checks GridCell construction and completeness, integer_bounding_box, and
 * parameter_point_to_space. Cells built around half-integer centres are compared with explicit
 * corner layouts, boxes and their fresh empty state. Box cases cover fractional, negative, integer
 * and undefined corners. The space map is checked at corners, outside and inside the element, and
 * on degenerate parameter elements, against three fixed space elements.
 */
#include "frame_field/detail/grid_cell.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
    using ostrel::BoundingBox1D;
    using ostrel::NO_ID;
    using ostrel::Point1D;
    using ostrel::Point2D;
    using ostrel::Point3D;
    using ostrel::Segment3D;
    using ostrel::Tetrahedron;
    using ostrel::Triangle3D;
    using ostrel::detail::GridCell;
    using ostrel::detail::GridCell1D;
    using ostrel::detail::GridCell2D;
    using ostrel::detail::GridCell3D;
    using ostrel::detail::integer_bounding_box;
    using ostrel::detail::parameter_point_to_space;

    constexpr double NaN = std::numeric_limits< double >::quiet_NaN();
    constexpr double INF = std::numeric_limits< double >::infinity();

    // A newly built cell has no corner assigned an element, every space point at zero, nothing
    // visited, and so is not complete.
    template < ostrel::index_t D >
    void expect_fresh( const GridCell< D >& cell )
    {
        for( const auto element : cell.elements )
        {
            EXPECT_EQ( element, NO_ID );
        }
        for( const auto& point : cell.points )
        {
            EXPECT_EQ( point, Point3D{} );
        }
        EXPECT_TRUE( cell.visited.empty() );
        EXPECT_FALSE( cell.is_complete() );
    }

    // Compares within 1e-12 by default, since barycentric weights carry rounding; failures print
    // both points.
    void expect_near( const Point3D& actual, const Point3D& expected, double tolerance = 1e-12 )
    {
        EXPECT_TRUE( actual.inexact_equal( expected, tolerance ) )
            << actual.string() << " instead of " << expected.string();
    }

    TEST( GridCell, SegmentCornersAndBox )
    {
        // Centre 2.5 gives corners 2.5 - 0.5 = 2 and 2.5 + 0.5 = 3, which are also the box bounds.
        const GridCell1D cell{ Point1D{ { 2.5 } } };
        EXPECT_EQ( cell.corners[0], Point1D{ { 2. } } );
        EXPECT_EQ( cell.corners[1], Point1D{ { 3. } } );
        EXPECT_EQ( cell.box.min(), Point1D{ { 2. } } );
        EXPECT_EQ( cell.box.max(), Point1D{ { 3. } } );
        expect_fresh( cell );
    }

    TEST( GridCell, SquareCornersTurnCounterClockwise )
    {
        // Corner 0 is the lowest and corner 2 the highest, so the box spans corner 0 to corner 2.
        const GridCell2D cell{ Point2D{ { 0.5, -1.5 } } };
        const std::array< Point2D, 4 > expected{ { Point2D{ { 0., -2. } }, Point2D{ { 1., -2. } },
            Point2D{ { 1., -1. } }, Point2D{ { 0., -1. } } } };
        EXPECT_EQ( cell.corners, expected );
        EXPECT_EQ( cell.box.min(), expected[0] );
        EXPECT_EQ( cell.box.max(), expected[2] );
        expect_fresh( cell );
    }

    TEST( GridCell, CubeListsLowerFaceThenUpperFace )
    {
        // The lower face z = -1 comes first, then the upper face z = 0, each in the square's
        // order; corner 6 is the highest.
        const GridCell3D cell{ Point3D{ { 1.5, 0.5, -0.5 } } };
        const std::array< Point3D, 8 > expected{ { Point3D{ { 1., 0., -1. } },
            Point3D{ { 2., 0., -1. } }, Point3D{ { 2., 1., -1. } }, Point3D{ { 1., 1., -1. } },
            Point3D{ { 1., 0., 0. } }, Point3D{ { 2., 0., 0. } }, Point3D{ { 2., 1., 0. } },
            Point3D{ { 1., 1., 0. } } } };
        EXPECT_EQ( cell.corners, expected );
        EXPECT_EQ( cell.box.min(), expected[0] );
        EXPECT_EQ( cell.box.max(), expected[6] );
        expect_fresh( cell );
    }

    TEST( GridCell, CompleteOnceEveryCornerHasItsElement )
    {
        GridCell2D cell{ Point2D{ { 0.5, 0.5 } } };
        // Corners may share an element, as corners 0 and 1 share 4; only NO_ID counts as missing.
        cell.elements = { { 4, 4, 7, NO_ID } };
        EXPECT_FALSE( cell.is_complete() );
        // Zero is a valid element id, so the cell becomes complete.
        cell.elements[3] = 0;
        EXPECT_TRUE( cell.is_complete() );
    }

    // One table row: a label, the two corners, and the expected box bounds on axis 0.
    struct LineBoxCase
    {
        std::string name;
        std::array< Point1D, 2 > corners;
        double min;
        double max;
    };

    TEST( IntegerBoundingBox, SpansLeastFloorToGreatestCeiling )
    {
        // Corners 0.2 and -1.5 give floors 0 and -2 and ceilings 1 and -1, hence -2 to 1. Corners
        // 3 and 4.2 give 3 to 5. With a NaN corner only 4.2 counts, giving 4 to 5.
        const std::vector< LineBoxCase > cases{
            { "inside one unit", { { Point1D{ { 0.3 } }, Point1D{ { 0.8 } } } }, 0., 1. },
            { "integer corners", { { Point1D{ { 2. } }, Point1D{ { 2. } } } }, 2., 2. },
            { "decreasing, negative", { { Point1D{ { 0.2 } }, Point1D{ { -1.5 } } } }, -2., 1. },
            { "one integer corner", { { Point1D{ { 3. } }, Point1D{ { 4.2 } } } }, 3., 5. },
            { "a corner not a number adds nothing", { { Point1D{ { NaN } }, Point1D{ { 4.2 } } } },
                4., 5. },
        };
        for( const auto& test : cases )
        {
            const auto box = integer_bounding_box( test.corners );
            EXPECT_EQ( box.min().value( 0 ), test.min ) << test.name;
            EXPECT_EQ( box.max().value( 0 ), test.max ) << test.name;
        }
    }

    TEST( IntegerBoundingBox, WorksPerAxisInTwoAndThreeDimensions )
    {
        // Axis 0 runs from floor(0.5) = 0 to ceiling 2, and axis 1 from floor(-0.5) = -1 to
        // ceiling 3.
        const std::array< Point2D, 3 > triangle{ { Point2D{ { 0.5, -0.5 } },
            Point2D{ { 2., 0.25 } }, Point2D{ { 1.1, 3. } } } };
        const auto box2 = integer_bounding_box( triangle );
        EXPECT_EQ( box2.min(), ( Point2D{ { 0., -1. } } ) );
        EXPECT_EQ( box2.max(), ( Point2D{ { 2., 3. } } ) );

        const std::array< Point3D, 4 > tetrahedron{ { Point3D{ { 0., 0., 0. } },
            Point3D{ { 1., 0., 0. } }, Point3D{ { 0., 1., 0. } }, Point3D{ { 0., 0., 1. } } } };
        // Integer corners add themselves, so the box equals the unit cube.
        const auto box3 = integer_bounding_box( tetrahedron );
        EXPECT_EQ( box3.min(), ( Point3D{ { 0., 0., 0. } } ) );
        EXPECT_EQ( box3.max(), ( Point3D{ { 1., 1., 1. } } ) );
    }

    TEST( IntegerBoundingBox, StaysEmptyWithoutAFiniteCorner )
    {
        // Neither corner is finite, so nothing is added and the box stays inverted, with min above
        // max, and contains no point.
        const std::array< Point1D, 2 > corners{ { Point1D{ { INF } }, Point1D{ { NaN } } } };
        const auto box = integer_bounding_box( corners );
        EXPECT_GT( box.min().value( 0 ), box.max().value( 0 ) );
        EXPECT_FALSE( box.contains( Point1D{ { 0. } } ) );
    }

    // Fixed space elements: a segment of length 2 along x, a right triangle in plane z = 1 with
    // legs 2 and 4, and a tetrahedron with legs 2 from (1, 1, 1).
    const Segment3D space_segment{ Point3D{ { 1., 2., 3. } }, Point3D{ { 3., 2., 3. } } };
    const Triangle3D space_triangle{ Point3D{ { 0., 0., 1. } }, Point3D{ { 2., 0., 1. } },
        Point3D{ { 0., 4., 1. } } };
    const Tetrahedron space_tetrahedron{ Point3D{ { 1., 1., 1. } }, Point3D{ { 3., 1., 1. } },
        Point3D{ { 1., 3., 1. } }, Point3D{ { 1., 1., 3. } } };

    TEST( ParameterPointToSpace, CornerGoesToItsVertex )
    {
        // A reversed, shifted parameter edge still sends corner k to vertex k, since the weights
        // are indexed by corner.
        const std::array< Point1D, 2 > edge{ { Point1D{ { 5. } }, Point1D{ { 4. } } } };
        for( std::size_t k = 0; k < 2; k++ )
        {
            expect_near( parameter_point_to_space( edge[k], edge, space_segment ),
                space_segment.vertices()[k] );
        }
        const std::array< Point2D, 3 > triangle{ { Point2D{ { 1., 1. } }, Point2D{ { 0., 1. } },
            Point2D{ { 1., 3. } } } };
        for( std::size_t k = 0; k < 3; k++ )
        {
            expect_near( parameter_point_to_space( triangle[k], triangle, space_triangle ),
                space_triangle.vertices()[k] );
        }
        // Corners with mixed orientation and unequal legs still map exactly onto the vertices.
        const std::array< Point3D, 4 > tetrahedron{ { Point3D{ { 0., 0., 0. } },
            Point3D{ { 0., 1., 0. } }, Point3D{ { -1., 0., 0. } }, Point3D{ { 0., 0., 2. } } } };
        for( std::size_t k = 0; k < 4; k++ )
        {
            expect_near( parameter_point_to_space( tetrahedron[k], tetrahedron, space_tetrahedron ),
                space_tetrahedron.vertices()[k] );
        }
    }

    TEST( ParameterPointToSpace, PointsOutsideAreNotClamped )
    {
        // Parameter 1.005 has weights -0.005 and 1.005; on x coordinates 1 and 3 that gives -0.005
        // + 3.015 = 3.01.
        const std::array< Point1D, 2 > edge{ { Point1D{ { 0. } }, Point1D{ { 1. } } } };
        // The space segment has length 2: 0.005 of it beyond vertex 1.
        expect_near( parameter_point_to_space( Point1D{ { 1.005 } }, edge, space_segment ),
            Point3D{ { 3.01, 2., 3. } } );
        // Point (-0.005, 0.5) has weights 0.505, -0.005 and 0.5. They give x = -0.005 * 2 = -0.01,
        // y = 0.5 * 4 = 2, and z = 1.
        const std::array< Point2D, 3 > triangle{ { Point2D{ { 0., 0. } }, Point2D{ { 1., 0. } },
            Point2D{ { 0., 1. } } } };
        expect_near(
            parameter_point_to_space( Point2D{ { -0.005, 0.5 } }, triangle, space_triangle ),
            Point3D{ { -0.01, 2., 1. } } );
    }

    TEST( ParameterPointToSpace, InteriorPointKeepsItsWeights )
    {
        // Each weight is 0.25, so every coordinate is 0.25 * (1 + 3 + 1 + 1) = 1.5.
        const std::array< Point3D, 4 > tetrahedron{ { Point3D{ { 0., 0., 0. } },
            Point3D{ { 1., 0., 0. } }, Point3D{ { 0., 1., 0. } }, Point3D{ { 0., 0., 1. } } } };
        expect_near( parameter_point_to_space(
                         Point3D{ { 0.25, 0.25, 0.25 } }, tetrahedron, space_tetrahedron ),
            Point3D{ { 1.5, 1.5, 1.5 } } );
    }

    TEST( ParameterPointToSpace, DegenerateParameterElementGivesTheBarycenter )
    {
        // A zero-length edge has no barycentric coordinates, so the result is the segment midpoint
        // (2, 2, 3).
        const std::array< Point1D, 2 > flat_edge{ { Point1D{ { 3. } }, Point1D{ { 3. } } } };
        EXPECT_EQ( parameter_point_to_space( Point1D{ { 7. } }, flat_edge, space_segment ),
            space_segment.barycenter() );
        // A NaN corner takes the same fallback as a degenerate edge.
        const std::array< Point1D, 2 > undefined_edge{ { Point1D{ { NaN } }, Point1D{ { 3. } } } };
        EXPECT_EQ( parameter_point_to_space( Point1D{ { 3. } }, undefined_edge, space_segment ),
            space_segment.barycenter() );

        // Collinear corners span no area, so the barycentric computation throws.
        const std::array< Point2D, 3 > collinear{ { Point2D{ { 0., 0. } }, Point2D{ { 1., 1. } },
            Point2D{ { 2., 2. } } } };
        EXPECT_EQ( parameter_point_to_space( Point2D{ { 0., 0. } }, collinear, space_triangle ),
            space_triangle.barycenter() );

        // Four coplanar corners span no volume and fall back the same way.
        const std::array< Point3D, 4 > coplanar{ { Point3D{ { 0., 0., 0. } },
            Point3D{ { 1., 0., 0. } }, Point3D{ { 0., 1., 0. } }, Point3D{ { 1., 1., 0. } } } };
        EXPECT_EQ(
            parameter_point_to_space( Point3D{ { 0., 0., 0. } }, coplanar, space_tetrahedron ),
            space_tetrahedron.barycenter() );
    }
} // namespace
