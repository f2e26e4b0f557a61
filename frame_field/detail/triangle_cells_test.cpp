/*
 * Tests edge_frame, align_surface_triangle and find_surface_cell, first on small hand-built
 * surfaces and then on a randomised planar patch. Surface pairs a triangulated surface, built from
 * points and vertex triples, with its parameterization attributes; each test overwrites the stored
 * corners before calling. The alignment cases fix triangle 0's chart and check the neighbour's
 * rewritten corners across vertex orders, rigid moves and mirrored charts. The search cases check
 * which triangle each corner is given to, the 3D points, how many triangles were visited, and the
 * corners left behind.
 */
#include "frame_field/detail/triangle_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <absl/types/optional.h>
#include <gtest/gtest.h>

#include "frame_field/detail/grid_candidates.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/testing/surface_fixtures.h"

namespace
{
    using namespace ostrel;
    using detail::align_surface_triangle;
    using detail::edge_frame;
    using detail::find_surface_cell;
    using Corners = detail::ParameterizationAttributes< 2 >::Corners;

    Point2D p2( double x, double y )
    {
        return Point2D{ { x, y } };
    }

    Point3D p3( double x, double y, double z = 0. )
    {
        return Point3D{ { x, y, z } };
    }

    struct Surface
    {
        // mesh is declared before attributes, so it is initialised first and attributes can be
        // created from *mesh; that member order must stay.
        Surface( const std::vector< Point3D >& points,
            const std::vector< std::array< index_t, 3 > >& triangles )
            : mesh{ ostrel::fixtures::create_triangulated_surface( points, triangles ) },
              attributes{ detail::create_surface_parameterization_attributes( *mesh ) }
        {
        }

        const Corners& corners( index_t triangle ) const
        {
            return attributes.corners->value( triangle );
        }

        std::unique_ptr< TriangulatedSurface3D > mesh;
        detail::ParameterizationAttributes< 2 > attributes;
    };

    // Compares each of the three corners within 1e-12. It uses EXPECT rather than ASSERT, so every
    // bad corner of a case is reported with its name.
    void expect_corners( const Corners& actual, const Corners& expected, const std::string& name )
    {
        for( std::size_t k = 0; k < 3; k++ )
        {
            EXPECT_TRUE( actual[k].inexact_equal( expected[k], 1e-12 ) )
                << name << ": corner " << k << " is " << actual[k].string() << " instead of "
                << expected[k].string();
        }
    }

    TEST( EdgeFrame, AlongTheEdgeThenTurnedCounterClockwise )
    {
        const Corners corners{ { p2( 1., 1. ), p2( 1., 3. ), p2( 0., 0. ) } };
        // Corners 0 and 1 run from (1,1) to (1,3), so direction 0 is (0,1) and its
        // counter-clockwise quarter turn is (-1,0). Corner 2 plays no part.
        const auto frame = edge_frame( corners, 0, 1 );
        EXPECT_EQ( frame.direction( 0 ), ( Vector2D{ { 0., 1. } } ) );
        EXPECT_EQ( frame.direction( 1 ), ( Vector2D{ { -1., 0. } } ) );
        // Corners 0 and 1 coincide, so the edge has no length to normalise.
        const Corners flat{ { p2( 1., 1. ), p2( 1., 1. ), p2( 0., 0. ) } };
        try
        {
            edge_frame( flat, 0, 1 );
            // Reached only when edge_frame returns instead of throwing.
            FAIL() << "no exception";
        }
        catch( const LumivarException& exception )
        {
            EXPECT_STREQ( exception.what(),
                "[Point::operator/] Cannot divide Point by something close to zero" );
        }
    }

    // One neighbour layout. It holds triangle 1's vertex triple, whose order sets which local
    // corners hold vertices 0 and 1. It also holds the chart stored before alignment and the chart
    // expected after it.
    struct AlignmentCase
    {
        std::string name;
        std::array< index_t, 3 > neighbour;
        Corners stored;
        Corners expected;
    };

