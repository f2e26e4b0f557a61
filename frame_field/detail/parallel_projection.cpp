/*
 * Splits a range of vertex indices into pieces and runs a callback on them in parallel through
 * TBB. The thread count comes from the current task arena, bounded by the global parallelism
 * limit. That count sets the grain, and with the simple partitioner the grain alone sets the size
 * of each piece handed to the body.
 */
#include "frame_field/detail/parallel_projection.h"

#include <algorithm>
#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

namespace
{
    constexpr ostrel::index_t PIECES_PER_THREAD = 8;
    constexpr ostrel::index_t MAX_GRAIN = 2048;
} // namespace

namespace ostrel
{
    namespace detail
    {
        index_t projection_grain( index_t nb_vertices, index_t nb_threads )
        {
            const auto threads = std::max( nb_threads, index_t{ 1 } );
            // Worked case: 20000 vertices on 4 threads give 20000 / (8 * 4) = 625 vertices per
            // piece.
            const auto grain = nb_vertices / ( PIECES_PER_THREAD * threads );
            // Below 8 vertices per thread the integer quotient is 0, but blocked_range needs a
            // grain of at least 1.
            if( grain == 0 )
            {
                return 1;
            }
            // Worked case: 1000000 vertices on 8 threads give 15625, cut to 2048.
            return std::min( grain, MAX_GRAIN );
        }

        index_t projection_thread_count()
        {
            // max_concurrency returns an int; it is converted to size_t so it can be compared with
            // the global_control value.
            const auto arena =
                static_cast< std::size_t >( tbb::this_task_arena::max_concurrency() );
            const auto limit =
                tbb::global_control::active_value( tbb::global_control::max_allowed_parallelism );
            // A reported limit of 0 counts as 1, and the result is never below 1.
            return static_cast< index_t >( std::max(
                std::size_t{ 1 }, std::min( arena, std::max( limit, std::size_t{ 1 } ) ) ) );
        }

        void parallel_for_vertices(
            index_t nb_vertices, absl::FunctionRef< void( index_t, index_t ) > body )
        {
            // An empty range needs no pieces; returning here also skips the thread-count query.
            if( nb_vertices == 0 )
            {
                return;
            }
            const auto grain = projection_grain( nb_vertices, projection_thread_count() );
            // The simple partitioner splits every piece down to the grain, whatever the
            // load, so the grain alone sets the piece size.
            tbb::parallel_for(
                tbb::blocked_range< index_t >{ 0, nb_vertices, grain },
                [&body]( const tbb::blocked_range< index_t >& range ) {
                    // Each call gets a half-open interval with begin below end.
                    body( range.begin(), range.end() );
                },
                tbb::simple_partitioner{} );
        }
    } // namespace detail
} // namespace ostrel
