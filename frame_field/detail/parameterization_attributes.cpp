#include "frame_field/detail/parameterization_attributes.h"

namespace ostrel
{
    namespace detail
    {
        ParameterizationAttributes< 3 > create_block_parameterization_attributes(
            const SolidMesh3D& mesh )
        {
            ParameterizationAttributes< 3 > attributes;
            attributes.corners =
                mesh.polyhedron_attribute_manager()
                    .find_or_create_attribute< VariableAttribute,
                        ParameterizationAttributes< 3 >::Corners >(
                        parameterization_corners_attribute_name,
                        ParameterizationAttributes< 3 >::Corners{}, AttributeFlags{} );
            mesh.enable_facets();
            attributes.singularities =
                mesh.facets()
                    .facet_attribute_manager()
                    .find_or_create_attribute< VariableAttribute, bool >(
                        parameterization_singularities_attribute_name, false,
                        AttributeFlags{} );
            return attributes;
        }

        ParameterizationAttributes< 2 > create_surface_parameterization_attributes(
            const SurfaceMesh3D& mesh )
        {
            auto& manager = mesh.polygon_attribute_manager();
            ParameterizationAttributes< 2 > attributes;
            attributes.corners = manager.find_or_create_attribute< VariableAttribute,
                ParameterizationAttributes< 2 >::Corners >(
                parameterization_corners_attribute_name,
                ParameterizationAttributes< 2 >::Corners{}, AttributeFlags{} );
            attributes.singularities = manager.find_or_create_attribute< VariableAttribute,
                bool >( parameterization_singularities_attribute_name, false,
                AttributeFlags{} );
            return attributes;
        }

        ParameterizationAttributes< 1 > create_line_parameterization_attributes(
            const EdgedCurve3D& mesh )
        {
            auto& manager = mesh.edge_attribute_manager();
            ParameterizationAttributes< 1 > attributes;
            attributes.corners = manager.find_or_create_attribute< VariableAttribute,
                ParameterizationAttributes< 1 >::Corners >(
                parameterization_corners_attribute_name,
                ParameterizationAttributes< 1 >::Corners{}, AttributeFlags{} );
            attributes.singularities = manager.find_or_create_attribute< VariableAttribute,
                bool >( parameterization_singularities_attribute_name, false,
                AttributeFlags{} );
            return attributes;
        }
    } // namespace detail
} // namespace ostrel
