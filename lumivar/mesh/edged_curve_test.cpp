/*
 * Tests the edged curve and its builder through their public interface: type names, indices
 * returned on creation, segments and lengths, rejected edits that leave edges and edge attributes
 * unchanged, the order of edges around a vertex as edges are moved, removed and added, and vertex
 * deletion that removes incident edges and renumbers the rest.
 */
#include <gtest/gtest.h>

#include "lumivar/mesh/edged_curve_builder.h"

namespace
{
    using ostrel::EdgesAroundVertex;
    using ostrel::EdgeVertex;
    using ostrel::index_t;
    using ostrel::NO_ID;
    using ostrel::Point2D;
    using ostrel::Point3D;

    TEST( EdgedCurve, TypeNames )
    {
        EXPECT_EQ( ostrel::EdgedCurve2D::create()->mesh_type_name(), "EdgedCurve2D" );
        EXPECT_EQ( ostrel::EdgedCurve3D::create()->mesh_type_name(), "EdgedCurve3D" );
    }

    TEST( EdgedCurve, EdgesAndSegments )
    {
        auto curve = ostrel::EdgedCurve3D::create();
        auto builder = ostrel::EdgedCurveBuilder3D::create( *curve );
        EXPECT_EQ( builder->create_point( Point3D{ { 0, 0, 0 } } ), 0u );
        EXPECT_EQ( builder->create_point( Point3D{ { 3, 4, 0 } } ), 1u );
        EXPECT_EQ( builder->create_point( Point3D{ { 3, 4, 2 } } ), 2u );
        EXPECT_EQ( builder->create_edge( 0, 1 ), 0u );
        // Edge 1 is given as (2, 1), so its local vertex 0 is vertex 2 and its segment runs from
        // (3, 4, 2) down to (3, 4, 0).
        EXPECT_EQ( builder->create_edge( 2, 1 ), 1u );
        ASSERT_EQ( curve->nb_edges(), 2u );
        EXPECT_EQ( curve->edge_attribute_manager().nb_elements(), 2u );
        EXPECT_EQ( curve->edge_vertex( { 1, 0 } ), 2u );
        EXPECT_EQ( curve->edge_vertex( { 1, 1 } ), 1u );
        const auto segment = curve->segment( 1 );
        EXPECT_EQ( segment.vertices()[0], Point3D( { 3, 4, 2 } ) );
        EXPECT_EQ( segment.vertices()[1], Point3D( { 3, 4, 0 } ) );
        // Edge 0 spans (0, 0, 0) to (3, 4, 0), giving sqrt(9 + 16) = 5; edge 1 differs only in z,
        // by 2.
        EXPECT_DOUBLE_EQ( curve->edge_length( 0 ), 5. );
        EXPECT_DOUBLE_EQ( curve->edge_length( 1 ), 2. );

        auto curve2d = ostrel::EdgedCurve2D::create();
        auto builder2d = ostrel::EdgedCurveBuilder2D::create( *curve2d );
        builder2d->create_point( Point2D{ { 1, 1 } } );
        builder2d->create_point( Point2D{ { 2, 1 } } );
        // The reversed order (1, 0) does not change the length from (2, 1) to (1, 1).
        builder2d->create_edge( 1, 0 );
        EXPECT_DOUBLE_EQ( curve2d->edge_length( 0 ), 1. );
    }

