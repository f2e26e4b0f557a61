#pragma once

#include <memory>
#include <vector>

#include <absl/strings/string_view.h>

#include "lumivar/basic/common.h"
#include "lumivar/basic/component_id.h"
#include "lumivar/model/component_mesh_vertex.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    class BRepBuilder;
    class VertexSet;

    // Identifies the vertices of the component meshes of a model that stand for one point of
    // the model: each such group is one unique vertex, numbered from 0.
    //
    // Storage: the unique vertex of each component mesh vertex is a vertex attribute of the
    // component's mesh, named attribute_name, of index_t values (NO_ID: not linked). Every
    // vertex creation, deletion or permutation done on the mesh (through any of its builders)
    // therefore keeps the links in step by itself: new vertices start unlinked, deleted ones
    // are unlinked, renumbered ones stay linked under their new index. The attribute is
    // read-only for everyone else: links change only through BRepBuilder::set_unique_vertex
    // and unset_unique_vertex. It must not be deleted from the mesh.
    //
    // Order: the component mesh vertices of a unique vertex are listed by component kind
    // (Block, Surface, Line, Corner), then by the component's position in its kind's range,
    // then by increasing mesh vertex, whatever the order in which they were linked.
    class LUMIVAR_MODEL_API VertexIdentifier
    {
        friend class BRepBuilder;

    public:
        static constexpr absl::string_view attribute_name{ "unique vertices" };

        virtual ~VertexIdentifier();
        VertexIdentifier( const VertexIdentifier& ) = delete;
        VertexIdentifier& operator=( const VertexIdentifier& ) = delete;

        index_t nb_unique_vertices() const;

        // The unique vertex of the component mesh vertex, NO_ID when it is not linked.
        // Throws LumivarException for a component the model does not hold or a vertex
        // beyond its mesh.
        index_t unique_vertex( const ComponentMeshVertex& component_mesh_vertex ) const;

        // Every component mesh vertex linked to the unique vertex, in the order above. Empty
        // for NO_ID or an index beyond nb_unique_vertices().
        std::vector< ComponentMeshVertex > component_mesh_vertices( index_t unique_vertex ) const;

        // The same, restricted to the components of one type ("Block", "Surface", "Line",
        // "Corner").
        std::vector< ComponentMeshVertex > component_mesh_vertices(
            index_t unique_vertex, const ComponentType& type ) const;

        // The vertices of one component's mesh linked to the unique vertex, by increasing
        // index (usually one; more where the mesh has several vertices at one model point).
        // Empty for NO_ID, an index beyond nb_unique_vertices() or a component that the model
        // does not hold.
        std::vector< index_t > component_mesh_vertices(
            index_t unique_vertex, const ComponentID& component_id ) const;

        // Whether a vertex of a component of the type is linked to the unique vertex. False
        // for NO_ID, an index beyond nb_unique_vertices() or an unknown type.
        bool has_component_mesh_vertices( index_t unique_vertex, const ComponentType& type ) const;

        // Whether a vertex of the component's mesh is linked to the unique vertex. False for
        // NO_ID, an index beyond nb_unique_vertices() or a component the model does not hold.
        bool has_component_mesh_vertices(
            index_t unique_vertex, const ComponentID& component_id ) const;

    protected:
        VertexIdentifier();
        VertexIdentifier( VertexIdentifier&& other ) noexcept;
        VertexIdentifier& operator=( VertexIdentifier&& other ) noexcept;

    private:
        // Called by the model's builder when a component is added: creates the link
        // attribute on the mesh (replacing any attribute of that name it had) with every
        // vertex unlinked.
        void register_component( const ComponentID& component_id, const VertexSet& mesh );

        index_t create_unique_vertices( index_t nb );

        void set_unique_vertex(
            const ComponentMeshVertex& component_mesh_vertex, index_t unique_vertex );

        void unset_unique_vertex( const ComponentMeshVertex& component_mesh_vertex );

    public:
        class LUMIVAR_MODEL_NO_EXPORT Impl;

    private:
        std::unique_ptr< Impl > impl_;
    };
} // namespace ostrel
