/*
 * Tests the grain rule on fixed cases and the parallel loop in three ways. The loop must cover
 * each vertex exactly once in pieces no larger than the grain. It must honour a global parallelism
 * limit of 1. It must rethrow a body's exception only after every body that started has returned.
 */
#include "frame_field/detail/parallel_projection.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include "lumivar/basic/lumivar_exception.h"

namespace
{
    using ostrel::index_t;
    using ostrel::detail::parallel_for_vertices;
    using ostrel::detail::projection_grain;

    TEST( ProjectionGrain, FollowsTheRule )
    {
        // One expected grain per vertex count and thread count.
        struct Case
        {
            index_t nb_vertices;
            index_t nb_threads;
            index_t grain;
        };
        // Edge rows: 0 threads count as 1, so 20000 / 8 = 2500 is capped at 2048. 16383 / 8 = 2047
        // stays just under the cap. 0 vertices give a quotient of 0 and so a grain of 1.
        const std::vector< Case > cases{
            { 100, 16, 1 }, // 100 / 128 = 0
            { 1000000, 8, 2048 }, // 1000000 / 64 = 15625, capped
            { 20000, 4, 625 }, // 20000 / 32
            { 20000, 0, 2048 }, // no thread reported: one
            { 0, 8, 1 },
            { 16383, 1, 2047 },
        };
        for( const auto& c : cases )
        {
            EXPECT_EQ( projection_grain( c.nb_vertices, c.nb_threads ), c.grain )
                << c.nb_vertices << " vertices, " << c.nb_threads << " threads";
        }
    }

    TEST( ParallelForVertices, VisitsEveryVertexOnceInPiecesOfTheGrain )
    {
        const auto threads = ostrel::detail::projection_thread_count();
        EXPECT_GE( threads, 1u );
        // 0 checks the empty range, 1 and 7 fit in one grain, 2049 is one above the cap, and
        // 100000 gives many pieces.
        for( const index_t nb_vertices : { 0u, 1u, 7u, 2049u, 100000u } )
        {
            const auto grain = projection_grain( nb_vertices, threads );
            // Counters are atomic because pieces run concurrently; each starts at zero.
            std::vector< std::atomic< int > > visits( nb_vertices );
            std::atomic< index_t > largest_piece{ 0 };
            parallel_for_vertices( nb_vertices, [&]( index_t begin, index_t end ) {
                EXPECT_LT( begin, end );
                // Raises largest_piece to this piece's size; on failure compare_exchange_weak
                // reloads seen, so the loop stops once the stored value is at least this size.
                auto seen = largest_piece.load();
                while( end - begin > seen
                    && !largest_piece.compare_exchange_weak( seen, end - begin ) )
                {
                }
                for( auto v = begin; v < end; v++ )
                {
                    visits[v]++;
                }
            } );
            // A count of exactly 1 everywhere means no vertex was skipped or visited twice.
            EXPECT_TRUE( std::all_of( visits.begin(), visits.end(),
                []( const std::atomic< int >& count ) { return count.load() == 1; } ) )
                << nb_vertices;
            EXPECT_LE( largest_piece.load(), grain ) << nb_vertices;
        }
    }

    TEST( ParallelForVertices, RunsOnOneThreadWhenLimited )
    {
        // The limit holds until the end of the test; projection_thread_count reads it through
        // active_value, so it must return 1.
        const tbb::global_control limit{ tbb::global_control::max_allowed_parallelism, 1 };
        EXPECT_EQ( ostrel::detail::projection_thread_count(), 1u );
        std::vector< int > visits( 5000, 0 );
        // With one thread, 5000 vertices give a grain of 5000 / 8 = 625, so the body sees several
        // pieces.
        parallel_for_vertices( 5000, [&]( index_t begin, index_t end ) {
            for( auto v = begin; v < end; v++ )
            {
                visits[v]++;
            }
        } );
        EXPECT_EQ( std::count( visits.begin(), visits.end(), 1 ), 5000 );
    }

    TEST( ParallelForVertices, PassesATaskExceptionToTheCaller )
    {
        constexpr index_t nb_vertices = 50000;
        constexpr index_t failing = 31234;
        // Counts bodies currently executing.
        std::atomic< int > running{ 0 };
        try
        {
            parallel_for_vertices( nb_vertices, [&]( index_t begin, index_t end ) {
                running++;
                // The deleter decrements running when the body leaves, by return or by throw, so
                // the count is back at zero only when every started body has ended.
                const std::unique_ptr< std::atomic< int >, void ( * )( std::atomic< int >* ) > done{
                    &running,
                    []( std::atomic< int >* count ) {
                        ( *count )--;
                    }
                };
                // Only the piece holding vertex 31234 throws.
                if( begin <= failing && failing < end )
                {
                    throw ostrel::LumivarException{ "[test] vertex ", failing };
                }
            } );
            // Reached only if the body's exception did not propagate out of the loop.
            FAIL() << "the exception of the task was lost";
        }
        catch( const ostrel::LumivarException& error )
        {
            EXPECT_EQ( std::string{ error.what() }, "[test] vertex 31234" );
        }
        // The loop waits for its running tasks before passing the exception on.
        EXPECT_EQ( running.load(), 0 );
    }
} // namespace
