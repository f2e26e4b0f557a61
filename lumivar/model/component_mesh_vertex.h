/*
 * Pairs a component's identifier with a vertex index in that component's mesh, so that one mesh
 * vertex of the model can be named on its own. Equality, ordering and Abseil hashing all use both
 * fields, so the struct can serve as a key in sorted and hashed containers.
 */
#pragma once

#include <utility>

#include "lumivar/basic/common.h"
#include "lumivar/basic/component_id.h"

namespace ostrel
{
    // One vertex of one component's mesh: the component and the vertex index in its mesh.
    struct ComponentMeshVertex
    {
        ComponentMeshVertex( ComponentID component_id_in, index_t vertex_in )
            : component_id( std::move( component_id_in ) ), vertex( vertex_in )
        {
        }

        bool operator==( const ComponentMeshVertex& other ) const
        {
            return vertex == other.vertex && component_id == other.component_id;
        }

        bool operator!=( const ComponentMeshVertex& other ) const
        {
            return !( *this == other );
        }

        // Orders by component first and by vertex only within one component: vertex 7 of one
        // component sorts before vertex 2 of a greater component.
        bool operator<( const ComponentMeshVertex& other ) const
        {
            if( component_id != other.component_id )
            {
                return component_id < other.component_id;
            }
            return vertex < other.vertex;
        }

        template < typename H >
        friend H AbslHashValue( H hash, const ComponentMeshVertex& value )
        {
            return H::combine( std::move( hash ), value.component_id, value.vertex );
        }

        ComponentID component_id;
        index_t vertex;
    };
} // namespace ostrel
