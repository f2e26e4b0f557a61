#pragma once

#include <memory>

#include "lumivar/basic/uuid.h"
#include "lumivar/model/block.h"
#include "lumivar/model/component_range.h"
#include "lumivar/model/corner.h"
#include "lumivar/model/line.h"
#include "lumivar/model/lumivar_model_export.h"
#include "lumivar/model/surface.h"
#include "lumivar/model/vertex_identifier.h"

namespace ostrel
{
    class BRepBuilder;

    // A boundary representation: Blocks bounded by Surfaces, bounded by Lines, bounded by
    // Corners, each component with its own mesh, and the unique vertices that tie the
    // component meshes together (VertexIdentifier).
    //
    // Orders: each kind's range (blocks(), surfaces(), lines(), corners()) lists its
    // components in creation order, the same on every traversal. Every relation query
    // lists its components in the order of their kind's range, whatever the order in which
    // the relations were added.
    //
    // Relations:
    // - boundary: a Corner bounds Lines, a Line bounds Surfaces, a Surface bounds Blocks.
    //   incidences(x) gives the components that x bounds, boundaries(x) those that bound x.
    // - internal (embedding): a Surface inside a Block, a Line inside a Surface.
    //   embedding_blocks / embedding_surfaces give the components that hold x inside them,
    //   internal_surfaces / internal_lines the components held inside x.
    //
    // Ranges returned here are views of the model's storage (see ComponentRange); they stay
    // valid until a component or relation is added. Meshes may change meanwhile.
    //
    // Move only; a moved-from model may only be destroyed.
    class LUMIVAR_MODEL_API BRep : public VertexIdentifier
    {
        friend class BRepBuilder;

    public:
        BRep();
        ~BRep() override;
        BRep( BRep&& other ) noexcept;
        BRep& operator=( BRep&& other ) noexcept;

        index_t nb_blocks() const;
        index_t nb_surfaces() const;
        index_t nb_lines() const;
        index_t nb_corners() const;

        ComponentRange< Block3D > blocks() const;
        ComponentRange< Surface3D > surfaces() const;
        ComponentRange< Line3D > lines() const;
        ComponentRange< Corner3D > corners() const;

        // The component of the uuid; throws LumivarException when the model has no
        // component of that kind with that uuid.
        const Block3D& block( const uuid& id ) const;
        const Surface3D& surface( const uuid& id ) const;
        const Line3D& line( const uuid& id ) const;
        const Corner3D& corner( const uuid& id ) const;

        // The Lines the Corner bounds.
        ComponentRange< Line3D > incidences( const Corner3D& corner ) const;
        // The Surfaces the Line bounds.
        ComponentRange< Surface3D > incidences( const Line3D& line ) const;
        // The Blocks the Surface bounds.
        ComponentRange< Block3D > incidences( const Surface3D& surface ) const;

        // The Corners bounding the Line.
        ComponentRange< Corner3D > boundaries( const Line3D& line ) const;
        // The Lines bounding the Surface.
        ComponentRange< Line3D > boundaries( const Surface3D& surface ) const;
        // The Surfaces bounding the Block.
        ComponentRange< Surface3D > boundaries( const Block3D& block ) const;

        // The Blocks the Surface lies inside.
        ComponentRange< Block3D > embedding_blocks( const Surface3D& surface ) const;
        // The Surfaces the Line lies inside.
        ComponentRange< Surface3D > embedding_surfaces( const Line3D& line ) const;
        // The Surfaces inside the Block.
        ComponentRange< Surface3D > internal_surfaces( const Block3D& block ) const;
        // The Lines inside the Surface.
        ComponentRange< Line3D > internal_lines( const Surface3D& surface ) const;

    public:
        class LUMIVAR_MODEL_NO_EXPORT Impl;

    private:
        std::unique_ptr< Impl > impl_;
    };
} // namespace ostrel
