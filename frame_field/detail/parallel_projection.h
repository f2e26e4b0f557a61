#pragma once

#include <absl/functional/function_ref.h>

#include "lumivar/basic/common.h"

namespace ostrel
{
    namespace detail
    {
        // Vertices per piece of the parallel projection: about eight pieces per thread,
        // never more than 2048 vertices in one, at least 1. A thread count of 0 counts as 1.
        index_t projection_grain( index_t nb_vertices, index_t nb_threads );

        // Threads the projection may run on: the task arena's concurrency, within the
        // process-wide limit on parallelism.
        index_t projection_thread_count();

        // Calls body( begin, end ) on pieces of [0, nb_vertices) that cover every vertex
        // exactly once, in parallel and in no fixed order, pieces no larger than the grain
        // for projection_thread_count(). Returns once every piece is done. An exception
        // thrown by the body cancels the pieces not yet started and reaches the caller
        // after the running ones have finished.
        void parallel_for_vertices(
            index_t nb_vertices, absl::FunctionRef< void( index_t, index_t ) > body );
    } // namespace detail
} // namespace ostrel
