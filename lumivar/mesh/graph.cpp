/*
 * Builds the list of edge ends at a vertex from the incidence helper's uses, turning each use into
 * an edge and local vertex pair.
 */
#include "lumivar/mesh/graph.h"

namespace ostrel
{
    Graph::Graph() = default;

    Graph::~Graph() = default;

    EdgesAroundVertex Graph::edges_around_vertex( index_t vertex ) const
    {
        // Every edge has two ends, and the vertex at each end is read straight from edges_.
        const auto uses = edges_around_.uses(
            vertex, nb_vertices(), nb_edges(), []( index_t ) { return index_t{ 2 }; },
            [this]( index_t edge, index_t local ) { return edges_[edge][local]; } );
        EdgesAroundVertex result;
        result.reserve( uses.size() );
        for( const auto& use : uses )
        {
            result.emplace_back( use.element, use.local );
        }
        return result;
    }
} // namespace ostrel
