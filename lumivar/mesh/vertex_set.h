#pragma once

#include <absl/strings/string_view.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/lumivar_mesh_export.h"

namespace ostrel
{
    // A set of vertices and their attributes: the base of every mesh. The number of vertices
    // is the element count of the vertex attribute manager, which every vertex creation or
    // deletion keeps in step.
    class LUMIVAR_MESH_API VertexSet
    {
        friend class VertexSetBuilder;

    public:
        virtual ~VertexSet();
        VertexSet( const VertexSet& ) = delete;
        VertexSet& operator=( const VertexSet& ) = delete;

        index_t nb_vertices() const
        {
            return vertex_attribute_manager_.nb_elements();
        }

        // Reachable from const meshes: attributes may be added to a mesh given as const.
        AttributeManager& vertex_attribute_manager() const
        {
            return vertex_attribute_manager_;
        }

        // The name of the mesh's type and dimension, e.g. "TetrahedralSolid3D".
        virtual absl::string_view mesh_type_name() const = 0;

    protected:
        VertexSet();

    private:
        mutable AttributeManager vertex_attribute_manager_;
    };
} // namespace ostrel
