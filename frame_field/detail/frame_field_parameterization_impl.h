#pragma once

#include <memory>

#include <absl/container/flat_hash_map.h>

#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/model/brep.h"

namespace ostrel
{
    namespace detail
    {
        // What FrameFieldParameterization does, with what it keeps between its calls: the
        // frame field it works on and, per component met by a computation (keyed by uuid),
        // the pair of attributes holding that component's result. Entries are added by the
        // computations and never removed. The public class forwards to it; tests and
        // measurements use it directly to see that state.
        struct FrameFieldParameterizationImpl
        {
            // Enables the edges, then the facets, of the frame field's solid: every
            // computation walks both.
            explicit FrameFieldParameterizationImpl( const FrameField& frame_field_in );
            ~FrameFieldParameterizationImpl();
            FrameFieldParameterizationImpl( const FrameFieldParameterizationImpl& ) = delete;
            FrameFieldParameterizationImpl& operator=(
                const FrameFieldParameterizationImpl& ) = delete;

            // What the public operations of the same names do.
            void compute_parameterization( double size );
            void delete_attributes();
            void delete_parameterization_attribute();
            void delete_singularity_attribute();
            absl::flat_hash_map< uuid, std::unique_ptr< PointSet3D > > extract_points() const;
            absl::flat_hash_map< uuid, std::unique_ptr< EdgedCurve3D > > extract_edges() const;
            absl::flat_hash_map< uuid, std::unique_ptr< PolygonalSurface3D > >
            extract_quadrangles() const;
            absl::flat_hash_map< uuid, std::unique_ptr< HybridSolid3D > > extract_hexahedra() const;

            const FrameField& frame_field;
            const BRep& brep;
            // Its vertices are the model's unique vertices.
            const TetrahedralSolid3D& solid;
            absl::flat_hash_map< uuid, ParameterizationAttributes< 3 > > block_attributes;
            absl::flat_hash_map< uuid, ParameterizationAttributes< 2 > > surface_attributes;
            absl::flat_hash_map< uuid, ParameterizationAttributes< 1 > > line_attributes;
        };
    } // namespace detail
} // namespace ostrel
