/*
 * Checks the tetrahedron form of ParameterElement against the library's point-to-tetrahedron
 * distance. Test tetrahedra include inverted, thin, far-off, scaled and degenerate ones. Probe
 * points sit near the tolerance boundary and elsewhere. is_near must match the distance test
 * exactly, and each screen must agree with it whenever it decides. The screens must decide some
 * points for the cases marked as screened and none for the others. A second test feeds points that
 * no screen should accept.
 */
#include "frame_field/detail/parameter_element.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/vector.h"

namespace
{
    using ostrel::Point3D;
    using ostrel::Tetrahedron;
    using ostrel::Vector3D;
    using ostrel::detail::grid_tolerance;
    using ostrel::detail::ParameterElement;
    using Corners = std::array< Point3D, 4 >;

    // Used for a corner and a point that the screens must leave to the distance.
    constexpr double NaN = std::numeric_limits< double >::quiet_NaN();

    Point3D p3( double x, double y, double z )
    {
        return Point3D{ { x, y, z } };
    }

    // Reference answer: the library distance on a freshly built tetrahedron, compared with the
    // tolerance the way is_near is expected to.
    double exact_distance( const Point3D& point, const Corners& corners )
    {
        return std::get< 0 >( ostrel::point_tetrahedron_distance(
            point, Tetrahedron{ corners[0], corners[1], corners[2], corners[3] } ) );
    }

    // Scales each corner about the origin, then shifts. With scale 0.02 and shift (0.2, 0.3, 0.4),
    // the unit corner (1, 0, 0) lands at (0.22, 0.3, 0.4).
    Corners moved( const Corners& corners, const Vector3D& shift, double scale )
    {
        Corners result;
        for( std::size_t k = 0; k < 4; k++ )
        {
            result[k] = Point3D{ Vector3D{ corners[k] } * scale + shift };
        }
        return result;
    }

    // Points where the answer is closest to turning: at the tolerance, give or take a
    // little, from each vertex, beyond each facet plane and beside each edge; then points
    // spread around the tetrahedron, and the grid's integer points and cube corners near
    // it.
    std::vector< Point3D > probes( const Corners& corners, std::uint32_t seed )
    {
        std::vector< Point3D > result;
        // Offsets from the tolerance: the tiny ones straddle the boundary at rounding scale, while
        // 0.5 and 3 put points clearly away from it.
        const std::vector< double > offsets{ -1e-6, -2e-9, -1e-12, 0., 1e-12, 2e-9, 1e-6, 0.5, 3. };
        // Seeded per case so the probes are the same on every run.
        std::mt19937 random{ seed };
        std::uniform_real_distribution< double > unit{ -1., 1. };
        const auto random_direction = [&] {
            const Vector3D direction{ { unit( random ), unit( random ), unit( random ) } };
            return direction / direction.length();
        };
        Vector3D centre;
        for( const auto& corner : corners )
        {
            centre += Vector3D{ corner } * 0.25;
        }
        // Facets are numbered as in the element's constructor: facet f is opposite vertex f and
        // built from the other three in the same order.
        for( std::size_t f = 0; f < 4; f++ )
        {
            const auto& a = corners[( f + 1 ) % 4];
            const auto& b = corners[( f + 2 ) % 4];
            const auto& c = corners[( f + 3 ) % 4];
            auto normal = Vector3D{ a, b }.cross( Vector3D{ a, c } );
            // A degenerate facet has a zero or NaN normal; the negated comparison also rejects
            // NaN.
            if( !( normal.length() > 0. ) )
            {
                continue;
            }
            normal = normal / normal.length();
            // Flips the normal to point away from the opposite vertex, making it outward.
            if( normal.dot( Vector3D{ a, corners[f] } ) > 0 )
            {
                normal = normal * -1.;
            }
            const Point3D on_facet{ ( Vector3D{ a } + Vector3D{ b } + Vector3D{ c } ) / 3. };
            const Point3D on_edge{ ( Vector3D{ a } + Vector3D{ b } ) / 2. };
            for( const auto offset : offsets )
            {
                // Four points per offset: out from the facet centroid along its normal, around the
                // edge midpoint, around vertex f, and past vertex f away from its opposite facet.
                const auto reach = grid_tolerance + offset;
                result.push_back( on_facet + normal * reach );
                result.push_back( on_edge + random_direction() * reach );
                result.push_back( corners[f] + random_direction() * reach );
                result.push_back( corners[f] + normal * -reach );
            }
        }
        // 400 random points in a cube of half-width 2 around the centroid.
        std::uniform_real_distribution< double > spread{ -2., 2. };
        for( int i = 0; i < 400; i++ )
        {
            result.push_back( Point3D{
                centre + Vector3D{ { spread( random ), spread( random ), spread( random ) } } } );
        }
        // A 4 by 4 by 4 block of integer points around the centroid's floor, plus the centre of
        // each unit cube.
        for( int i = -1; i <= 2; i++ )
        {
            for( int j = -1; j <= 2; j++ )
            {
                for( int k = -1; k <= 2; k++ )
                {
                    const auto lattice = p3( std::floor( centre.value( 0 ) ) + i,
                        std::floor( centre.value( 1 ) ) + j, std::floor( centre.value( 2 ) ) + k );
                    result.push_back( lattice );
                    result.push_back( lattice + Vector3D{ { 0.5, 0.5, 0.5 } } );
                }
            }
        }
        return result;
    }

    struct ScreenCase
    {
        std::string name;
        Corners corners;
        // Whether the screens decide anything for it.
        bool screened;
    };

