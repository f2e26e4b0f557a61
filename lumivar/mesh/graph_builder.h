#pragma once

#include <vector>

#include "lumivar/mesh/graph.h"
#include "lumivar/mesh/vertex_set_builder.h"

namespace ostrel
{
    // Adds, changes and removes the edges of a graph, keeping the edge attributes in step.
    class LUMIVAR_MESH_API GraphBuilder : public VertexSetBuilder
    {
    public:
        ~GraphBuilder() override;

        // Appends the edge from v0 to v1; every edge attribute grows with its default value.
        // Returns the new edge's index, the previous edge count. Vertices must exist.
        index_t create_edge( index_t v0, index_t v1 );

        void set_edge_vertex( const EdgeVertex& edge_vertex, index_t vertex );

        // Removes the flagged edges (one flag per edge) and their attribute values, keeping
        // the order of the others. Returns the old-to-new mapping, NO_ID for a removed edge.
        std::vector< index_t > delete_edges( const std::vector< bool >& to_delete );

    protected:
        explicit GraphBuilder( Graph& graph );

    private:
        void do_create_vertices( index_t first, index_t nb ) override;

        // Edges that use a removed vertex are removed with it; the others are renumbered.
        void do_delete_vertices(
            const std::vector< bool >& to_delete, const std::vector< index_t >& old2new ) override;

    private:
        Graph& graph_;
    };
} // namespace ostrel
