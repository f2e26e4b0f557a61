/*
 * Tests the surface meshes and their builders. Each test makes a surface with create, gets a
 * builder bound to it, adds points and polygons through the builder, then checks what the
 * surface's queries report. The cases cover local vertex and edge numbering, input the builder
 * refuses, adjacency computation and how it treats links already set, and deletion of polygons and
 * vertices with renumbering. They also cover polygons around a vertex and polygon and vertex
 * normals. Most tests place vertex k at (k, k², 0) through add_points, so every coordinate used in
 * an expectation follows from the index.
 */
#include <array>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "lumivar/mesh/polygonal_surface_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/testing/surface_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::NO_ID;
    using ostrel::Point2D;
    using ostrel::Point3D;
    using ostrel::PolygonEdge;
    using ostrel::PolygonVertex;
    using ostrel::Vector3D;

    // Adds points (k, k², 0) for k = 0 to nb - 1.
    template < typename Builder >
    void add_points( Builder& builder, index_t nb )
    {
        for( index_t k = 0; k < nb; k++ )
        {
            const auto x = static_cast< double >( k );
            // Every caller starts from an empty builder, so vertex k gets index k. For example, nb
            // = 4 gives (0,0,0), (1,1,0), (2,4,0) and (3,9,0).
            builder.create_point( Point3D{ { x, x * x, 0. } } );
        }
    }

    // Keeps the surface and its builder together. The builder holds a reference to the surface,
    // and members are destroyed in reverse order, so the builder goes before the surface it refers
    // to.
    struct TriangleStrip
    {
        std::unique_ptr< ostrel::TriangulatedSurface3D > surface;
        std::unique_ptr< ostrel::TriangulatedSurfaceBuilder3D > builder;
    };

    // Triangles (0 1 2), (2 1 3), (2 3 4) on the points of add_points, linked.
    TriangleStrip three_triangle_strip()
    {
        TriangleStrip strip;
        strip.surface = ostrel::TriangulatedSurface3D::create();
        strip.builder = ostrel::TriangulatedSurfaceBuilder3D::create( *strip.surface );
        add_points( *strip.builder, 5 );
        strip.builder->create_triangle( { 0, 1, 2 } );
        strip.builder->create_triangle( { 2, 1, 3 } );
        strip.builder->create_triangle( { 2, 3, 4 } );
        // Links triangle 1's edge 0 (2-1) with triangle 0's edge 1 (1-2), and triangle 1's edge 2
        // (3-2) with triangle 2's edge 0 (2-3). Every other edge is border.
        strip.builder->compute_polygon_adjacencies();
        return strip;
    }

    void expect_vector_near( const Vector3D& actual, const Vector3D& expected )
    {
        for( ostrel::local_index_t i = 0; i < 3; i++ )
        {
            // Unary plus promotes the index to int, so a narrow integer type prints as a number
            // rather than a character.
            EXPECT_NEAR( actual.value( i ), expected.value( i ), 1e-12 ) << "coordinate " << +i;
        }
    }

    TEST( SurfaceMesh, TypeNames )
    {
        EXPECT_EQ(
            ostrel::TriangulatedSurface2D::create()->mesh_type_name(), "TriangulatedSurface2D" );
        EXPECT_EQ(
            ostrel::TriangulatedSurface3D::create()->mesh_type_name(), "TriangulatedSurface3D" );
        EXPECT_EQ( ostrel::PolygonalSurface2D::create()->mesh_type_name(), "PolygonalSurface2D" );
        EXPECT_EQ( ostrel::PolygonalSurface3D::create()->mesh_type_name(), "PolygonalSurface3D" );
    }

    TEST( SurfaceMesh, PolygonVerticesAndEdgesInLocalOrder )
    {
        auto surface = ostrel::PolygonalSurface3D::create();
        auto builder = ostrel::PolygonalSurfaceBuilder3D::create( *surface );
        add_points( *builder, 6 );
        // create_polygon returns the previous polygon count, so the first call gives 0 and the
        // second gives 1.
        EXPECT_EQ( builder->create_polygon( std::vector< index_t >{ 0, 1, 2, 3 } ), 0u );
        EXPECT_EQ( builder->create_polygon( std::vector< index_t >{ 3, 4, 5 } ), 1u );
        ASSERT_EQ( surface->nb_polygons(), 2u );
        EXPECT_EQ( surface->nb_polygon_vertices( 0 ), 4 );
        EXPECT_EQ( surface->nb_polygon_vertices( 1 ), 3 );
        EXPECT_EQ( surface->polygon_vertex( { 1, 2 } ), 5u );
        EXPECT_EQ( surface->polygon_vertices( 0 ), ( ostrel::PolygonVertices{ 0, 1, 2, 3 } ) );
        // Local edge e joins local vertices e and (e + 1) mod n.
        EXPECT_EQ( surface->polygon_edge_vertex( { 0, 2 }, 0 ), 2u );
        EXPECT_EQ( surface->polygon_edge_vertex( { 0, 2 }, 1 ), 3u );
        // Edge 3 of the quad wraps round to local vertices 3 and 0, so it ends at vertex 0. Edge 2
        // of the triangle (3 4 5) likewise ends at vertex 3.
        EXPECT_EQ( surface->polygon_edge_vertex( { 0, 3 }, 1 ), 0u );
        EXPECT_EQ( surface->polygon_edge_vertex( { 1, 2 }, 1 ), 3u );
        // No adjacency has been computed, so every edge is unlinked and counts as border.
        EXPECT_FALSE( surface->polygon_adjacent( { 0, 0 } ) );
        EXPECT_TRUE( surface->is_edge_on_border( { 1, 1 } ) );
        // Mean of (0,0), (1,1), (2,4) and (3,9): x = 6 / 4 = 1.5 and y = 14 / 4 = 3.5.
        const auto barycenter = surface->polygon_barycenter( 0 );
        EXPECT_DOUBLE_EQ( barycenter.value( 0 ), 1.5 );
        EXPECT_DOUBLE_EQ( barycenter.value( 1 ), 3.5 );
    }

    TEST( SurfaceMesh, RejectedPolygonsChangeNothing )
    {
        auto surface = ostrel::TriangulatedSurface3D::create();
        auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
        add_points( *builder, 4 );
        builder->create_triangle( { 0, 1, 2 } );
        // Vertex 4 does not exist; only 0 to 3 were added.
        EXPECT_THROW( builder->create_triangle( { 0, 1, 4 } ), ostrel::LumivarException );
        // A triangulated surface refuses four vertices, and no surface accepts two.
        EXPECT_THROW( builder->create_polygon( std::vector< index_t >{ 0, 1, 2, 3 } ),
            ostrel::LumivarException );
        EXPECT_THROW(
            builder->create_polygon( std::vector< index_t >{ 0, 1 } ), ostrel::LumivarException );
        // Local vertex 3 is beyond a triangle's 0 to 2. In the next call, vertex 9 does not exist.
        EXPECT_THROW( builder->set_polygon_vertex( { 0, 3 }, 1 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_polygon_vertex( { 0, 1 }, 9 ), ostrel::LumivarException );
        // Polygon 1 does not exist, whether it is named as the adjacent or as the edge's own
        // polygon.
        EXPECT_THROW( builder->set_polygon_adjacent( { 0, 0 }, 1 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_polygon_adjacent( { 1, 0 }, 0 ), ostrel::LumivarException );
        // Two flags for one polygon are refused.
        EXPECT_THROW( builder->delete_polygons( { true, false } ), ostrel::LumivarException );
        // After all the throws, the single triangle, its attribute row and its unlinked edge are
        // unchanged.
        EXPECT_EQ( surface->nb_polygons(), 1u );
        EXPECT_EQ( surface->polygon_vertices( 0 ), ( ostrel::PolygonVertices{ 0, 1, 2 } ) );
        EXPECT_EQ( surface->polygon_attribute_manager().nb_elements(), 1u );
        EXPECT_TRUE( surface->is_edge_on_border( { 0, 0 } ) );
    }

    TEST( SurfaceMesh, BuilderOfTheMeshType )
    {
        auto triangulated = ostrel::TriangulatedSurface3D::create();
        // The base-class factory picks the builder from the mesh's type, so this one is
        // triangulated and keeps the three-vertex rule.
        auto builder = ostrel::SurfaceMeshBuilder3D::create( *triangulated );
        add_points( *builder, 4 );
        EXPECT_THROW( builder->create_polygon( std::vector< index_t >{ 0, 1, 2, 3 } ),
            ostrel::LumivarException );
        EXPECT_NE(
            dynamic_cast< ostrel::TriangulatedSurfaceBuilder3D* >( builder.get() ), nullptr );
        auto polygonal = ostrel::PolygonalSurface3D::create();
        auto polygonal_builder = ostrel::SurfaceMeshBuilder3D::create( *polygonal );
        add_points( *polygonal_builder, 4 );
        EXPECT_EQ( polygonal_builder->create_polygon( std::vector< index_t >{ 0, 1, 2, 3 } ), 0u );
    }

    TEST( SurfaceMesh, TrianglesInLocalOrder )
    {
        auto surface = ostrel::TriangulatedSurface2D::create();
        auto builder = ostrel::TriangulatedSurfaceBuilder2D::create( *surface );
        builder->create_point( Point2D{ { 0, 0 } } );
        builder->create_point( Point2D{ { 2, 0 } } );
        builder->create_point( Point2D{ { 0, 3 } } );
        builder->reserve_triangles( 1 );
        // Starting at vertex 2 shows that triangle() keeps the given order rather than sorting: it
        // gives the points of 2, 0 and 1.
        builder->create_triangle( { 2, 0, 1 } );
        const auto triangle = surface->triangle( 0 );
        EXPECT_EQ( triangle.vertices()[0], Point2D( { 0, 3 } ) );
        EXPECT_EQ( triangle.vertices()[1], Point2D( { 0, 0 } ) );
        EXPECT_EQ( triangle.vertices()[2], Point2D( { 2, 0 } ) );
    }

    // Triangles 0 (0 1 2) and 1 (2 1 3) share the edge 1-2; a third triangle may follow.
    struct AdjacencyCase
    {
        const char* name;
        // Vertices of a third triangle, or none (first entry NO_ID).
        std::array< index_t, 3 > third;
        // Link set before the computation: (edge, adjacent), or edge polygon NO_ID for none.
        PolygonEdge preset_edge;
        index_t preset_adjacent;
        // Expected after the computation: adjacents of edge 1 of triangle 0 and edge 0 of
        // triangle 1 (the shared edge seen from each side).
        absl::optional< index_t > expected_from_0;
        absl::optional< index_t > expected_from_1;
    };

    TEST( SurfaceMesh, ComputedAdjacencies )
    {
        // The shared edge runs 1-2 in triangle 0 and 2-1 in triangle 1. In case two, a link
        // already pointing the right way does not block the other side. In case three, triangle 2
        // (0 3 4) shares no edge, yet triangle 0 already points to it, so triangle 1 stays
        // unlinked. In case four, triangle 2 (1 4 2) also uses 1-2, which makes the edge
        // non-manifold and leaves it unlinked on every side.
        const std::vector< AdjacencyCase > cases{
            { "two triangles", { NO_ID, 0, 0 }, {}, NO_ID, 1u, 0u },
            { "link already set one way", { NO_ID, 0, 0 }, { 0, 1 }, 1, 1u, 0u },
            { "link set to a third triangle stays", { 0, 3, 4 }, { 0, 1 }, 2, 2u, absl::nullopt },
            { "edge of three triangles", { 1, 4, 2 }, {}, NO_ID, absl::nullopt, absl::nullopt },
        };
        for( const auto& test : cases )
        {
            // Labels any failure below with the case name.
            SCOPED_TRACE( test.name );
            auto surface = ostrel::TriangulatedSurface3D::create();
            auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
            add_points( *builder, 5 );
            builder->create_triangle( { 0, 1, 2 } );
            builder->create_triangle( { 2, 1, 3 } );
            if( test.third[0] != NO_ID )
            {
                builder->create_triangle( test.third );
            }
            if( test.preset_edge.polygon_id != NO_ID )
            {
                builder->set_polygon_adjacent( test.preset_edge, test.preset_adjacent );
            }
            builder->compute_polygon_adjacencies();
            EXPECT_EQ( surface->polygon_adjacent( { 0, 1 } ), test.expected_from_0 );
            EXPECT_EQ( surface->polygon_adjacent( { 1, 0 } ), test.expected_from_1 );
            // Border edges stay empty.
            EXPECT_FALSE( surface->polygon_adjacent( { 0, 0 } ) );
            // These are 0-1 and 2-0 of triangle 0 and 1-3 and 3-2 of triangle 1; no third triangle
            // here repeats them.
            EXPECT_FALSE( surface->polygon_adjacent( { 0, 2 } ) );
            EXPECT_FALSE( surface->polygon_adjacent( { 1, 1 } ) );
            EXPECT_FALSE( surface->polygon_adjacent( { 1, 2 } ) );
        }
    }

    TEST( SurfaceMesh, ComputationKeepsLinksSetByHand )
    {
        auto surface = ostrel::TriangulatedSurface3D::create();
        auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
        add_points( *builder, 4 );
        builder->create_triangle( { 0, 1, 2 } );
        builder->create_triangle( { 2, 1, 3 } );
        // A border edge linked by hand: the computation leaves it alone.
        builder->set_polygon_adjacent( { 0, 0 }, 1 );
        builder->compute_polygon_adjacencies();
        // Edge 0 (0-1) keeps its hand-set link to 1, although triangle 1 has no such edge, and the
        // real shared edge is linked as usual.
        EXPECT_EQ( surface->polygon_adjacent( { 0, 0 } ), 1u );
        EXPECT_EQ( surface->polygon_adjacent( { 0, 1 } ), 1u );
        builder->unset_polygon_adjacent( { 0, 0 } );
        EXPECT_FALSE( surface->polygon_adjacent( { 0, 0 } ) );
        // The neighbour has no edge 0-1: the edge seen from it is unknown.
        builder->set_polygon_adjacent( { 0, 0 }, 1 );
        EXPECT_FALSE( surface->polygon_adjacent_edge( { 0, 0 } ) );
    }

    TEST( SurfaceMesh, AdjacentEdgeIsTheSameEdgeSeenFromTheNeighbour )
    {
        // With the default options, the count checked at the end implies 4 x 4 cells of two
        // triangles each.
        const auto patch = ostrel::fixtures::create_triangulated_patch( {} );
        index_t nb_shared{ 0 };
        for( index_t t = 0; t < patch->nb_polygons(); t++ )
        {
            for( index_t e = 0; e < 3; e++ )
            {
                const PolygonEdge edge{ t, e };
                const auto adjacent_edge = patch->polygon_adjacent_edge( edge );
                // Having a neighbour edge must coincide exactly with not being on the border. The
                // ASSERT ends the test at the first mismatch.
                ASSERT_EQ( adjacent_edge.has_value(), !patch->is_edge_on_border( edge ) );
                if( !adjacent_edge )
                {
                    continue;
                }
                nb_shared++;
                EXPECT_EQ( adjacent_edge->polygon_id, patch->polygon_adjacent( edge ).value() );
                // Consistently oriented: the neighbour runs the edge the other way.
                EXPECT_EQ( patch->polygon_edge_vertex( *adjacent_edge, 0 ),
                    patch->polygon_edge_vertex( edge, 1 ) );
                EXPECT_EQ( patch->polygon_edge_vertex( *adjacent_edge, 1 ),
                    patch->polygon_edge_vertex( edge, 0 ) );
                // Going to the neighbour and back returns the starting edge.
                EXPECT_EQ( patch->polygon_adjacent_edge( *adjacent_edge ), edge );
            }
        }
        // 4 x 4 cells: 16 diagonals, 2 x 4 x 3 shared cell sides, each seen from both sides.
        EXPECT_EQ( nb_shared, 2u * ( 16 + 24 ) );
    }

    TEST( SurfaceMesh, DeletedPolygonsLeaveEmptyLinks )
    {
        auto strip = three_triangle_strip();
        auto& surface = strip.surface;
        auto& builder = strip.builder;
        // Before deletion, triangle 1 meets triangle 0 across 2-1 and triangle 2 across 3-2.
        ASSERT_EQ( surface->polygon_adjacent( { 1, 0 } ), 0u );
        ASSERT_EQ( surface->polygon_adjacent( { 1, 2 } ), 2u );
        // Deleting triangle 0 shifts the others down by one: old 1 becomes 0 and old 2 becomes 1.
        const auto old2new = builder->delete_polygons( { true, false, false } );
        EXPECT_EQ( old2new, ( std::vector< index_t >{ NO_ID, 0, 1 } ) );
        ASSERT_EQ( surface->nb_polygons(), 2u );
        EXPECT_EQ( surface->polygon_vertices( 0 ), ( ostrel::PolygonVertices{ 2, 1, 3 } ) );
        // The link to the removed triangle is now empty, while the links between the survivors are
        // renumbered to 1 and 0.
        EXPECT_FALSE( surface->polygon_adjacent( { 0, 0 } ) );
        EXPECT_EQ( surface->polygon_adjacent( { 0, 2 } ), 1u );
        EXPECT_EQ( surface->polygon_adjacent( { 1, 0 } ), 0u );
        EXPECT_EQ( surface->polygon_attribute_manager().nb_elements(), 2u );
    }

    TEST( SurfaceMesh, PolygonsAroundVertexFollowChanges )
    {
        auto surface = ostrel::PolygonalSurface3D::create();
        auto builder = ostrel::PolygonalSurfaceBuilder3D::create( *surface );
        add_points( *builder, 6 );
        // Polygons 0 (1 2 3 4), 1 (0 1 4) and 2 (4 3 5).
        builder->create_polygon( std::vector< index_t >{ 1, 2, 3, 4 } );
        builder->create_polygon( std::vector< index_t >{ 0, 1, 4 } );
        builder->create_polygon( std::vector< index_t >{ 4, 3, 5 } );
        using Around = ostrel::PolygonsAroundVertex;
        // Vertex 4 is local 3 of polygon 0, local 2 of polygon 1 and local 0 of polygon 2. The
        // expected list is in polygon order.
        EXPECT_EQ( surface->polygons_around_vertex( 4 ),
            ( Around{ PolygonVertex{ 0, 3 }, PolygonVertex{ 1, 2 }, PolygonVertex{ 2, 0 } } ) );
        EXPECT_EQ( surface->polygons_around_vertex( 0 ), ( Around{ PolygonVertex{ 1, 0 } } ) );
        // Polygon 2 becomes (4 3 0), so vertex 0 gains {2, 2} and vertex 5 loses its only polygon.
        builder->set_polygon_vertex( { 2, 2 }, 0 );
        EXPECT_EQ( surface->polygons_around_vertex( 0 ),
            ( Around{ PolygonVertex{ 1, 0 }, PolygonVertex{ 2, 2 } } ) );
        EXPECT_TRUE( surface->polygons_around_vertex( 5 ).empty() );
        // The remaining polygons become 0 (0 1 4) and 1 (4 3 0), so vertex 4 is now found at {0,
        // 2} and {1, 0}.
        builder->delete_polygons( { true, false, false } );
        EXPECT_EQ( surface->polygons_around_vertex( 4 ),
            ( Around{ PolygonVertex{ 0, 2 }, PolygonVertex{ 1, 0 } } ) );
        // The new vertex, index 6, is used by no polygon.
        const auto vertex = builder->create_point( Point3D{} );
        EXPECT_TRUE( surface->polygons_around_vertex( vertex ).empty() );
    }

    TEST( SurfaceMesh, DeletedVerticesTakeTheirPolygons )
    {
        auto strip = three_triangle_strip();
        auto& surface = strip.surface;
        auto& builder = strip.builder;
        // Vertex 0 is only in triangle 0, which goes with it. Vertices 1 to 4 shift down to 0 to
        // 3.
        const auto old2new = builder->delete_vertices( { true, false, false, false, false } );
        EXPECT_EQ( old2new, ( std::vector< index_t >{ NO_ID, 0, 1, 2, 3 } ) );
        ASSERT_EQ( surface->nb_polygons(), 2u );
        // (2 1 3) and (2 3 4) become (1 0 2) and (1 2 3) after renumbering.
        EXPECT_EQ( surface->polygon_vertices( 0 ), ( ostrel::PolygonVertices{ 1, 0, 2 } ) );
        EXPECT_EQ( surface->polygon_vertices( 1 ), ( ostrel::PolygonVertices{ 1, 2, 3 } ) );
        // Edge 0 (1-0) lost its neighbour, the removed triangle. Edge 1 was already border. Edge 2
        // (2-1) still meets the other survivor.
        EXPECT_FALSE( surface->polygon_adjacent( { 0, 0 } ) );
        EXPECT_FALSE( surface->polygon_adjacent( { 0, 1 } ) );
        EXPECT_EQ( surface->polygon_adjacent( { 0, 2 } ), 1u );
        // New vertex 0 is old vertex 1, at (1, 1, 0), and only triangle 0 uses it, as local vertex
        // 1.
        EXPECT_EQ( surface->point( 0 ), Point3D( { 1, 1, 0 } ) );
        EXPECT_EQ( surface->polygons_around_vertex( 0 ),
            ( ostrel::PolygonsAroundVertex{ PolygonVertex{ 0, 1 } } ) );
    }

    TEST( SurfaceMesh, PolygonNormals )
    {
        auto surface = ostrel::PolygonalSurface3D::create();
        auto builder = ostrel::PolygonalSurfaceBuilder3D::create( *surface );
        // The square 0 1 2 3 lies in z = 0; point 4 lies on the x axis with points 0 and 1.
        builder->create_point( Point3D{ { 0, 0, 0 } } );
        builder->create_point( Point3D{ { 2, 0, 0 } } );
        builder->create_point( Point3D{ { 2, 1, 0 } } );
        builder->create_point( Point3D{ { 0, 1, 0 } } );
        builder->create_point( Point3D{ { 4, 0, 0 } } );
        builder->create_polygon( std::vector< index_t >{ 0, 1, 2, 3 } );
        // The same square in reverse order, so its normal flips.
        builder->create_polygon( std::vector< index_t >{ 0, 3, 2, 1 } );
        builder->create_polygon( std::vector< index_t >{ 0, 1, 4 } );
        // The square runs counter-clockwise seen from +z, which gives +z.
        expect_vector_near( surface->polygon_normal( 0 ).value(), Vector3D{ { 0, 0, 1 } } );
        expect_vector_near( surface->polygon_normal( 1 ).value(), Vector3D{ { 0, 0, -1 } } );
        // Three points on a line: no normal.
        EXPECT_FALSE( surface->polygon_normal( 2 ) );
        // Opposite polygons cancel at their vertices; vertex 4 has only a flat triangle.
        EXPECT_FALSE( surface->polygon_vertex_normal( 2 ) );
        EXPECT_FALSE( surface->polygon_vertex_normal( 4 ) );
        // This vertex, index 5, is in no polygon and so has no normal either.
        builder->create_point( Point3D{ { 9, 9, 9 } } );
        EXPECT_FALSE( surface->polygon_vertex_normal( 5 ) );
    }

    TEST( SurfaceMesh, VertexNormalWeightsPolygonsByArea )
    {
        // Two triangles at vertex 0: a large one in z = 0 and a small one in x = 0.
        auto surface = ostrel::TriangulatedSurface3D::create();
        auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
        builder->create_point( Point3D{ { 0, 0, 0 } } );
        builder->create_point( Point3D{ { 3, 0, 0 } } );
        builder->create_point( Point3D{ { 0, 3, 0 } } );
        builder->create_point( Point3D{ { 0, 0, 1 } } );
        builder->create_triangle( { 0, 1, 2 } ); // area 4.5, normal +z
        builder->create_triangle( { 0, 2, 3 } ); // area 1.5, normal +x
        // Each triangle's unit normal times its area gives 4.5 (0, 0, 1) + 1.5 (1, 0, 0) = (1.5,
        // 0, 4.5), then normalized. An unweighted average would point along (1, 0, 1) instead.
        const auto expected = Vector3D{ { 1.5, 0, 4.5 } }.normalize();
        expect_vector_near( surface->polygon_vertex_normal( 0 ).value(), expected );
        // Vertex 1 is only in the large triangle, so its normal is +z.
        expect_vector_near( surface->polygon_vertex_normal( 1 ).value(), Vector3D{ { 0, 0, 1 } } );
    }

    TEST( SurfaceMesh, VertexNormalsOfATiltedPatch )
    {
        ostrel::fixtures::TriangulatedPatchOptions options;
        options.nb_cells_x = 5;
        options.nb_cells_y = 3;
        options.cell_size = 0.5;
        options.jitter = 0.2;
        options.seed = 7;
        options.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
            Vector3D{ { 1, 2, 0.5 } }, 0.7, Vector3D{ { 10, -3, 2 } } );
        const auto patch = ostrel::fixtures::create_triangulated_patch( options );
        // The expected normal is the transform's rotate applied to +z. The test requires every
        // vertex and triangle normal to match it, which holds only for a flat patch.
        const auto normal = options.transform.rotate( Vector3D{ { 0, 0, 1 } } );
        for( index_t v = 0; v < patch->nb_vertices(); v++ )
        {
            const auto vertex_normal = patch->polygon_vertex_normal( v );
            ASSERT_TRUE( vertex_normal ) << v;
            expect_vector_near( *vertex_normal, normal );
            // The tight tolerance checks that the normal has unit length, not just the right
            // direction.
            EXPECT_NEAR( vertex_normal->length(), 1., 1e-14 );
        }
        for( index_t t = 0; t < patch->nb_polygons(); t++ )
        {
            expect_vector_near( patch->polygon_normal( t ).value(), normal );
        }
    }
} // namespace