    // The screens decide a point only where the modelling library's distance, computed in
    // doubles, gives the same answer; with them, the test gives the distance's answer for
    // every point.
    TEST( ParameterTetrahedron, ScreensNeverChangeTheAnswer )
    {
        const Corners unit{ { p3( 0, 0, 0 ), p3( 1, 0, 0 ), p3( 0, 1, 0 ), p3( 0, 0, 1 ) } };
        // Integer corners; noisy_lattice moves them by about 1e-10, and inverted swaps two corners
        // to flip orientation.
        const Corners cube_diagonal{ { p3( 3, 4, 5 ), p3( 4, 4, 5 ), p3( 4, 5, 5 ),
            p3( 4, 5, 6 ) } };
        const Corners noisy_lattice{ { p3( 3 + 1e-10, 4 - 3e-11, 5 ), p3( 4 - 2e-10, 4, 5 ),
            p3( 4, 5 + 1e-10, 5 - 1e-10 ), p3( 4, 5, 6 + 4e-11 ) } };
        const Corners inverted{ { p3( 0, 0, 0 ), p3( 0, 1, 0 ), p3( 1, 0, 0 ), p3( 0, 0, 1 ) } };
        // Six times the volume is 1e-5 against a box diagonal cubed of about 2.83, a ratio near
        // 3.5e-6, above the 1e-6 flatness limit, so it stays screened.
        const Corners sliver{ { p3( 0, 0, 0 ), p3( 1, 0, 0 ), p3( 0, 1, 0 ),
            p3( 0.5, 0.5, 1e-5 ) } };
        // Six times the volume is 0.01 * 0.01 * 3 = 3e-4 against a diagonal cubed of about 27, a
        // ratio near 1.1e-5, still screened.
        const Corners needle{ { p3( 0, 0, 0 ), p3( 0.01, 0, 0 ), p3( 0, 0.01, 0 ),
            p3( 0, 0, 3 ) } };
        // Height 1e-9 gives a ratio near 3.5e-10, below 1e-6, so no screen runs.
        const Corners flat{ { p3( 0, 0, 0 ), p3( 1, 0, 0 ), p3( 0, 1, 0 ), p3( 0.5, 0.5, 1e-9 ) } };
        // A shift of 3e6 exceeds the 2^20 coordinate screen, while 7e5 stays within it.
        const std::vector< ScreenCase > cases{
            { "unit corner tetrahedron", unit, true },
            { "lattice tetrahedron along a cube diagonal", cube_diagonal, true },
            { "lattice tetrahedron off by rounding", noisy_lattice, true },
            { "inverted", inverted, true },
            { "sliver", sliver, true },
            { "needle", needle, true },
            { "far from the origin", moved( unit, Vector3D{ { 7e5, -3e5, 1e5 } }, 1. ), true },
            { "small", moved( unit, Vector3D{ { 0.2, 0.3, 0.4 } }, 0.02 ), true },
            { "large", moved( unit, Vector3D{ { -5, 2, 9 } }, 40. ), true },
            { "too flat to screen", flat, false },
            { "beyond the screened coordinates", moved( unit, Vector3D{ { 3e6, 0, 0 } }, 1. ),
                false },
            { "corner not a number",
                { { p3( 0, 0, 0 ), p3( 1, NaN, 0 ), p3( 0, 1, 0 ), p3( 0, 0, 1 ) } }, false },
        };
        // Incremented per case so each case gets different random probes.
        std::uint32_t seed{ 1 };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            const ParameterElement< 3 > element{ test.corners };
            std::size_t nb_far{ 0 };
            std::size_t nb_near{ 0 };
            for( const auto& point : probes( test.corners, seed++ ) )
            {
                const auto distance = exact_distance( point, test.corners );
                const auto within = distance <= grid_tolerance;
                // is_near must equal the reference at every probe, screened or not.
                ASSERT_EQ( element.is_near( point ), within )
                    << point.string() << " at " << distance;
                if( element.is_surely_far( point ) )
                {
                    ASSERT_FALSE( within ) << point.string() << " at " << distance;
                    nb_far++;
                }
                if( element.is_surely_near( point ) )
                {
                    ASSERT_TRUE( within ) << point.string() << " at " << distance;
                    nb_near++;
                }
            }
            // On screened cases both screens must fire at least once; on the others neither may.
            EXPECT_EQ( nb_far > 0, test.screened );
            EXPECT_EQ( nb_near > 0, test.screened );
        }
    }

    // Points that are not numbers, or too far out, are left to the distance.
    TEST( ParameterTetrahedron, UnscreenedPointsGetTheDistance )
    {
        const Corners unit{ { p3( 0, 0, 0 ), p3( 1, 0, 0 ), p3( 0, 1, 0 ), p3( 0, 0, 1 ) } };
        const ParameterElement< 3 > element{ unit };
        // NaN, a coordinate of 4e6 beyond 2^20, and -1e300 must fail the point screen, leaving
        // only the distance.
        for( const auto& point : { p3( NaN, 0, 0 ), p3( 0, 0, 4e6 ), p3( -1e300, 0, 0 ) } )
        {
            EXPECT_FALSE( element.is_surely_far( point ) ) << point.string();
            EXPECT_FALSE( element.is_surely_near( point ) ) << point.string();
            EXPECT_EQ( element.is_near( point ), exact_distance( point, unit ) <= grid_tolerance )
                << point.string();
        }
    }
} // namespace
