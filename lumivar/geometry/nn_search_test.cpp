/*
 * Tests NNSearch in 2 and 3 dimensions by comparing its answers with brute_force_closest, an
 * exhaustive scan that keeps the first point with the strictly smallest squared distance, so its
 * ties also go to the lowest index. The random test uses fixed seeds and the tie test uses a
 * lattice whose distances are exact, so both are repeatable. The failure tests check the exact
 * exception text through expect_message, which also fails when the call does not throw. The last
 * test checks that move construction and move assignment carry the points over.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/nn_search.h"

namespace
{
    // Squared distances summed axis by axis, as the search compares them.
    template < ostrel::index_t dimension >
    ostrel::index_t brute_force_closest( const std::vector< ostrel::Point< dimension > >& points,
        const ostrel::Point< dimension >& query )
    {
        // Starts at NO_ID with an infinite best. If every squared distance is NaN or infinite,
        // none compares below infinity, so NO_ID is returned.
        ostrel::index_t best_index{ ostrel::NO_ID };
        double best{ std::numeric_limits< double >::infinity() };
        for( ostrel::index_t p = 0; p < points.size(); p++ )
        {
            double distance2{ 0 };
            for( ostrel::local_index_t d = 0; d < dimension; d++ )
            {
                const auto difference = query.value( d ) - points[p].value( d );
                distance2 += difference * difference;
            }
            // The strict comparison keeps the earlier index on a tie, which matches the
            // lowest-index rule of the search. With <= the last of the equal points would win.
            if( distance2 < best )
            {
                best = distance2;
                best_index = p;
            }
        }
        return best_index;
    }

    template < typename Call >
    void expect_message( Call call, const std::string& message )
    {
        // An exception of another type is not caught here and escapes to gtest, which reports it
        // as a failure of the test.
        try
        {
            call();
            ADD_FAILURE() << "no exception, expected " << message;
        }
        catch( const ostrel::LumivarException& error )
        {
            // what() is a C string, and EXPECT_EQ compares it with the std::string by content.
            EXPECT_EQ( error.what(), message );
        }
    }

    TEST( NNSearch, FindsTheClosestOfRandomPoints )
    {
        // The fixed seed gives the same points and queries on every run, so a failure can be
        // replayed.
        std::mt19937 generator{ 23 };
        std::uniform_real_distribution< double > coordinate{ -1., 1. };
        std::vector< ostrel::Point3D > points3;
        std::vector< ostrel::Point2D > points2;
        for( int i = 0; i < 500; i++ )
        {
            points3.push_back( ostrel::Point3D{
                { coordinate( generator ), coordinate( generator ), coordinate( generator ) } } );
            points2.push_back(
                ostrel::Point2D{ { coordinate( generator ), coordinate( generator ) } } );
        }
        const ostrel::NNSearch3D search3{ points3 };
        const ostrel::NNSearch2D search2{ points2 };
        EXPECT_EQ( search3.nb_points(), 500u );
        EXPECT_EQ( search2.nb_points(), 500u );
        // Every 37th stored point is queried exactly. Its own squared distance is 0, so it is
        // found unless a lower index holds the same coordinates.
        for( ostrel::index_t p = 0; p < 500; p += 37 )
        {
            EXPECT_EQ( search3.closest_neighbor( points3[p] ), p );
            EXPECT_EQ( search2.closest_neighbor( points2[p] ), p );
        }
        for( int q = 0; q < 300; q++ )
        {
            // The coordinates are scaled by 1.5, so queries range over [-1.5, 1.5). Some of them
            // fall outside the cube that the points fill.
            const ostrel::Point3D query3{ { 1.5 * coordinate( generator ),
                1.5 * coordinate( generator ), 1.5 * coordinate( generator ) } };
            EXPECT_EQ( search3.closest_neighbor( query3 ), brute_force_closest( points3, query3 ) );
            const ostrel::Point2D query2{ { 1.5 * coordinate( generator ),
                1.5 * coordinate( generator ) } };
            EXPECT_EQ( search2.closest_neighbor( query2 ), brute_force_closest( points2, query2 ) );
        }
    }

    // Lattice points in shuffled order, each stored twice: queries at cell centres, edge
    // midpoints and lattice points are equally near to several points.
    TEST( NNSearch, TiesGoToTheLowestIndex )
    {
        // A 6 by 6 by 6 lattice with each point pushed twice gives 432 stored points.
        std::vector< ostrel::Point3D > points;
        for( int x = 0; x < 6; x++ )
        {
            for( int y = 0; y < 6; y++ )
            {
                for( int z = 0; z < 6; z++ )
                {
                    const ostrel::Point3D point{ { static_cast< double >( x ),
                        static_cast< double >( y ), static_cast< double >( z ) } };
                    points.push_back( point );
                    points.push_back( point );
                }
            }
        }
        std::mt19937 generator{ 29 };
        // Shuffling gives the two copies of a point unrelated indices, so the lowest index is not
        // simply the one inserted first.
        std::shuffle( points.begin(), points.end(), generator );
        const ostrel::NNSearch3D search{ points };
        // Half steps from -0.5 to 5.5 on each axis give 13^3 = 2197 queries. All squared distances
        // are sums of exact squares such as 0.25 and 2.25, so ties are exact. Each half-integer
        // axis inside the lattice doubles the nearest lattice points. A cell centre therefore ties
        // 8 points, which is 16 stored copies.
        for( int x = -1; x < 12; x++ )
        {
            for( int y = -1; y < 12; y++ )
            {
                for( int z = -1; z < 12; z++ )
                {
                    const ostrel::Point3D query{ { x * 0.5, y * 0.5, z * 0.5 } };
                    const auto expected = brute_force_closest( points, query );
                    // Streaming query.string() puts the failing query's coordinates in the failure
                    // message.
                    EXPECT_EQ( search.closest_neighbor( query ), expected ) << query.string();
                }
            }
        }

        // All four points are at distance 1 from the origin, so a query at the origin ties all of
        // them.
        std::vector< ostrel::Point2D > points2{ ostrel::Point2D{ { 1., 0. } },
            ostrel::Point2D{ { -1., 0. } }, ostrel::Point2D{ { 0., 1. } },
            ostrel::Point2D{ { 0., -1. } } };
        // Point2D{} is the origin. Index 0 wins the four-way tie, and after the reverse index 0
        // still wins although it now holds (0, -1).
        EXPECT_EQ( ostrel::NNSearch2D{ points2 }.closest_neighbor( ostrel::Point2D{} ), 0u );
        std::reverse( points2.begin(), points2.end() );
        EXPECT_EQ( ostrel::NNSearch2D{ points2 }.closest_neighbor( ostrel::Point2D{} ), 0u );
    }

    TEST( NNSearch, EmptySearchThrows )
    {
        // {} builds an empty point list. Construction succeeds and only a query throws.
        const ostrel::NNSearch3D search{ {} };
        EXPECT_EQ( search.nb_points(), 0u );
        expect_message( [&] { search.closest_neighbor( ostrel::Point3D{} ); },
            "[NNSearch::closest_neighbor] The search holds no point" );
    }

    TEST( NNSearch, NonFiniteCoordinatesAreRejected )
    {
        const ostrel::NNSearch2D search{ { ostrel::Point2D{ { 0., 0. } },
            ostrel::Point2D{ { 1., 1. } } } };
        const auto nan = std::numeric_limits< double >::quiet_NaN();
        // A NaN coordinate makes every squared distance NaN, so no stored point is at a finite
        // distance.
        expect_message(
            [&] {
                search.closest_neighbor( ostrel::Point2D{ { nan, 0. } } );
            },
            "[NNSearch::closest_neighbor] No point at a finite distance" );
        // Far but finite: still found.
        const ostrel::NNSearch2D far{ { ostrel::Point2D{ { 0., 0. } },
            ostrel::Point2D{ { 1e140, 1e140 } } } };
        // The squared distance to the origin is 2e300, which is still finite. The distance to
        // (1e140, 1e140) is slightly smaller, so index 1 wins.
        EXPECT_EQ( far.closest_neighbor( ostrel::Point2D{ { 1e150, 1e150 } } ), 1u );
        // So far that every squared distance overflows.
        expect_message(
            [&] {
                // The gap of 1e200 squares to 1e400, which overflows to infinity. This happens for
                // both stored points.
                search.closest_neighbor( ostrel::Point2D{ { 1e200, 0. } } );
            },
            "[NNSearch::closest_neighbor] No point at a finite distance" );

        expect_message(
            [&] {
                // The second point carries the NaN, so the check applies to every point and not
                // only the first.
                ostrel::NNSearch3D{ { ostrel::Point3D{}, ostrel::Point3D{ { 0., nan, 0. } } } };
            },
            "[NNSearch] Point coordinates must be finite numbers" );
        expect_message(
            [&] {
                // Infinity is rejected just like NaN.
                ostrel::NNSearch2D{ { ostrel::Point2D{
                    { std::numeric_limits< double >::infinity(), 0. } } } };
            },
            "[NNSearch] Point coordinates must be finite numbers" );
    }

    TEST( NNSearch, MovesItsPoints )
    {
        ostrel::NNSearch2D search{ { ostrel::Point2D{ { 0., 0. } },
            ostrel::Point2D{ { 5., 5. } } } };
        // After the move, search is only destroyed, as the header allows for a moved-from search.
        const ostrel::NNSearch2D moved{ std::move( search ) };
        EXPECT_EQ( moved.nb_points(), 2u );
        EXPECT_EQ( moved.closest_neighbor( ostrel::Point2D{ { 4., 4. } } ), 1u );
        // The one-point search is replaced wholesale by the three-point one.
        ostrel::NNSearch2D assigned{ { ostrel::Point2D{} } };
        assigned = ostrel::NNSearch2D{ { ostrel::Point2D{ { 1., 1. } },
            ostrel::Point2D{ { 2., 2. } }, ostrel::Point2D{ { 3., 3. } } } };
        EXPECT_EQ( assigned.nb_points(), 3u );
        // The squared distances are 0.05 to (3,3) and 2.25 to (2,2), so the answer is index 2.
        EXPECT_EQ( assigned.closest_neighbor( ostrel::Point2D{ { 2.9, 3.2 } } ), 2u );
    }
} // namespace
