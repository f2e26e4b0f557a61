/*
 * Tests the two element-mapping functions on fixture models and on a small hand-built square. The
 * fixtures are a box, two boxes sharing a face, and a box with an embedded Surface, with shuffled
 * and rigidly moved meshes. check_surface runs block_vertices_from_surface_polygon over every
 * polygon of a Surface and checks what every result must satisfy. Each test then checks facet
 * count, border status and orientation. Orientation is compared with same_cycle, which tells
 * whether two triangles list their vertices in the same turning order. SquareModel numbers its
 * unique vertices backwards so mesh ids and unique ids differ.
 */
#include "lumivar/model/component_mesh_elements.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::BRep;
    using ostrel::index_t;
    using ostrel::fixtures::BoxModel;
    using ostrel::fixtures::BoxModelOptions;

    // Box options shared by the tests: shuffled meshes and a rigid rotation, so no result can rest
    // on the fixture's element order or on axis-aligned coordinates; the seed is fixed.
    BoxModelOptions shuffled( std::array< index_t, 3 > nb_cells )
    {
        BoxModelOptions options;
        options.nb_cells = nb_cells;
        options.shuffle = true;
        options.seed = 3;
        options.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
            ostrel::Vector3D{ { -1, 0.5, 2 } }, 1.1, ostrel::Vector3D{ { 2, 1, 0 } } );
        return options;
    }

    // Unique vertex of a component's mesh vertex, the common ground for comparing vertices of
    // different meshes.
    index_t unique( const BRep& brep, const ostrel::ComponentID& id, index_t vertex )
    {
        return brep.unique_vertex( { id, vertex } );
    }

    // Whether b is a cyclic rotation of a (same orientation).
    bool same_cycle(
        const absl::InlinedVector< index_t, 3 >& a, const absl::InlinedVector< index_t, 4 >& b )
    {
        // Tries the three rotations of b, reading only its first three entries. With a = (4, 7,
        // 9), b = (7, 9, 4) matches at r = 2, while the reversed b = (9, 7, 4) matches at no r.
        for( index_t r = 0; r < 3; r++ )
        {
            if( a[0] == b[r] && a[1] == b[( r + 1 ) % 3] && a[2] == b[( r + 2 ) % 3] )
            {
                return true;
            }
        }
        return false;
    }

    // Checks every polygon of the Surface against the Block; returns, per polygon, the facets
    // found. Each facet's vertices follow the polygon's (as unique vertices) and are the
    // facet's own vertices; facets come by increasing polyhedron.
    std::vector< std::vector< ostrel::BlockPolyhedronFacet > > check_surface(
        const BRep& brep, const ostrel::Block3D& block, const ostrel::Surface3D& surface )
    {
        const auto& surface_mesh = surface.get_mesh();
        const auto& block_mesh = block.get_mesh();
        std::vector< std::vector< ostrel::BlockPolyhedronFacet > > result;
        for( index_t p = 0; p < surface_mesh.nb_polygons(); p++ )
        {
            auto facets = ostrel::block_vertices_from_surface_polygon( brep, block, surface, p );
            for( index_t i = 0; i < facets.size(); i++ )
            {
                const auto& facet = facets[i];
                EXPECT_EQ( facet.vertices.size(), 3u );
                // Three vertices are expected per facet; a facet of another size is reported and
                // skipped, since the checks below read k up to 2.
                if( facet.vertices.size() != 3 )
                {
                    continue;
                }
                for( index_t k = 0; k < 3; k++ )
                {
                    // Facet vertex k must be the same unique vertex as the polygon's local vertex
                    // k, the order the header promises.
                    EXPECT_EQ( unique( brep, block.component_id(), facet.vertices[k] ),
                        unique( brep, surface.component_id(),
                            surface_mesh.polygon_vertex( { p, k } ) ) );
                }
                // Sorting both lists compares them as sets: the listed vertices must be exactly
                // the facet's own, whatever their order.
                auto own = block_mesh.polyhedron_facet_vertices( facet.polyhedron_facet );
                auto listed = facet.vertices;
                std::sort( own.begin(), own.end() );
                std::sort( listed.begin(), listed.end() );
                EXPECT_TRUE( std::equal( own.begin(), own.end(), listed.begin(), listed.end() ) );
                // Strictly increasing ids also mean no polyhedron gives two facets for one
                // polygon.
                if( i > 0 )
                {
                    EXPECT_LT( facets[i - 1].polyhedron_facet.polyhedron_id,
                        facet.polyhedron_facet.polyhedron_id );
                }
            }
            result.push_back( std::move( facets ) );
        }
        return result;
    }

    TEST( BlockVerticesFromSurfacePolygon, OneBorderFacetPerPolygonOfTheBox )
    {
        for( const auto& nb_cells :
            { std::array< index_t, 3 >{ 1, 1, 1 }, std::array< index_t, 3 >{ 3, 2, 2 } } )
        {
            const auto model = ostrel::fixtures::create_box_model( shuffled( nb_cells ) );
            const auto& brep = model.brep;
            const auto& block = brep.block( model.blocks[0] );
            for( const auto& surface : brep.surfaces() )
            {
                for( const auto& facets : check_surface( brep, block, surface ) )
                {
                    // Every Surface of the box lies on the Block's border, so each polygon must
                    // give exactly one facet, and that facet on the border.
                    ASSERT_EQ( facets.size(), 1u );
                    const auto& facet = facets[0];
                    EXPECT_TRUE(
                        block.get_mesh().is_polyhedron_facet_on_border( facet.polyhedron_facet ) );
                    // The Surface is outward like the facet: same cycle.
                    EXPECT_TRUE( same_cycle( facet.vertices,
                        block.get_mesh().polyhedron_facet_vertices( facet.polyhedron_facet ) ) );
                }
            }
        }
    }

    TEST( BlockVerticesFromSurfacePolygon, FollowsThePolygonNotTheFacet )
    {
        // The shared Surface is outward of Block 0, so inward of Block 1: there the listed
        // vertices run against the facet's own order.
        const auto model = ostrel::fixtures::create_two_box_model( shuffled( { 2, 2, 1 } ) );
        const auto& brep = model.brep;
        const auto& shared = brep.surface( model.surfaces[1] );
        for( index_t b = 0; b < 2; b++ )
        {
            const auto& block = brep.block( model.blocks[b] );
            for( const auto& facets : check_surface( brep, block, shared ) )
            {
                ASSERT_EQ( facets.size(), 1u );
                // Comparing with b == 0 requires the same cycle in Block 0 and the opposite cycle
                // in Block 1, for every polygon.
                EXPECT_EQ(
                    same_cycle( facets[0].vertices,
                        block.get_mesh().polyhedron_facet_vertices( facets[0].polyhedron_facet ) ),
                    b == 0 );
            }
        }
        // A Surface of Block 0 alone shares no facet with Block 1.
        const auto& left = brep.surface( model.surfaces[0] );
        // check_surface still pushes one entry per polygon, so each entry is checked to be empty
        // rather than missing.
        for( const auto& facets : check_surface( brep, brep.block( model.blocks[1] ), left ) )
        {
            EXPECT_TRUE( facets.empty() );
        }
    }

    TEST( BlockVerticesFromSurfacePolygon, TwoFacetsForAnEmbeddedSurface )
    {
        const auto model =
            ostrel::fixtures::create_embedded_surface_model( shuffled( { 2, 4, 3 } ) );
        const auto& brep = model.brep;
        const auto& block = brep.block( model.blocks[0] );
        const auto& inside = brep.surface( model.surfaces[6] );
        const auto& mesh = block.get_mesh();
        for( const auto& facets : check_surface( brep, block, inside ) )
        {
            ASSERT_EQ( facets.size(), 2u );
            // The two tetrahedra on either side of the facet.
            EXPECT_EQ( mesh.polyhedron_adjacent( facets[0].polyhedron_facet ),
                facets[1].polyhedron_facet.polyhedron_id );
            // The two tetrahedra see the shared triangle from opposite sides, so exactly one of
            // them lists it in the polygon's cycle.
            EXPECT_NE( same_cycle( facets[0].vertices,
                           mesh.polyhedron_facet_vertices( facets[0].polyhedron_facet ) ),
                same_cycle( facets[1].vertices,
                    mesh.polyhedron_facet_vertices( facets[1].polyhedron_facet ) ) );
        }
    }

    TEST( BlockVerticesFromSurfacePolygon, UnlinkedVertexAndBadArguments )
    {
        // Not const: the builder below changes the model's links.
        auto model = ostrel::fixtures::create_box_model( shuffled( { 1, 1, 1 } ) );
        const auto& brep = model.brep;
        const auto& block = brep.block( model.blocks[0] );
        const auto& surface = brep.surface( model.surfaces[2] );
        ostrel::BRepBuilder builder{ model.brep };
        const auto vertex = surface.get_mesh().polygon_vertex( { 0, 1 } );
        // Unlinking local vertex 1 of polygon 0 must empty that polygon's result without an
        // exception.
        builder.unset_unique_vertex( { surface.component_id(), vertex } );
        EXPECT_TRUE(
            ostrel::block_vertices_from_surface_polygon( brep, block, surface, 0 ).empty() );
        // Index 2 is expected to lie beyond this Surface's polygons, so the range check throws.
        EXPECT_THROW( ostrel::block_vertices_from_surface_polygon( brep, block, surface, 2 ),
            ostrel::LumivarException );
        // A Block of a second, identical box is not one of brep's components, and the call is
        // expected to throw.
        const auto other = ostrel::fixtures::create_box_model( shuffled( { 1, 1, 1 } ) );
        EXPECT_THROW( ostrel::block_vertices_from_surface_polygon(
                          brep, other.brep.block( other.blocks[0] ), surface, 0 ),
            ostrel::LumivarException );
    }

    TEST( SurfaceVerticesFromLineEdge, FollowsTheLineEdgeOnTheBox )
    {
        const auto model = ostrel::fixtures::create_box_model( shuffled( { 3, 1, 2 } ) );
        const auto& brep = model.brep;
        // Counts matches whose vertices run against their polygon edge's own direction.
        index_t nb_against{ 0 };
        for( const auto& line : brep.lines() )
        {
            const auto& line_mesh = line.mesh();
            for( const auto& surface : brep.incidences( line ) )
            {
                const auto& surface_mesh = surface.get_mesh();
                for( index_t e = 0; e < line_mesh.nb_edges(); e++ )
                {
                    const auto edges =
                        ostrel::surface_vertices_from_line_edge( brep, surface, line, e );
                    // A Line of the box is met by exactly one polygon edge of each incident
                    // Surface.
                    ASSERT_EQ( edges.size(), 1u );
                    const auto& edge = edges[0];
                    for( index_t k = 0; k < 2; k++ )
                    {
                        EXPECT_EQ( unique( brep, surface.component_id(), edge.vertices[k] ),
                            unique( brep, line.component_id(), line_mesh.edge_vertices( e )[k] ) );
                    }
                    // The polygon edge's own ends, in polygon order.
                    const std::array< index_t, 2 > own{ surface_mesh.polygon_edge_vertex(
                                                            edge.polygon_edge, 0 ),
                        surface_mesh.polygon_edge_vertex( edge.polygon_edge, 1 ) };
                    // When the order differs it must be an exact swap, as the function reverses
                    // polygon edges that run against the Line.
                    if( own != edge.vertices )
                    {
                        EXPECT_EQ( own[0], edge.vertices[1] );
                        EXPECT_EQ( own[1], edge.vertices[0] );
                        nb_against++;
                    }
                }
            }
        }
        // Each Line is run one way by one of its Surfaces and the other way by the other.
        index_t nb_edges{ 0 };
        for( const auto& line : brep.lines() )
        {
            nb_edges += line.mesh().nb_edges();
        }
        EXPECT_EQ( nb_against, nb_edges );
    }

    // A square of two triangles sharing the diagonal 0-2, with a Line along the diagonal
    // embedded in the Surface and a Line along the border edge 0-1.
    struct SquareModel
    {
        SquareModel()
        {
            auto mesh = ostrel::TriangulatedSurface3D::create();
            auto mesh_builder = ostrel::TriangulatedSurfaceBuilder3D::create( *mesh );
            mesh_builder->create_point( ostrel::Point3D{ { 0, 0, 0 } } );
            mesh_builder->create_point( ostrel::Point3D{ { 1, 0, 0 } } );
            mesh_builder->create_point( ostrel::Point3D{ { 1, 1, 0 } } );
            mesh_builder->create_point( ostrel::Point3D{ { 0, 1, 0 } } );
            // Triangle 0 is (0, 1, 2) and triangle 1 is (0, 2, 3), so the diagonal 0-2 is edge 2
            // of triangle 0 and edge 0 of triangle 1.
            mesh_builder->create_triangle( { 0, 1, 2 } );
            mesh_builder->create_triangle( { 0, 2, 3 } );
            surface = builder.add_surface( std::move( mesh ) );
            builder.create_unique_vertices( 4 );
            for( index_t v = 0; v < 4; v++ )
            {
                // Unique vertices numbered backwards.
                builder.set_unique_vertex( { surface_id(), v }, 3 - v );
            }
            // The diagonal's mesh edge is (1, 0): line vertex 1 gets unique 3 - 2 = 1 (Surface
            // vertex 2) and line vertex 0 gets 3 (Surface vertex 0), so the Line edge runs from
            // Surface vertex 2 to 0.
            diagonal = add_line( { 2, 0 }, true );
            // The border edge is (0, 1): line vertex 0 gets unique 2 (Surface vertex 1) and line
            // vertex 1 gets unique 3 (Surface vertex 0).
            border = add_line( { 1, 0 }, false );
            builder.add_internal_relation( diagonal, surface );
            builder.add_boundary_relation( border, surface );
        }

        ostrel::ComponentID surface_id() const
        {
            return { ostrel::Surface3D::component_type_static(), surface };
        }

        // A Line of one edge from Surface vertex ends[0] to ends[1]; with `reversed`, its
        // edge runs from its mesh vertex 1 to 0.
        ostrel::uuid add_line( const std::array< index_t, 2 >& ends, bool reversed )
        {
            auto mesh = ostrel::EdgedCurve3D::create();
            auto mesh_builder = ostrel::EdgedCurveBuilder3D::create( *mesh );
            mesh_builder->create_vertices( 2 );
            // With reversed, edge 0 starts at mesh vertex 1, which is then linked to ends[0]; the
            // Line edge still runs from ends[0] to ends[1].
            mesh_builder->create_edge( reversed ? 1 : 0, reversed ? 0 : 1 );
            const auto id = builder.add_line( std::move( mesh ) );
            // The mesh was moved into the model, so the edge is read back from the model's Line.
            const auto& edge = brep.line( id ).mesh().edge_vertices( 0 );
            for( index_t k = 0; k < 2; k++ )
            {
                builder.set_unique_vertex(
                    { { ostrel::Line3D::component_type_static(), id }, edge[k] }, 3 - ends[k] );
            }
            return id;
        }

        // brep is declared before builder, which is built on it; members are initialized in
        // declaration order, so swapping them would hand builder an unbuilt BRep.
        BRep brep;
        ostrel::BRepBuilder builder{ brep };
        ostrel::uuid surface;
        ostrel::uuid diagonal;
        ostrel::uuid border;
    };

    TEST( SurfaceVerticesFromLineEdge, TwoPolygonEdgesForAnEmbeddedLine )
    {
        const SquareModel model;
        const auto& brep = model.brep;
        const auto& surface = brep.surface( model.surface );
        const auto diagonal = ostrel::surface_vertices_from_line_edge(
            brep, surface, brep.line( model.diagonal ), 0 );
        // The diagonal runs from Surface vertex 2 to 0: edge 2 of triangle 0 (2 -> 0) and
        // edge 0 of triangle 1 (0 -> 2), both listed from 2 to 0.
        ASSERT_EQ( diagonal.size(), 2u );
        // Results come by increasing polygon, so triangle 0's edge precedes triangle 1's.
        EXPECT_EQ( diagonal[0].polygon_edge, ostrel::PolygonEdge( 0, 2 ) );
        EXPECT_EQ( diagonal[1].polygon_edge, ostrel::PolygonEdge( 1, 0 ) );
        for( const auto& edge : diagonal )
        {
            // Triangle 1's edge runs 0 -> 2, against the Line, and is swapped back to the Line's
            // order.
            EXPECT_EQ( edge.vertices, ( std::array< index_t, 2 >{ 2, 0 } ) );
        }
        const auto border =
            ostrel::surface_vertices_from_line_edge( brep, surface, brep.line( model.border ), 0 );
        ASSERT_EQ( border.size(), 1u );
        EXPECT_EQ( border[0].polygon_edge, ostrel::PolygonEdge( 0, 0 ) );
        // Triangle 0's edge 0 runs from Surface vertex 0 to 1 and the border Line from 1 to 0, so
        // the ends are swapped.
        EXPECT_EQ( border[0].vertices, ( std::array< index_t, 2 >{ 1, 0 } ) );
        // The border Line has a single edge, so edge 1 is out of range.
        EXPECT_THROW(
            ostrel::surface_vertices_from_line_edge( brep, surface, brep.line( model.border ), 1 ),
            ostrel::LumivarException );
    }

    TEST( SurfaceVerticesFromLineEdge, NothingForAnUnrelatedOrUnlinkedEdge )
    {
        const auto model = ostrel::fixtures::create_box_model( shuffled( { 2, 2, 2 } ) );
        const auto& brep = model.brep;
        // Line 0 runs along x at y = 0, z = 0: not on the face x = 0 (Surface 0) but for
        // its first vertex.
        const auto& line = brep.line( model.lines[0] );
        const auto& far = brep.surface( model.surfaces[1] );
        for( index_t e = 0; e < line.mesh().nb_edges(); e++ )
        {
            // No polygon edge of Surface 0 holds both ends of a Line edge, so every edge gives an
            // empty list even where one end is shared.
            EXPECT_TRUE( ostrel::surface_vertices_from_line_edge(
                brep, brep.surface( model.surfaces[0] ), line, e )
                             .empty() );
            EXPECT_TRUE( ostrel::surface_vertices_from_line_edge( brep, far, line, e ).empty() );
        }
        SquareModel square;
        // Border line vertex 0 is its edge's first end, as the edge is (0, 1); once unlinked, the
        // edge must give an empty list.
        square.builder.unset_unique_vertex(
            { { ostrel::Line3D::component_type_static(), square.border }, 0 } );
        EXPECT_TRUE( ostrel::surface_vertices_from_line_edge( square.brep,
            square.brep.surface( square.surface ), square.brep.line( square.border ), 0 )
                         .empty() );
    }
} // namespace
