#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "lumivar/basic/common.h"

namespace ostrel
{
    namespace detail
    {
        // Finds the element sides (polygon edges, polyhedron facets) that share their vertices.
        // Sides are numbered by slot; side_vertices( slot, key ) writes the side's vertices,
        // sorted, into key (NO_ID after the last one) and returns false for a side not to
        // match (a degenerate one). shared( slot_a, slot_b ) is called once for each set of
        // vertices used by exactly two sides, slot_a < slot_b.
        //
        // Sides are bucketed by their lowest vertex (a counting sort, so the work is linear
        // and local), then each small bucket is sorted.
        template < typename SideVertices, typename Shared >
        void find_shared_sides( index_t nb_vertices,
            std::size_t nb_slots,
            const SideVertices& side_vertices,
            const Shared& shared )
        {
            struct Side
            {
                std::array< index_t, 3 > others;
                index_t slot;

                // Spelled out: the generic array comparisons call memcmp, a hot spot here.
                bool same_vertices( const Side& other ) const
                {
                    return others[0] == other.others[0] && others[1] == other.others[1]
                        && others[2] == other.others[2];
                }

                bool operator<( const Side& other ) const
                {
                    for( std::size_t i = 0; i < 3; i++ )
                    {
                        if( others[i] != other.others[i] )
                        {
                            return others[i] < other.others[i];
                        }
                    }
                    return slot < other.slot;
                }
            };
            std::vector< index_t > lowest( nb_slots, NO_ID );
            std::vector< Side > sides( nb_slots );
            std::vector< index_t > offsets( static_cast< std::size_t >( nb_vertices ) + 1, 0 );
            std::array< index_t, 4 > key;
            for( std::size_t slot = 0; slot < nb_slots; slot++ )
            {
                key.fill( NO_ID );
                if( !side_vertices( slot, key ) || key[0] >= nb_vertices )
                {
                    continue;
                }
                lowest[slot] = key[0];
                sides[slot] = Side{ { key[1], key[2], key[3] }, static_cast< index_t >( slot ) };
                offsets[key[0] + 1]++;
            }
            for( index_t v = 0; v < nb_vertices; v++ )
            {
                offsets[v + 1] += offsets[v];
            }
            std::vector< Side > buckets( offsets[nb_vertices] );
            {
                std::vector< index_t > next( offsets.begin(), offsets.end() - 1 );
                for( std::size_t slot = 0; slot < nb_slots; slot++ )
                {
                    if( lowest[slot] != NO_ID )
                    {
                        buckets[next[lowest[slot]]++] = sides[slot];
                    }
                }
            }
            for( index_t v = 0; v < nb_vertices; v++ )
            {
                const auto begin = buckets.begin() + offsets[v];
                const auto end = buckets.begin() + offsets[v + 1];
                std::sort( begin, end );
                for( auto run = begin; run != end; )
                {
                    auto run_end = run + 1;
                    while( run_end != end && run_end->same_vertices( *run ) )
                    {
                        ++run_end;
                    }
                    if( run_end - run == 2 )
                    {
                        shared( run->slot, ( run + 1 )->slot );
                    }
                    run = run_end;
                }
            }
        }
    } // namespace detail
} // namespace ostrel
