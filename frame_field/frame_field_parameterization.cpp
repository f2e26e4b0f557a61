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
    FrameFieldParameterization::FrameFieldParameterization( const FrameField& frame_field )
        : impl_{ std::make_unique< detail::FrameFieldParameterizationImpl >( frame_field ) }
    {
    }

    FrameFieldParameterization::~FrameFieldParameterization() = default;

    void FrameFieldParameterization::compute_parameterization( double size )
    {
        detail::ParameterizationComputation computation{ *impl_, size };
        computation.fix_aligned_components();
        computation.assemble_matrix();
        computation.solve();
        computation.save_result();
    }

    void FrameFieldParameterization::delete_attributes()
    {
        delete_parameterization_attribute();
        delete_singularity_attribute();
    }

    void FrameFieldParameterization::delete_parameterization_attribute()
    {
        delete_component_attribute(
            impl_->brep, detail::parameterization_corners_attribute_name, false );
    }

    void FrameFieldParameterization::delete_singularity_attribute()
    {
        delete_component_attribute(
            impl_->brep, detail::parameterization_singularities_attribute_name, true );
    }
} // namespace ostrel