    TEST( EdgedCurve, RejectedEdgesChangeNothing )
    {
        auto curve = ostrel::EdgedCurve3D::create();
        auto builder = ostrel::EdgedCurveBuilder3D::create( *curve );
        builder->create_vertices( 2 );
        builder->create_edge( 0, 1 );
        // Only vertices 0 and 1 exist, so vertex 2 is rejected.
        EXPECT_THROW( builder->create_edge( 0, 2 ), ostrel::LumivarException );
        // Only edge 0 exists, local index 2 is past the two ends, and vertex 5 does not exist.
        EXPECT_THROW( builder->set_edge_vertex( { 1, 0 }, 0 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_edge_vertex( { 0, 2 }, 0 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_edge_vertex( { 0, 1 }, 5 ), ostrel::LumivarException );
        // Two flags for one edge is a size mismatch, so nothing is removed.
        EXPECT_THROW( builder->delete_edges( { true, true } ), ostrel::LumivarException );
        ASSERT_EQ( curve->nb_edges(), 1u );
        EXPECT_EQ( curve->edge_vertices( 0 ), ( std::array< index_t, 2 >{ 0, 1 } ) );
        EXPECT_EQ( curve->edge_attribute_manager().nb_elements(), 1u );
    }

    TEST( EdgedCurve, EdgesAroundVertexInEdgeOrder )
    {
        auto curve = ostrel::EdgedCurve3D::create();
        auto builder = ostrel::EdgedCurveBuilder3D::create( *curve );
        builder->create_vertices( 4 );
        builder->create_edge( 1, 2 );
        builder->create_edge( 0, 1 );
        builder->create_edge( 1, 3 );
        // Vertex 1 is local 0 of edge 0, local 1 of edge 1 and local 0 of edge 2, listed by edge
        // index.
        EXPECT_EQ( curve->edges_around_vertex( 1 ),
            ( EdgesAroundVertex{ EdgeVertex{ 0, 0 }, EdgeVertex{ 1, 1 }, EdgeVertex{ 2, 0 } } ) );
        EXPECT_EQ( curve->edges_around_vertex( 3 ), ( EdgesAroundVertex{ EdgeVertex{ 2, 1 } } ) );
        // Moving local 0 of edge 0 to vertex 3 drops it from vertex 1's list and puts it ahead of
        // edge 2 in vertex 3's.
        builder->set_edge_vertex( { 0, 0 }, 3 );
        EXPECT_EQ( curve->edges_around_vertex( 1 ),
            ( EdgesAroundVertex{ EdgeVertex{ 1, 1 }, EdgeVertex{ 2, 0 } } ) );
        EXPECT_EQ( curve->edges_around_vertex( 3 ),
            ( EdgesAroundVertex{ EdgeVertex{ 0, 0 }, EdgeVertex{ 2, 1 } } ) );
        // Removing edge 1 shifts edge 2 to index 1; vertex 0 loses its only edge.
        const auto old2new = builder->delete_edges( { false, true, false } );
        EXPECT_EQ( old2new, ( std::vector< index_t >{ 0, NO_ID, 1 } ) );
        EXPECT_EQ( curve->edges_around_vertex( 1 ), ( EdgesAroundVertex{ EdgeVertex{ 1, 0 } } ) );
        EXPECT_TRUE( curve->edges_around_vertex( 0 ).empty() );
        const auto vertex = builder->create_vertex();
        EXPECT_TRUE( curve->edges_around_vertex( vertex ).empty() );
        builder->create_edge( vertex, 1 );
        // The edge created as (vertex, 1) becomes edge 2, with vertex 1 as its local 1.
        EXPECT_EQ( curve->edges_around_vertex( 1 ),
            ( EdgesAroundVertex{ EdgeVertex{ 1, 0 }, EdgeVertex{ 2, 1 } } ) );
    }

    TEST( EdgedCurve, DeletedVerticesTakeTheirEdges )
    {
        auto curve = ostrel::EdgedCurve3D::create();
        auto builder = ostrel::EdgedCurveBuilder3D::create( *curve );
        for( index_t k = 0; k < 4; k++ )
        {
            builder->create_point( Point3D{ { static_cast< double >( k ), 0, 0 } } );
        }
        builder->create_edge( 0, 1 );
        builder->create_edge( 1, 2 );
        builder->create_edge( 2, 3 );
        // Deleting vertex 1 takes edges 0 and 1 with it; edge (2, 3) becomes edge 0 with its ends
        // renumbered to (1, 2).
        const auto old2new = builder->delete_vertices( { false, true, false, false } );
        EXPECT_EQ( old2new, ( std::vector< index_t >{ 0, NO_ID, 1, 2 } ) );
        ASSERT_EQ( curve->nb_edges(), 1u );
        EXPECT_EQ( curve->edge_vertices( 0 ), ( std::array< index_t, 2 >{ 1, 2 } ) );
        EXPECT_EQ( curve->edge_attribute_manager().nb_elements(), 1u );
        // The points move with their vertices, x = 2 and x = 3, so the length is 1.
        EXPECT_DOUBLE_EQ( curve->edge_length( 0 ), 1. );
        EXPECT_TRUE( curve->edges_around_vertex( 0 ).empty() );
        EXPECT_EQ( curve->edges_around_vertex( 2 ), ( EdgesAroundVertex{ EdgeVertex{ 0, 1 } } ) );
    }
} // namespace
