#pragma once

#include <vector>

#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    // Adds and removes the vertices of a mesh, keeping its vertex attributes in step. Mesh
    // builders derive from it and keep their elements in step through the two hooks.
    class LUMIVAR_MESH_API VertexSetBuilder
    {
    public:
        virtual ~VertexSetBuilder();

        // Appends one vertex; every vertex attribute grows with its default value. Returns
        // the index of the new vertex, the previous vertex count.
        index_t create_vertex();

        // Appends nb vertices; returns the index of the first one.
        index_t create_vertices( index_t nb );

        // Removes the flagged vertices (one flag per vertex) and their attribute values,
        // keeping the order of the others. Returns the old-to-new mapping, NO_ID for a
        // removed vertex.
        std::vector< index_t > delete_vertices( const std::vector< bool >& to_delete );

    protected:
        explicit VertexSetBuilder( VertexSet& vertex_set );

    private:
        // Called after the vertex count has grown.
        virtual void do_create_vertices( index_t /*first*/, index_t /*nb*/ ) {}

        // Called before the vertices are removed, with the mapping they will follow, so that
        // elements can be updated or rejected first.
        virtual void do_delete_vertices(
            const std::vector< bool >& /*to_delete*/, const std::vector< index_t >& /*old2new*/ )
        {
        }

    private:
        VertexSet& vertex_set_;
    };
} // namespace ostrel