    // The current triangle (0, 1, 2) stores (0, 0), (1, 0), (0, 1) and shares its edge 0
    // (vertices 0 and 1) with the neighbour, whose third vertex is 3.
    TEST( AlignSurfaceTriangle, SharedVerticesTakeTheTriangleValues )
    {
        // In the worked example, the neighbour's edge runs from (5,0) to (5,1), so its frame is
        // (0,1),(-1,0). Its third vertex (6,0.5) therefore has along 0.5 and across -1. The
        // triangle's frame is (1,0),(0,1), which gives (0.5,-1). The turned and shifted chart
        // yields the same numbers, so the result depends only on the shape.
        const std::vector< AlignmentCase > cases{
            { "worked example", { { 1, 0, 3 } }, { { p2( 5., 1. ), p2( 5., 0. ), p2( 6., 0.5 ) } },
                { { p2( 1., 0. ), p2( 0., 0. ), p2( 0.5, -1. ) } } },
            { "quarter turn and shift", { { 1, 0, 3 } },
                { { p2( 3., 5. ), p2( 3., 4. ), p2( 4., 4.5 ) } },
                { { p2( 1., 0. ), p2( 0., 0. ), p2( 0.5, -1. ) } } },
            // The pairing follows the vertices, not the assumed orientation.
            { "neighbour of the other orientation", { { 0, 1, 3 } },
                { { p2( 5., 0. ), p2( 5., 1. ), p2( 6., 0.5 ) } },
                { { p2( 0., 0. ), p2( 1., 0. ), p2( 0.5, -1. ) } } },
            { "other orientation, third vertex first", { { 3, 0, 1 } },
                { { p2( 6., 0.5 ), p2( 5., 0. ), p2( 5., 1. ) } },
                { { p2( 0.5, -1. ), p2( 0., 0. ), p2( 1., 0. ) } } },
            // A mirrored chart is reflected back across the shared edge.
            { "mirrored chart", { { 1, 0, 3 } },
                { { p2( -5., 1. ), p2( -5., 0. ), p2( -6., 0.5 ) } },
                { { p2( 1., 0. ), p2( 0., 0. ), p2( 0.5, -1. ) } } },
            { "mirrored chart, other orientation", { { 0, 1, 3 } },
                { { p2( 0., 5. ), p2( 1., 5. ), p2( 0.5, 6. ) } },
                { { p2( 0., 0. ), p2( 1., 0. ), p2( 0.5, -1. ) } } },
        };
        const Corners current{ { p2( 0., 0. ), p2( 1., 0. ), p2( 0., 1. ) } };
        for( const auto& test : cases )
        {
            // Triangle 0's chart equals its points in space, so each expected neighbour chart is
            // just the neighbour's x and y in space; vertex 3 sits at (0.5,-1).
            Surface surface{ { p3( 0., 0. ), p3( 1., 0. ), p3( 0., 1. ), p3( 0.5, -1. ) },
                { { { 0, 1, 2 } }, test.neighbour } };
            surface.attributes.corners->set_value( 0, current );
            surface.attributes.corners->set_value( 1, test.stored );
            // Edge 0 of triangle 0 joins its vertices 0 and 1, which every case's neighbour also
            // holds.
            const PolygonEdge edge{ 0, 0 };
            const auto adjacent = surface.mesh->polygon_adjacent_edge( edge );
            ASSERT_TRUE( adjacent ) << test.name;
            align_surface_triangle(
                *surface.mesh, *surface.attributes.corners, edge, adjacent.value() );
            expect_corners( surface.corners( 1 ), test.expected, test.name );
            // The call leaves the current triangle's corners untouched.
            EXPECT_EQ( surface.corners( 0 ), current ) << test.name;
        }
    }

    TEST( AlignSurfaceTriangle, NeighbourWithoutTheSharedVerticesThrows )
    {
        // The two triangles share no vertex, and the edges are passed by hand rather than taken
        // from adjacency. Looking up vertex 0 in triangle 1 therefore finds nothing, and value()
        // throws.
        Surface surface{ { p3( 0., 0. ), p3( 1., 0. ), p3( 0., 1. ), p3( 2., 2. ), p3( 3., 2. ),
                             p3( 2., 3. ) },
            { { { 0, 1, 2 } }, { { 3, 4, 5 } } } };
        EXPECT_THROW( align_surface_triangle(
                          *surface.mesh, *surface.attributes.corners, { 0, 0 }, { 1, 0 } ),
            absl::bad_optional_access );
    }

    // Triangle 0 (0, 0), (2, 0), (0, 2) in its own chart, triangle 1 across its edge 1 with
    // a chart turned by a quarter turn and shifted.
    Surface turned_pair()
    {
        // Triangle 1 is vertices 1, 3, 2, sharing vertices 1 and 2 (edge 1 of triangle 0). For
        // example, vertex 1 at (2,0) maps to (0,2)+(10,3) = (10,5).
        Surface surface{ { p3( 0., 0. ), p3( 2., 0. ), p3( 0., 2. ), p3( 2., 2. ) },
            { { { 0, 1, 2 } }, { { 1, 3, 2 } } } };
        surface.attributes.corners->set_value(
            0, { { p2( 0., 0. ), p2( 2., 0. ), p2( 0., 2. ) } } );
        // (x, y) -> (-y, x) + (10, 3)
        surface.attributes.corners->set_value(
            1, { { p2( 10., 5. ), p2( 8., 5. ), p2( 8., 3. ) } } );
        return surface;
    }

