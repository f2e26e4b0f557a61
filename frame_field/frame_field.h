#pragma once

#include <memory>

#include "frame_field/ostrel_fenric_frame_field_export.h"
#include "lumivar/basic/common.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/model/brep.h"
#include "shared/frame.h"

namespace ostrel
{
    // One frame per vertex of a tetrahedral solid merged from the Blocks of a model.
    //
    // Construction prepares the model in place: every tetrahedron edge that joins two model
    // Corners is split at its midpoint (until no active tetrahedron has two Corner
    // vertices), so that the field can turn between the Corners. It then builds the merged
    // solid:
    // - vertex u is unique vertex u of the model (its point: that of the last Block mesh
    //   vertex linked to it, Blocks in range order, vertices in index order);
    // - tetrahedra are the Blocks' tetrahedra, Block after Block, each Block's in its mesh
    //   order, with the same local vertex order; adjacencies as in the Block meshes, and
    //   across Blocks where two tetrahedra share a facet.
    // The frames live in the solid's vertex attribute "frame field", the identity at first.
    // The solid is a snapshot: later changes of the model do not reach it.
    //
    // The model must outlive the frame field. A moved-from frame field may only be
    // destroyed.
    class OSTREL_FRAME_FIELD_API FrameField
    {
    public:
        // Throws LumivarException, before the model is changed:
        // - "[FrameField] Only Blocks with TetrahedralSolid3D are supported" and
        //   "[FrameField] Only meshed Blocks are supported": the first Block, in range
        //   order, whose mesh is not a tetrahedral solid or holds no tetrahedron;
        // - "[FrameField] Every Block vertex must be linked to a unique vertex" when a
        //   vertex of a Block mesh has no unique vertex.
        // A failure while splitting passes to the caller after the model has been cleaned
        // (no split is left half done).
        explicit FrameField( BRep& brep );
        FrameField( FrameField&& other ) noexcept;
        ~FrameField();
        FrameField( const FrameField& ) = delete;
        FrameField& operator=( const FrameField& ) = delete;
        FrameField& operator=( FrameField&& ) = delete;

        const BRep& brep() const;

        const TetrahedralSolid3D& solid() const;

        // The frame of a solid vertex; the index is not checked.
        const Frame3D& frame( index_t vertex ) const;

        // Stores the frame of a solid vertex; the index is not checked. Distinct vertices
        // may be written from distinct threads at once.
        void set_frame( index_t vertex, Frame3D frame );

    private:
        class OSTREL_FRAME_FIELD_NO_EXPORT Impl;
        std::unique_ptr< Impl > impl_;
    };
} // namespace ostrel
