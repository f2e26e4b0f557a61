/*
 * Checks that a 3D point set keeps its vertex attributes sized with its vertices as points and
 * blank vertices are added. It checks that deleting vertices compacts both positions and attribute
 * values and returns an old-to-new map. It also checks that a bad deletion mask or a position
 * write past the last vertex throws without changing the vertex count.
 */
#include "lumivar/mesh/point_set_builder.h"

#include <gtest/gtest.h>

namespace
{
    TEST( PointSet, VerticesAndAttributesStayInStep )
    {
        auto points = ostrel::PointSet3D::create();
        EXPECT_EQ( points->mesh_type_name(), "PointSet3D" );
        auto builder = ostrel::PointSetBuilder3D::create( *points );
        auto weights =
            points->vertex_attribute_manager()
                .find_or_create_attribute< ostrel::VariableAttribute, double >( "weight", 0.5 );
        EXPECT_EQ( builder->create_point( ostrel::Point3D{ { 1, 2, 3 } } ), 0u );
        EXPECT_EQ( builder->create_point( ostrel::Point3D{ { 4, 5, 6 } } ), 1u );
        EXPECT_EQ( builder->create_vertices( 2 ), 2u );
        ASSERT_EQ( points->nb_vertices(), 4u );
        EXPECT_EQ( weights->nb_elements(), 4u );
        EXPECT_EQ( weights->value( 3 ), 0.5 );
        EXPECT_EQ( points->point( 1 ), ostrel::Point3D( { 4, 5, 6 } ) );
        // create_vertices adds vertices without positions, which read back as a
        // default-constructed Point3D.
        EXPECT_EQ( points->point( 3 ), ostrel::Point3D{} );
        weights->set_value( 1, 2. );

        // A true entry deletes: vertices 0 and 2 go, so old 1 becomes 0 and old 3 becomes 1, and
        // the weight 2 set on old vertex 1 moves to index 0.
        const auto old2new = builder->delete_vertices( { true, false, true, false } );
        EXPECT_EQ(
            old2new, ( std::vector< ostrel::index_t >{ ostrel::NO_ID, 0, ostrel::NO_ID, 1 } ) );
        ASSERT_EQ( points->nb_vertices(), 2u );
        EXPECT_EQ( points->point( 0 ), ostrel::Point3D( { 4, 5, 6 } ) );
        EXPECT_EQ( weights->value( 0 ), 2. );
        // A mask shorter than the vertex count throws and leaves the set as it was.
        EXPECT_THROW( builder->delete_vertices( { true } ), ostrel::LumivarException );
        EXPECT_EQ( points->nb_vertices(), 2u );

        // Positions are only written for existing vertices.
        EXPECT_THROW(
            builder->set_point( 2, ostrel::Point3D{ { 7, 8, 9 } } ), ostrel::LumivarException );
        EXPECT_EQ( points->nb_vertices(), 2u );
        // Old vertex 3, created blank, is now vertex 1 and still holds the default point.
        EXPECT_EQ( points->point( 1 ), ostrel::Point3D{} );
    }
} // namespace
