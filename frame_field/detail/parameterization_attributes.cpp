/*
 * Gets, from a mesh's attribute managers, the two attributes of a parameterization: corner
 * parameters per element and a boolean singularity flag, both stored under shared names. Surface
 * and line meshes keep both on one manager, their polygons or edges. A solid keeps corners on its
 * polyhedra and flags on its facets, whose manager is reached only after facets are enabled.
 */
#include "frame_field/detail/parameterization_attributes.h"

#include "lumivar/basic/attribute_manager.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            // The corner type depends on the dimension; the default value is a default-constructed
            // Corners.
            template < index_t dimension >
            std::shared_ptr<
                VariableAttribute< typename ParameterizationAttributes< dimension >::Corners > >
            find_or_create_corners( AttributeManager& manager )
            {
                using Corners = typename ParameterizationAttributes< dimension >::Corners;
                return manager.find_or_create_attribute< VariableAttribute, Corners >(
                    parameterization_corners_attribute_name, Corners{}, AttributeFlags{} );
            }

            std::shared_ptr< VariableAttribute< bool > > find_or_create_singularities(
                AttributeManager& manager )
            {
                // New flags default to false.
                return manager.find_or_create_attribute< VariableAttribute, bool >(
                    parameterization_singularities_attribute_name, false, AttributeFlags{} );
            }

            // The pair on one manager: the flags are on the same elements as the corners.
            template < index_t dimension >
            ParameterizationAttributes< dimension > find_or_create_attributes(
                AttributeManager& manager )
            {
                ParameterizationAttributes< dimension > attributes;
                attributes.corners = find_or_create_corners< dimension >( manager );
                attributes.singularities = find_or_create_singularities( manager );
                return attributes;
            }
        } // namespace

        // Unlike the surface and line cases, the pair here spans two managers, so the shared
        // helper is not used.
        ParameterizationAttributes< 3 > create_block_parameterization_attributes(
            const SolidMesh3D& mesh )
        {
            ParameterizationAttributes< 3 > attributes;
            attributes.corners = find_or_create_corners< 3 >( mesh.polyhedron_attribute_manager() );
            // Facets are enabled before facets() is called to reach their attribute manager.
            mesh.enable_facets();
            attributes.singularities =
                find_or_create_singularities( mesh.facets().facet_attribute_manager() );
            return attributes;
        }

        ParameterizationAttributes< 2 > create_surface_parameterization_attributes(
            const SurfaceMesh3D& mesh )
        {
            // Corners and singularity flags both live on the polygons.
            return find_or_create_attributes< 2 >( mesh.polygon_attribute_manager() );
        }

        ParameterizationAttributes< 1 > create_line_parameterization_attributes(
            const EdgedCurve3D& mesh )
        {
            // Corners and singularity flags both live on the edges.
            return find_or_create_attributes< 1 >( mesh.edge_attribute_manager() );
        }
    } // namespace detail
} // namespace ostrel
