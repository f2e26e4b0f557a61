/*
 * Implements vertex creation and deletion on a VertexSet: each call resizes or compacts its
 * attribute manager and calls the derived builders' hooks around the change.
 */
#include "lumivar/mesh/vertex_set_builder.h"

#include <absl/strings/str_cat.h>

namespace ostrel
{
    VertexSetBuilder::VertexSetBuilder( VertexSet& vertex_set ) : vertex_set_( vertex_set ) {}

    VertexSetBuilder::~VertexSetBuilder() = default;

    index_t VertexSetBuilder::create_vertex()
    {
        return create_vertices( 1 );
    }

    index_t VertexSetBuilder::create_vertices( index_t nb )
    {
        const auto first = vertex_set_.nb_vertices();
        // Keeps first + nb at most NO_ID - 1 without overflowing the sum, so NO_ID never becomes a
        // vertex index; e.g. first = NO_ID - 3 allows nb up to 2.
        if( nb > NO_ID - 1 - first )
        {
            throw LumivarException{ "[VertexSetBuilder::create_vertices] Too many vertices" };
        }
        // Attributes are resized before the hook, so derived builders find values at the new
        // indices.
        vertex_set_.vertex_attribute_manager_.resize( first + nb );
        do_create_vertices( first, nb );
        return first;
    }

    std::vector< index_t > VertexSetBuilder::delete_vertices( const std::vector< bool >& to_delete )
    {
        const auto nb_vertices = vertex_set_.nb_vertices();
        if( to_delete.size() != nb_vertices )
        {
            throw LumivarException{ "[VertexSetBuilder::delete_vertices] ", to_delete.size(),
                " flags given for ", nb_vertices, " vertices" };
        }
        // Survivors are numbered in their old order: flags {false, true, false} give {0, NO_ID,
        // 1}.
        std::vector< index_t > old2new( nb_vertices, NO_ID );
        index_t count{ 0 };
        for( index_t v = 0; v < nb_vertices; v++ )
        {
            if( !to_delete[v] )
            {
                old2new[v] = count++;
            }
        }
        // The hook runs while the attributes still hold every old vertex.
        do_delete_vertices( to_delete, old2new );
        vertex_set_.vertex_attribute_manager_.delete_elements( to_delete );
        return old2new;
    }
} // namespace ostrel
