#pragma once

#include <vector>

#include <absl/strings/str_cat.h>
#include <absl/types/span.h>

#include "lumivar/basic/common.h"
#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    // Removes the flagged elements of the values, keeping the others in order; returns the
    // number of elements removed. The capacity stays. There must be one flag per value.
    template < typename Container >
    index_t delete_vector_elements( const std::vector< bool >& to_delete, Container& values )
    {
        if( to_delete.size() != values.size() )
        {
            throw LumivarException{ "[delete_vector_elements] ", to_delete.size(),
                " flags given for ", values.size(), " elements" };
        }
        index_t first{ 0 };
        const auto nb_values = static_cast< index_t >( to_delete.size() );
        while( first < nb_values && !to_delete[first] )
        {
            first++;
        }
        if( first == nb_values )
        {
            return 0;
        }
        index_t removed{ 0 };
        for( index_t i = first; i < nb_values; i++ )
        {
            if( to_delete[i] )
            {
                removed++;
            }
            else
            {
                values[i - removed] = std::move( values[i] );
            }
        }
        values.erase( values.end() - removed, values.end() );
        return removed;
    }

    // Checks an extract mapping from size elements to nb_elements: at most one entry per
    // element (entry i is read with element i; a shorter mapping leaves the last elements
    // unmapped), each entry NO_ID or a new element.
    inline void check_extract_mapping(
        absl::Span< const index_t > old2new, std::size_t size, index_t nb_elements )
    {
        if( old2new.size() > size )
        {
            throw LumivarException{ "[VariableAttribute::extract] The mapping has ", old2new.size(),
                " entries for ", size, " elements" };
        }
        for( const auto mapped : old2new )
        {
            if( mapped != NO_ID && mapped >= nb_elements )
            {
                throw LumivarException{ "[VariableAttribute::extract] The given mapping "
                                        "contains values that go beyond the given number of "
                                        "elements." };
            }
        }
    }

    // Checks that the permutation lists every index from 0 to size - 1 exactly once.
    inline void check_permutation( absl::Span< const index_t > permutation, std::size_t size )
    {
        if( permutation.size() != size )
        {
            throw LumivarException{ "[permute_vector_elements] The permutation has ",
                permutation.size(), " entries for ", size, " elements" };
        }
        std::vector< bool > seen( size, false );
        for( const auto index : permutation )
        {
            if( index >= size || seen[index] )
            {
                throw LumivarException{ "[permute_vector_elements] The permutation repeats "
                                        "or exceeds the index ",
                    index };
            }
            seen[index] = true;
        }
    }

    // Reorders the values in place so that new element i is old element permutation[i].
    // Each cycle of the permutation is walked once.
    template < typename Container >
    void permute_vector_elements( Container& values, absl::Span< const index_t > permutation )
    {
        check_permutation( permutation, values.size() );
        std::vector< bool > placed( permutation.size(), false );
        for( index_t i = 0; i < permutation.size(); i++ )
        {
            if( placed[i] )
            {
                continue;
            }
            placed[i] = true;
            auto kept = std::move( values[i] );
            auto hole = i;
            auto next = permutation[i];
            while( next != i )
            {
                values[hole] = std::move( values[next] );
                placed[next] = true;
                hole = next;
                next = permutation[next];
            }
            values[hole] = std::move( kept );
        }
    }
} // namespace ostrel
