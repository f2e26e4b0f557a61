/*
 * Checks the three functions that find or create a component mesh's parameterization pair. Block
 * corners live on tetrahedra and Block flags on facets; Surface and Line pairs live on their
 * polygons and edges. The tests cover sizes, the zero-point and false defaults, and that a second
 * call hands back the same shared attributes with their values kept. They also check that a
 * corners name already held with another storage makes the call throw. Each test builds its own
 * small mesh with the library's builders.
 */
#include "frame_field/detail/parameterization_attributes.h"

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"

namespace
{
    using namespace ostrel;
    using detail::parameterization_corners_attribute_name;
    using detail::parameterization_singularities_attribute_name;

    // Two tetrahedra sharing the face (1, 2, 3): five vertices, one inner facet.
    std::unique_ptr< TetrahedralSolid3D > two_tetrahedra()
    {
        auto mesh = TetrahedralSolid3D::create();
        auto builder = TetrahedralSolidBuilder3D::create( *mesh );
        builder->create_vertices( 5 );
        builder->create_tetrahedron( { { 0, 1, 2, 3 } } );
        builder->create_tetrahedron( { { 4, 1, 2, 3 } } );
        return mesh;
    }

    TEST( ParameterizationAttributes, BlockCornersOnTetrahedraFlagsOnFacets )
    {
        const auto mesh = two_tetrahedra();
        const auto attributes = detail::create_block_parameterization_attributes( *mesh );
        ASSERT_TRUE( mesh->are_facets_enabled() );
        EXPECT_EQ( attributes.corners->nb_elements(), 2u );
        // The corners default is an array of four value-initialized points, so an untouched
        // tetrahedron reads as all zero.
        EXPECT_EQ( attributes.corners->value( 1 ), ( std::array< Point3D, 4 >{} ) );
        EXPECT_EQ( attributes.singularities->nb_elements(), mesh->facets().nb_facets() );
        // Four facets per tetrahedron, with the shared face counted once: 4 + 4 - 1 = 7.
        EXPECT_EQ( attributes.singularities->nb_elements(), 7u );
        // Facet 6, the last one, still holds the false default.
        EXPECT_FALSE( attributes.singularities->value( 6 ) );
        EXPECT_TRUE( mesh->polyhedron_attribute_manager().attribute_exists(
            parameterization_corners_attribute_name ) );
        EXPECT_TRUE( mesh->facets().facet_attribute_manager().attribute_exists(
            parameterization_singularities_attribute_name ) );
        // The corners attribute is created with default properties, no flag set.
        EXPECT_EQ( attributes.corners->properties(), AttributeFlags{} );
    }

    TEST( ParameterizationAttributes, ExistingAttributesAreTakenOverWithTheirValues )
    {
        const auto mesh = two_tetrahedra();
        const auto first = detail::create_block_parameterization_attributes( *mesh );
        std::array< Point3D, 4 > corners;
        corners[2] = Point3D{ { 1., 2., 3. } };
        first.corners->set_value( 1, corners );
        // Values written through the first pair must be seen through the second.
        first.singularities->set_value( 3, true );
        const auto second = detail::create_block_parameterization_attributes( *mesh );
        // Comparing shared pointers compares the objects held, so this proves the same attribute
        // and not a copy.
        EXPECT_EQ( second.corners, first.corners );
        EXPECT_EQ( second.singularities, first.singularities );
        EXPECT_EQ( second.corners->value( 1 ), corners );
        EXPECT_TRUE( second.singularities->value( 3 ) );
    }

    TEST( ParameterizationAttributes, SurfacePairOnTriangles )
    {
        auto mesh = TriangulatedSurface3D::create();
        auto builder = TriangulatedSurfaceBuilder3D::create( *mesh );
        builder->create_vertices( 4 );
        builder->create_triangle( { { 0, 1, 2 } } );
        builder->create_triangle( { { 0, 2, 3 } } );
        // Three triangles around vertex 0, each with one corners entry and one flag.
        builder->create_triangle( { { 0, 3, 1 } } );
        const auto attributes = detail::create_surface_parameterization_attributes( *mesh );
        EXPECT_EQ( attributes.corners->nb_elements(), 3u );
        EXPECT_EQ( attributes.singularities->nb_elements(), 3u );
        EXPECT_EQ( attributes.corners->default_value(), ( std::array< Point2D, 3 >{} ) );
        EXPECT_FALSE( attributes.singularities->default_value() );
        // The corners and flags are the only polygon attributes the call adds.
        EXPECT_EQ( mesh->polygon_attribute_manager().attribute_names().size(), 2u );
    }

    TEST( ParameterizationAttributes, LinePairOnEdges )
    {
        auto mesh = EdgedCurve3D::create();
        auto builder = EdgedCurveBuilder3D::create( *mesh );
        builder->create_vertices( 3 );
        builder->create_edge( 0, 1 );
        builder->create_edge( 1, 2 );
        const auto attributes = detail::create_line_parameterization_attributes( *mesh );
        EXPECT_EQ( attributes.corners->nb_elements(), 2u );
        EXPECT_EQ( attributes.singularities->nb_elements(), 2u );
        // New edges get the defaults.
        builder->create_edge( 2, 0 );
        EXPECT_EQ( attributes.corners->value( 2 ), ( std::array< Point1D, 2 >{} ) );
        EXPECT_FALSE( attributes.singularities->value( 2 ) );
    }

    TEST( ParameterizationAttributes, NameHeldWithAnotherTypeAndSharedThrows )
    {
        auto mesh = EdgedCurve3D::create();
        // A double attribute under the corners name: the later request for point arrays under that
        // name meets storage of another kind. other keeps it held for the whole test.
        const auto other =
            mesh->edge_attribute_manager().find_or_create_attribute< VariableAttribute, double >(
                parameterization_corners_attribute_name, 0. );
        try
        {
            detail::create_line_parameterization_attributes( *mesh );
            // Reached only when the call returns instead of throwing.
            FAIL() << "no exception";
        }
        catch( const LumivarException& exception )
        {
            EXPECT_STREQ( exception.what(),
                "[AttributeManager::find_or_create_attribute] Do not instantiate an attribute "
                "if an instantiated attribute of the same name with different storage already "
                "exists." );
        }
    }
} // namespace
