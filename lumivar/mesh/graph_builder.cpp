/*
 * Edits a graph's edge list while keeping the edge attributes and the incidence data in step. Each
 * change to edges or vertices calls invalidate on the incidence data. Deleting vertices goes
 * through do_delete_vertices, which removes incident edges with delete_edges and then renumbers
 * the remaining ends. Checks throw before anything changes, so rejected calls leave the graph as
 * it was.
 */
#include "lumivar/mesh/graph_builder.h"

#include "lumivar/basic/attribute_utils.h"

namespace ostrel
{
    GraphBuilder::GraphBuilder( Graph& graph ) : VertexSetBuilder( graph ), graph_( graph ) {}

    GraphBuilder::~GraphBuilder() = default;

    index_t GraphBuilder::create_edge( index_t v0, index_t v1 )
    {
        const auto nb_vertices = graph_.nb_vertices();
        if( v0 >= nb_vertices || v1 >= nb_vertices )
        {
            throw LumivarException{ "[GraphBuilder::create_edge] Vertex ",
                v0 >= nb_vertices ? v0 : v1, " does not exist (", nb_vertices, " vertices)" };
        }
        const auto edge = graph_.nb_edges();
        // This keeps the edge count below NO_ID, so every index and the count differ from NO_ID.
        if( edge == NO_ID - 1 )
        {
            throw LumivarException{ "[GraphBuilder::create_edge] Too many edges" };
        }
        graph_.edges_.push_back( { v0, v1 } );
        // Resizing to the new count gives each edge attribute a value for the new edge.
        graph_.edge_attribute_manager_.resize( edge + 1 );
        graph_.edges_around_.invalidate();
        return edge;
    }

    void GraphBuilder::set_edge_vertex( const EdgeVertex& edge_vertex, index_t vertex )
    {
        // An edge has only local ends 0 and 1.
        if( edge_vertex.edge_id >= graph_.nb_edges() || edge_vertex.vertex_id > 1 )
        {
            throw LumivarException{ "[GraphBuilder::set_edge_vertex] No edge vertex (",
                edge_vertex.edge_id, ", ", static_cast< index_t >( edge_vertex.vertex_id ), ")" };
        }
        if( vertex >= graph_.nb_vertices() )
        {
            throw LumivarException{ "[GraphBuilder::set_edge_vertex] Vertex ", vertex,
                " does not exist" };
        }
        graph_.edges_[edge_vertex.edge_id][edge_vertex.vertex_id] = vertex;
        graph_.edges_around_.invalidate();
    }

    std::vector< index_t > GraphBuilder::delete_edges( const std::vector< bool >& to_delete )
    {
        const auto nb_edges = graph_.nb_edges();
        if( to_delete.size() != nb_edges )
        {
            throw LumivarException{ "[GraphBuilder::delete_edges] ", to_delete.size(),
                " flags given for ", nb_edges, " edges" };
        }
        // Example: flags {false, true, false} give {0, NO_ID, 1}.
        std::vector< index_t > old2new( nb_edges, NO_ID );
        index_t count{ 0 };
        for( index_t e = 0; e < nb_edges; e++ )
        {
            if( !to_delete[e] )
            {
                old2new[e] = count++;
            }
        }
        // When nothing is flagged, the identity mapping is returned without touching edges,
        // attributes or incidence data.
        if( count == nb_edges )
        {
            return old2new;
        }
        // Edges and attributes are compacted with the same flags, so each kept edge keeps its
        // attribute values.
        delete_vector_elements( to_delete, graph_.edges_ );
        graph_.edge_attribute_manager_.delete_elements( to_delete );
        graph_.edges_around_.invalidate();
        return old2new;
    }

    void GraphBuilder::do_create_vertices( index_t /*first*/, index_t /*nb*/ )
    {
        graph_.edges_around_.invalidate();
    }

    void GraphBuilder::do_delete_vertices(
        const std::vector< bool >& to_delete, const std::vector< index_t >& old2new )
    {
        // Edges must be deleted before renumbering, because old2new holds NO_ID for removed
        // vertices and only edges that avoid those vertices remain.
        std::vector< bool > edges_to_delete( graph_.nb_edges(), false );
        for( index_t e = 0; e < graph_.nb_edges(); e++ )
        {
            const auto& vertices = graph_.edges_[e];
            edges_to_delete[e] = to_delete[vertices[0]] || to_delete[vertices[1]];
        }
        delete_edges( edges_to_delete );
        for( auto& vertices : graph_.edges_ )
        {
            vertices[0] = old2new[vertices[0]];
            vertices[1] = old2new[vertices[1]];
        }
        graph_.edges_around_.invalidate();
    }
} // namespace ostrel
