#pragma once

#include <absl/container/flat_hash_map.h>

#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/ostrel_fenric_frame_field_export.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/model/brep.h"

namespace ostrel
{
    namespace detail
    {
        // What a FrameFieldParameterization keeps between its calls: the frame field it works
        // on and, per component met by a computation (keyed by uuid), the pair of attributes
        // holding that component's result. Entries are added by the computations and never
        // removed.
        struct OSTREL_FRAME_FIELD_API FrameFieldParameterizationImpl
        {
            // Enables the edges, then the facets, of the frame field's solid: every
            // computation walks both.
            explicit FrameFieldParameterizationImpl( const FrameField& frame_field_in );
            ~FrameFieldParameterizationImpl();
            FrameFieldParameterizationImpl( const FrameFieldParameterizationImpl& ) = delete;
            FrameFieldParameterizationImpl& operator=(
                const FrameFieldParameterizationImpl& ) = delete;

            const FrameField& frame_field;
            const BRep& brep;
            // Its vertices are the model's unique vertices.
            const TetrahedralSolid3D& solid;
            absl::flat_hash_map< uuid, ParameterizationAttributes< 3 > > block_attributes;
            absl::flat_hash_map< uuid, ParameterizationAttributes< 2 > > surface_attributes;
            absl::flat_hash_map< uuid, ParameterizationAttributes< 1 > > line_attributes;
        };

        // Lets the library's internals and tests reach the state of a parameterization.
        struct FrameFieldParameterizationAccess
        {
            static const FrameFieldParameterizationImpl& impl(
                const FrameFieldParameterization& parameterization )
            {
                return *parameterization.impl_;
            }
        };
    } // namespace detail
} // namespace ostrel