    TEST( FindSurfaceCell, SquareCrossingIntoATurnedNeighbour )
    {
        // The square [1,2]x[0,1] has corners (1,0),(2,0),(2,1),(1,1). (2,1) has x+y = 3, beyond
        // triangle 0's edge x+y = 2, so only triangle 1 holds it. (1,1) lies on the shared edge
        // and goes to triangle 0, which is reached first.
        auto surface = turned_pair();
        const auto cell = find_surface_cell( *surface.mesh, surface.attributes, p2( 1.5, 0.5 ), 0 );
        ASSERT_TRUE( cell );
        EXPECT_EQ( cell->elements, ( std::array< index_t, 4 >{ { 0, 0, 1, 0 } } ) );
        const std::array< Point3D, 4 > expected{ { p3( 1., 0. ), p3( 2., 0. ), p3( 2., 1. ),
            p3( 1., 1. ) } };
        for( std::size_t k = 0; k < 4; k++ )
        {
            EXPECT_TRUE( cell->points[k].inexact_equal( expected[k], 1e-12 ) ) << k;
        }
        // Triangle 1 now stores the x and y of its space points: it has been unfolded into
        // triangle 0's chart, which here equals space.
        expect_corners(
            surface.corners( 1 ), { { p2( 2., 0. ), p2( 2., 2. ), p2( 0., 2. ) } }, "neighbour" );
        EXPECT_EQ( cell->visited.size(), 2u );

        // The same square from the other seed, now in the same chart: both searches succeed.
        const auto again =
            find_surface_cell( *surface.mesh, surface.attributes, p2( 1.5, 0.5 ), 1 );
        ASSERT_TRUE( again );
        // From seed 1, the shared vertex (2,0) and the shared-edge point (1,1) go to triangle 1,
        // reached first; only (1,0) needs triangle 0.
        EXPECT_EQ( again->elements, ( std::array< index_t, 4 >{ { 0, 1, 1, 1 } } ) );
        for( std::size_t k = 0; k < 4; k++ )
        {
            EXPECT_TRUE( again->points[k].inexact_equal( expected[k], 1e-12 ) ) << k;
        }
    }

    TEST( FindSurfaceCell, SingularTriangleReachedRejectsTheSquare )
    {
        auto surface = turned_pair();
        // The square [0, 1]^2 has its corners in triangle 0 and touches edge 1 at (1, 1).
        const auto cell = find_surface_cell( *surface.mesh, surface.attributes, p2( 0.5, 0.5 ), 0 );
        ASSERT_TRUE( cell );
        EXPECT_EQ( cell->elements, ( std::array< index_t, 4 >{ { 0, 0, 0, 0 } } ) );
        // Touching the shared edge is enough for triangle 1 to be visited, though it holds no
        // corner.
        EXPECT_EQ( cell->visited.size(), 2u );
        // Marking that visited triangle singular rejects the square, even though none of its
        // corners needs triangle 1.
        surface.attributes.singularities->set_value( 1, true );
        EXPECT_FALSE( find_surface_cell( *surface.mesh, surface.attributes, p2( 0.5, 0.5 ), 0 ) );
    }

    TEST( FindSurfaceCell, BorderAloneDoesNotRejectAMissingCornerDoes )
    {
        Surface surface{ { p3( 0., 0. ), p3( 2., 0. ), p3( 0., 2. ) }, { { { 0, 1, 2 } } } };
        surface.attributes.corners->set_value(
            0, { { p2( 0., 0. ), p2( 2., 0. ), p2( 0., 2. ) } } );
        // The square [0,1]^2 lies along two border edges that have no neighbour, and the search
        // still succeeds.
        EXPECT_TRUE( find_surface_cell( *surface.mesh, surface.attributes, p2( 0.5, 0.5 ), 0 ) );
        // (2, 1) lies 0.707 from the triangle.
        EXPECT_FALSE( find_surface_cell( *surface.mesh, surface.attributes, p2( 1.5, 0.5 ), 0 ) );
    }

