#pragma once

#include <memory>

#include <absl/container/flat_hash_map.h>

#include "frame_field/frame_field.h"
#include "frame_field/ostrel_fenric_frame_field_export.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/polygonal_surface.h"

namespace ostrel
{
    namespace detail
    {
        struct FrameFieldParameterizationImpl;
    } // namespace detail

    // A parameterization of a frame field's solid whose three coordinates follow the frames:
    // one parameter unit per length 'size', each coordinate known modulo 1 per vertex and
    // taking whole values on the model's Corners and, along the frame axis that lies across
    // a Surface, on that Surface. The result is stored on the model's component meshes:
    // - "Frame Parameterization at corners": per Block tetrahedron its four corners' three
    //   coordinates, per Surface triangle its three corners' two coordinates, per Line edge
    //   its two ends' one coordinate, each element in one continuous chart;
    // - "Frame Parameterization Singularities": per Block facet, per Surface triangle and
    //   per Line edge, whether the parameterization cannot be made continuous there.
    // The object keeps, per component met by a computation, shared references to those two
    // attributes; they outlive their removal from the meshes.
    //
    // The frame field (and through it the model and solid) must outlive the object.
    class OSTREL_FRAME_FIELD_API FrameFieldParameterization
    {
    public:
        // Name of the vertex attribute of every extracted mesh: the element of the
        // component mesh each vertex comes from.
        static constexpr const char* const mesh_element_attribute_name{
            "mesh_element_attribute_name"
        };

        // Enables the edges and the facets of the frame field's solid.
        explicit FrameFieldParameterization( const FrameField& frame_field );
        ~FrameFieldParameterization();
        FrameFieldParameterization( const FrameFieldParameterization& ) = delete;
        FrameFieldParameterization& operator=( const FrameFieldParameterization& ) = delete;
        FrameFieldParameterization( FrameFieldParameterization&& ) = delete;
        FrameFieldParameterization& operator=( FrameFieldParameterization&& ) = delete;

        // Computes the parameterization with one unit per length 'size' and stores it on the
        // component meshes, overwriting earlier values in place (elements left singular keep
        // their earlier corners). Throws LumivarException, before anything is written:
        // - "[FrameFieldParameterization::compute_parameterization] The size must be a
        //   positive finite number" (one whose inverse overflows counts as zero);
        // - "[FrameFieldParameterization::compute_parameterization] Every Block vertex must
        //   be linked to a vertex of the frame field", and the same with
        //   "[FrameFieldParameterization::fix_aligned_components] Every Surface vertex ..."
        //   or "... Every Corner vertex ..." (a Corner without vertex included), for a
        //   component vertex without a unique vertex or with one the solid does not hold;
        // - "[FrameFieldParameterization::solve] Solving failed: ..." when the system's
        //   coefficients are not finite (coordinates that are not numbers) or too large, or
        //   the least-squares solve misses its tolerance.
        void compute_parameterization( double size );

        // Remove "Frame Parameterization at corners", "Frame Parameterization
        // Singularities", or both (corners first), from every Block, Surface and Line mesh
        // of the model. The attributes this object holds stay with it: extraction still
        // reads them and a later computation writes into them, not onto the meshes.
        void delete_attributes();
        void delete_parameterization_attribute();
        void delete_singularity_attribute();

        // The integer grid of the last computation, one new mesh per component keyed by its
        // uuid: integer points per Block, unit segments per Line, unit squares per Surface,
        // unit cubes per Block. Each new vertex carries, in the vertex attribute
        // mesh_element_attribute_name, the element of the component mesh it was found in.
        // Nothing is merged: a point or cell comes once per element that finds it. The
        // searches rewrite the stored corner parameters of the elements they reach into
        // their seed's chart. Throws std::out_of_range for a component met by no
        // computation, std::bad_cast for a Surface or Block mesh that is not triangulated or
        // tetrahedral, and LumivarException when a mesh has grown since its attributes were
        // deleted.
        absl::flat_hash_map< uuid, std::unique_ptr< PointSet3D > > extract_points() const;
        absl::flat_hash_map< uuid, std::unique_ptr< EdgedCurve3D > > extract_edges() const;
        absl::flat_hash_map< uuid, std::unique_ptr< PolygonalSurface3D > >
        extract_quadrangles() const;
        absl::flat_hash_map< uuid, std::unique_ptr< HybridSolid3D > > extract_hexahedra() const;

    private:
        std::unique_ptr< detail::FrameFieldParameterizationImpl > impl_;
    };
} // namespace ostrel
