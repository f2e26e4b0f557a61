#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "lumivar/basic/common.h"

namespace ostrel
{
    namespace detail
    {
        // Helpers of the alignments that unfold a neighbouring element (triangle or
        // tetrahedron) across the side (edge or facet) it shares with the current one.

        // The signed distance of the neighbour's off-side vertex from the shared side,
        // turned to the far side from the current element's own off-side vertex: the
        // elements of one chart do not overlap, so a neighbour whose chart is mirrored, and
        // arrives on the near side, is reflected back. Without a side to compare (a zero or
        // undefined distance) it stays as it is.
        inline double across_shared_side( double neighbour_across, double own_across )
        {
            if( neighbour_across * own_across > 0 )
            {
                return -neighbour_across;
            }
            return neighbour_across;
        }

        // The first local vertex, of an element of nb_vertices, that is none of the given
        // ones: the vertex off a shared side. Always a valid index, even for an element
        // that repeats a vertex.
        template < local_index_t nb_vertices, std::size_t nb_given >
        local_index_t first_other_vertex( const std::array< local_index_t, nb_given >& given )
        {
            for( local_index_t v = 0; v < nb_vertices; v++ )
            {
                if( std::find( given.begin(), given.end(), v ) == given.end() )
                {
                    return v;
                }
            }
            return 0;
        }

        // Whether the corners of the given local indices of two elements are the same
        // points, bit for bit (a zero's sign too), in the same order: a side frame computed
        // from either is then the same.
        template < typename Corners, std::size_t nb_given >
        bool same_points( const Corners& corners,
            const std::array< local_index_t, nb_given >& indices,
            const Corners& other_corners,
            const std::array< local_index_t, nb_given >& other_indices )
        {
            for( std::size_t k = 0; k < nb_given; k++ )
            {
                const auto& point = corners[indices[k]].values();
                const auto& other = other_corners[other_indices[k]].values();
                if( std::memcmp( point.data(), other.data(), sizeof( point ) ) != 0 )
                {
                    return false;
                }
            }
            return true;
        }
    } // namespace detail
} // namespace ostrel