    TEST( FindSurfaceCell, SquareInsideTheSeedVisitsNothingElse )
    {
        // The square [1,2]x[2,3] has x+y of at most 5, inside triangle 0's edge x+y = 7. So no
        // edge segment meets it, and triangle 1 with its unrelated chart is neither reached nor
        // rewritten.
        Surface surface{ { p3( 0., 0. ), p3( 7., 0. ), p3( 0., 7. ), p3( 7., 7. ) },
            { { { 0, 1, 2 } }, { { 1, 3, 2 } } } };
        surface.attributes.corners->set_value(
            0, { { p2( 0., 0. ), p2( 7., 0. ), p2( 0., 7. ) } } );
        const Corners other{ { p2( 40., 1. ), p2( 33., 3. ), p2( 35., 8. ) } };
        surface.attributes.corners->set_value( 1, other );
        const auto cell = find_surface_cell( *surface.mesh, surface.attributes, p2( 1.5, 2.5 ), 0 );
        ASSERT_TRUE( cell );
        EXPECT_EQ( cell->elements, ( std::array< index_t, 4 >{ { 0, 0, 0, 0 } } ) );
        EXPECT_EQ( cell->visited.size(), 1u );
        EXPECT_EQ( surface.corners( 1 ), other );
        // Corner 3 is (1,3) in the chart, and here the chart equals space.
        EXPECT_TRUE( cell->points[3].inexact_equal( p3( 1., 3. ), 1e-12 ) );
    }

    TEST( FindSurfaceCell, SharedEdgeWithoutParameterLengthThrows )
    {
        auto surface = turned_pair();
        // Local corners 0 and 2 of triangle 1 hold the shared vertices 1 and 2 and coincide. The
        // square crosses the shared edge, so alignment builds the neighbour's edge frame and
        // divides by zero.
        surface.attributes.corners->set_value(
            1, { { p2( 3., 3. ), p2( 4., 4. ), p2( 3., 3. ) } } );
        EXPECT_THROW( find_surface_cell( *surface.mesh, surface.attributes, p2( 1.5, 0.5 ), 0 ),
            LumivarException );
    }

    // 2D affine map taking the three parameter corners to the three planar points.
    Point2D chart_to_plane(
        const Point2D& point, const Corners& corners, const std::array< Point2D, 3 >& plane )
    {
        // Solves r = a*e1 + b*e2 by Cramer's rule and applies the same a and b to the planar
        // triangle. For example, corners (0,0),(1,0),(0,1) and point (0.25,0.5) give a = 0.25 and
        // b = 0.5. A degenerate chart makes det zero.
        const Vector2D e1{ corners[0], corners[1] };
        const Vector2D e2{ corners[0], corners[2] };
        const Vector2D r{ corners[0], point };
        const auto det = e1.value( 0 ) * e2.value( 1 ) - e1.value( 1 ) * e2.value( 0 );
        const auto a = ( r.value( 0 ) * e2.value( 1 ) - r.value( 1 ) * e2.value( 0 ) ) / det;
        const auto b = ( e1.value( 0 ) * r.value( 1 ) - e1.value( 1 ) * r.value( 0 ) ) / det;
        return plane[0] + ( plane[1] - plane[0] ) * a + ( plane[2] - plane[0] ) * b;
    }

