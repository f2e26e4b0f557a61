/*
 * Implements the parameterization's computation and the removal of its attributes on the Impl, and
 * forwards each public call to that Impl unchanged. A computation builds one
 * ParameterizationComputation per call and runs its four steps in a fixed order. Removal walks
 * every Block, Surface and Line of the model. The corners attribute sits on Block polyhedra and
 * the singularity flags on Block facets, while Surfaces and Lines hold both on their polygons and
 * their edges.
 */
#include "frame_field/frame_field_parameterization.h"

#include <absl/strings/string_view.h>

#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/detail/parameterization_computation.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/solid_facets.h"

namespace
{
    // Removes the attribute of the name from the managers holding the parameterization of
    // every Block, then every Surface, then every Line mesh.
    void delete_component_attribute(
        const ostrel::BRep& brep, absl::string_view name, bool on_block_facets )
    {
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            // on_block_facets chooses only the Block manager; Surface polygons and Line edges are
            // used either way.
            if( !on_block_facets )
            {
                mesh.polyhedron_attribute_manager().delete_attribute( name );
            }
            // A mesh whose facets were never enabled holds nothing on them.
            else if( mesh.are_facets_enabled() )
            {
                mesh.facets().facet_attribute_manager().delete_attribute( name );
            }
        }
        for( const auto& surface : brep.surfaces() )
        {
            surface.get_mesh().polygon_attribute_manager().delete_attribute( name );
        }
        for( const auto& line : brep.lines() )
        {
            line.mesh().edge_attribute_manager().delete_attribute( name );
        }
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        // save_result comes last, so a throw from an earlier step, such as a failed solve, leaves
        // the values stored by an earlier computation as they were.
        void FrameFieldParameterizationImpl::compute_parameterization( double size )
        {
            ParameterizationComputation computation{ *this, size };
            computation.fix_aligned_components();
            computation.assemble_matrix();
            computation.solve();
            computation.save_result();
        }

        void FrameFieldParameterizationImpl::delete_attributes()
        {
            delete_parameterization_attribute();
            delete_singularity_attribute();
        }

        void FrameFieldParameterizationImpl::delete_parameterization_attribute()
        {
            // false: the corners are kept per Block tetrahedron, in the polyhedron attribute
            // manager.
            delete_component_attribute( brep, parameterization_corners_attribute_name, false );
        }

        void FrameFieldParameterizationImpl::delete_singularity_attribute()
        {
            // true: the flags are kept per Block facet, so the facet manager is used, and only
            // when facets are enabled.
            delete_component_attribute( brep, parameterization_singularities_attribute_name, true );
        }
    } // namespace detail

    FrameFieldParameterization::FrameFieldParameterization( const FrameField& frame_field )
        : impl_{ std::make_unique< detail::FrameFieldParameterizationImpl >( frame_field ) }
    {
    }

    FrameFieldParameterization::~FrameFieldParameterization() = default;

    // Any exception from the computation passes through to the caller unchanged.
    void FrameFieldParameterization::compute_parameterization( double size )
    {
        impl_->compute_parameterization( size );
    }

    void FrameFieldParameterization::delete_attributes()
    {
        impl_->delete_attributes();
    }

    void FrameFieldParameterization::delete_parameterization_attribute()
    {
        impl_->delete_parameterization_attribute();
    }

    void FrameFieldParameterization::delete_singularity_attribute()
    {
        impl_->delete_singularity_attribute();
    }

    absl::flat_hash_map< uuid, std::unique_ptr< PointSet3D > >
    FrameFieldParameterization::extract_points() const
    {
        return impl_->extract_points();
    }

    absl::flat_hash_map< uuid, std::unique_ptr< EdgedCurve3D > >
    FrameFieldParameterization::extract_edges() const
    {
        return impl_->extract_edges();
    }

    absl::flat_hash_map< uuid, std::unique_ptr< PolygonalSurface3D > >
    FrameFieldParameterization::extract_quadrangles() const
    {
        return impl_->extract_quadrangles();
    }

    absl::flat_hash_map< uuid, std::unique_ptr< HybridSolid3D > >
    FrameFieldParameterization::extract_hexahedra() const
    {
        return impl_->extract_hexahedra();
    }
} // namespace ostrel
