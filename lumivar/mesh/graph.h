#pragma once

#include <array>
#include <vector>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/detail/vertex_incidence.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    class GraphBuilder;

    // Vertices joined by edges. Edge e joins its local vertices 0 and 1, in the order they
    // were given. Edge indices must be below nb_edges(); queries do not check them.
    class LUMIVAR_MESH_API Graph : public VertexSet
    {
        friend class GraphBuilder;

    public:
        ~Graph() override;

        index_t nb_edges() const
        {
            return static_cast< index_t >( edges_.size() );
        }

        index_t edge_vertex( const EdgeVertex& edge_vertex ) const
        {
            return edges_[edge_vertex.edge_id][edge_vertex.vertex_id];
        }

        const std::array< index_t, 2 >& edge_vertices( index_t edge ) const
        {
            return edges_[edge];
        }

        // The edge ends at the vertex, by increasing edge index (the order of creation of
        // the remaining edges), then local vertex 0 before 1.
        EdgesAroundVertex edges_around_vertex( index_t vertex ) const;

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& edge_attribute_manager() const
        {
            return edge_attribute_manager_;
        }

    protected:
        Graph();

    private:
        std::vector< std::array< index_t, 2 > > edges_;
        mutable AttributeManager edge_attribute_manager_;
        detail::VertexIncidence edges_around_;
    };
} // namespace ostrel