    // A planar patch of n x n unit cells, interior vertices jittered, some triangles
    // listed in the other orientation, moved into space by a rigid motion. Each triangle
    // stores its own chart: its planar points through a signed permutation of the axes
    // (half of them mirrors) and a whole shift. Searching every candidate of every triangle,
    // as the extraction does, gives the n^2 unit squares, each corner where the seed's chart
    // puts it.
    TEST( FindSurfaceCell, EveryCandidateOfAPatchWithItsOwnCharts )
    {
        // With n = 4 there are 25 vertices and 32 triangles, so every index in reversed names a
        // triangle.
        constexpr index_t n = 4;
        const std::set< index_t > reversed{ 3, 10, 17, 22, 31 };
        const auto motion = ostrel::fixtures::RigidTransform::rotation_about_axis(
            Vector3D{ { 1., 2., 3. } }, 0.7, Vector3D{ { 5., -1., 2. } } );
        // The fixed seed makes the jitter, charts and shifts the same on every run.
        std::mt19937 random{ 11 };
        std::uniform_real_distribution< double > jitter{ -0.2, 0.2 };

        std::vector< Point2D > plane;
        std::vector< Point3D > space;
        for( index_t j = 0; j <= n; j++ )
        {
            for( index_t i = 0; i <= n; i++ )
            {
                // Border vertices stay on integers, so the patch covers exactly [0,n]^2 and its
                // n^2 unit squares.
                const bool interior = i > 0 && i < n && j > 0 && j < n;
                const auto x = i + ( interior ? jitter( random ) : 0. );
                const auto y = j + ( interior ? jitter( random ) : 0. );
                plane.push_back( p2( x, y ) );
                space.push_back( motion.apply( p3( x, y ) ) );
            }
        }
        std::vector< std::array< index_t, 3 > > triangles;
        for( index_t j = 0; j < n; j++ )
        {
            for( index_t i = 0; i < n; i++ )
            {
                // Grid vertices are numbered row by row, so v(2,1) = 1*5+2 = 7.
                const auto v = [&]( index_t a, index_t b ) {
                    return b * ( n + 1 ) + a;
                };
                triangles.push_back( { { v( i, j ), v( i + 1, j ), v( i + 1, j + 1 ) } } );
                triangles.push_back( { { v( i, j ), v( i + 1, j + 1 ), v( i, j + 1 ) } } );
            }
        }
        for( const auto t : reversed )
        {
            // Swapping the last two vertices reverses the triangle's orientation.
            std::swap( triangles[t][1], triangles[t][2] );
        }
        Surface surface{ space, triangles };
        std::uniform_int_distribution< int > shift{ -3, 3 };
        for( index_t t = 0; t < triangles.size(); t++ )
        {
            // Each chart is a signed permutation of the axes plus an integer shift, so it maps the
            // integer grid onto itself. It mirrors when the swap and the two signs multiply to -1.
            const bool swap_axes = random() % 2 == 0;
            const double sx = random() % 2 == 0 ? 1. : -1.;
            const double sy = random() % 2 == 0 ? 1. : -1.;
            const Point2D offset{ { static_cast< double >( shift( random ) ),
                static_cast< double >( shift( random ) ) } };
            Corners chart;
            for( local_index_t k = 0; k < 3; k++ )
            {
                const auto& p = plane[triangles[t][k]];
                const auto x = swap_axes ? p.value( 1 ) : p.value( 0 );
                const auto y = swap_axes ? p.value( 0 ) : p.value( 1 );
                chart[k] = p2( sx * x, sy * y ) + offset;
            }
            surface.attributes.corners->set_value( t, chart );
        }

        std::set< std::pair< long, long > > squares;
        for( index_t t = 0; t < triangles.size(); t++ )
        {
            // Copied, because the searches below rewrite stored corners; this chart is what
            // chart_to_plane maps to the plane.
            const auto seed = surface.corners( t );
            const std::array< Point2D, 3 > seed_plane{ { plane[triangles[t][0]],
                plane[triangles[t][1]], plane[triangles[t][2]] } };
            for( const auto& centre : detail::cell_centre_candidates( seed ) )
            {
                const auto cell = find_surface_cell( *surface.mesh, surface.attributes, centre, t );
                ASSERT_TRUE( cell ) << "triangle " << t << ", centre " << centre.string();
                Point2D lowest{ { 1e9, 1e9 } };
                for( std::size_t k = 0; k < 4; k++ )
                {
                    // Takes the cell corner from the seed's chart back to the plane, where it must
                    // land on an integer point.
                    const auto expected = chart_to_plane( cell->corners[k], seed, seed_plane );
                    EXPECT_NEAR( expected.value( 0 ), std::round( expected.value( 0 ) ), 1e-9 );
                    EXPECT_NEAR( expected.value( 1 ), std::round( expected.value( 1 ) ), 1e-9 );
                    EXPECT_TRUE( cell->points[k].inexact_equal(
                        motion.apply( p3( expected.value( 0 ), expected.value( 1 ) ) ), 1e-9 ) )
                        << "triangle " << t << ", corner " << k;
                    // The corner lies in the triangle it was given to.
                    const auto element = surface.mesh->triangle( cell->elements[k] );
                    // The first element of point_triangle_distance's result is the distance.
                    EXPECT_LE( std::get< 0 >( point_triangle_distance( cell->points[k], element ) ),
                        1e-9 );
                    // The lowest x and y over the four corners name the square by its lower-left
                    // corner.
                    lowest = p2( std::min( lowest.value( 0 ), expected.value( 0 ) ),
                        std::min( lowest.value( 1 ), expected.value( 1 ) ) );
                }
                squares.emplace(
                    std::lround( lowest.value( 0 ) ), std::lround( lowest.value( 1 ) ) );
            }
        }
        // All n^2 = 16 lower-left corners from (0,0) to (3,3). Equality also excludes any square
        // outside the patch.
        std::set< std::pair< long, long > > expected;
        for( long i = 0; i < static_cast< long >( n ); i++ )
        {
            for( long j = 0; j < static_cast< long >( n ); j++ )
            {
                expected.emplace( i, j );
            }
        }
        EXPECT_EQ( squares, expected );
    }
} // namespace
