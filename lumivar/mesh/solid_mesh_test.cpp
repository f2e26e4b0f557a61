/*
 * Tests the solid mesh and its builders on small hand-built meshes: a unit tetrahedron, two unit
 * cubes side by side, short lists of tetrahedra and the tetrahedral box fixture. Geometric helpers
 * check that local numbering gives outward facets and positive volume. The tests then exercise
 * look-ups by vertices, adjacency computation with preset links, and how deletion renumbers links,
 * polyhedra around vertices and the enabled edge and facet tables. expect_tables_match_polyhedra
 * is rerun after each builder change, checking that edges and facets are neither missing,
 * duplicated nor left unused.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/hybrid_solid_builder.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/testing/solid_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::NO_ID;
    using ostrel::Point3D;
    using ostrel::PolyhedronFacet;
    using ostrel::PolyhedronVertex;
    using ostrel::SolidMesh3D;
    using ostrel::Vector3D;

    // Twice the facet's area along its normal (fan from facet vertex 0).
    Vector3D facet_cross( const SolidMesh3D& solid, const PolyhedronFacet& facet )
    {
        const auto vertices = solid.polyhedron_facet_vertices( facet );
        const auto& p0 = solid.point( vertices[0] );
        Vector3D sum;
        // A triangle runs the loop once (k = 1) and a quad twice, adding two triangle crosses. A
        // unit square thus gives a vector of length 2.
        for( std::size_t k = 1; k + 1 < vertices.size(); k++ )
        {
            sum = sum
                + Vector3D{ p0, solid.point( vertices[k] ) }.cross(
                    Vector3D{ p0, solid.point( vertices[k + 1] ) } );
        }
        return sum;
    }

    // Every facet of every polyhedron has a normal pointing away from the polyhedron.
    void expect_outward_facets( const SolidMesh3D& solid )
    {
        for( index_t p = 0; p < solid.nb_polyhedra(); p++ )
        {
            const auto center = solid.polyhedron_barycenter( p );
            for( index_t f = 0; f < solid.nb_polyhedron_facets( p ); f++ )
            {
                const PolyhedronFacet facet{ p, f };
                const auto vertices = solid.polyhedron_facet_vertices( facet );
                Point3D facet_center;
                for( const auto v : vertices )
                {
                    facet_center += solid.point( v );
                }
                facet_center = facet_center / static_cast< double >( vertices.size() );
                // The check relies on convex cells: a positive dot product between the facet
                // normal and the vector from the polyhedron barycenter to the facet centroid means
                // the normal points away from the cell.
                EXPECT_GT( facet_cross( solid, facet ).dot( Vector3D{ center, facet_center } ), 0. )
                    << "polyhedron " << p << " facet " << f;
            }
        }
    }

    // Six times the signed volume, as the triple product of the edges from vertex 0. For the unit
    // tetrahedron, (1,0,0)·((0,1,0)×(0,0,1)) = 1, which is positive.
    double signed_volume6( const ostrel::Tetrahedron& tetrahedron )
    {
        const auto& v = tetrahedron.vertices();
        return Vector3D{ v[0], v[1] }.dot( Vector3D{ v[0], v[2] }.cross( Vector3D{ v[0], v[3] } ) );
    }

    std::set< std::array< index_t, 2 > > sorted_pairs(
        const ostrel::PolyhedronEdgesVertices& edges )
    {
        std::set< std::array< index_t, 2 > > pairs;
        for( const auto& edge : edges )
        {
            // Each edge is stored as (min, max) so both directions count once. A set size equal to
            // the list size therefore means no edge repeats.
            pairs.insert( { std::min( edge[0], edge[1] ), std::max( edge[0], edge[1] ) } );
        }
        return pairs;
    }

    // The origin followed by the three unit axis points, which gives a signed volume of 1/6.
    std::unique_ptr< ostrel::TetrahedralSolid3D > unit_tetrahedron()
    {
        auto solid = ostrel::TetrahedralSolid3D::create();
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *solid );
        builder->create_point( Point3D{ { 0, 0, 0 } } );
        builder->create_point( Point3D{ { 1, 0, 0 } } );
        builder->create_point( Point3D{ { 0, 1, 0 } } );
        builder->create_point( Point3D{ { 0, 0, 1 } } );
        builder->create_tetrahedron( { 0, 1, 2, 3 } );
        return solid;
    }

    // Two unit cubes side by side along x, vertex (i, j, k) = i + 3 (j + 2 k).
    std::unique_ptr< ostrel::HybridSolid3D > two_cubes()
    {
        auto solid = ostrel::HybridSolid3D::create();
        auto builder = ostrel::HybridSolidBuilder3D::create( *solid );
        for( index_t k = 0; k < 2; k++ )
        {
            for( index_t j = 0; j < 2; j++ )
            {
                for( index_t i = 0; i < 3; i++ )
                {
                    builder->create_point( Point3D{ { static_cast< double >( i ),
                        static_cast< double >( j ), static_cast< double >( k ) } } );
                }
            }
        }
        // Example: vertex (1, 1, 1) is 1 + 3 * (1 + 2) = 10, and the twelve vertices run from 0 to
        // 11.
        const auto v = []( index_t i, index_t j, index_t k ) {
            return i + 3 * ( j + 2 * k );
        };
        for( index_t i = 0; i < 2; i++ )
        {
            // Each hexahedron lists its z = 0 face counterclockwise seen from above, then the z =
            // 1 face in the same order. Cube i spans x from i to i + 1.
            builder->create_hexahedron( { v( i, 0, 0 ), v( i + 1, 0, 0 ), v( i + 1, 1, 0 ),
                v( i, 1, 0 ), v( i, 0, 1 ), v( i + 1, 0, 1 ), v( i + 1, 1, 1 ), v( i, 1, 1 ) } );
        }
        // Links are computed here, so the adjacency tests see the two cubes joined across x = 1.
        builder->compute_polyhedron_adjacencies();
        return solid;
    }

    TEST( SolidMesh, TypeNames )
    {
        EXPECT_EQ( ostrel::TetrahedralSolid3D::create()->mesh_type_name(), "TetrahedralSolid3D" );
        EXPECT_EQ( ostrel::HybridSolid3D::create()->mesh_type_name(), "HybridSolid3D" );
    }

    TEST( SolidMesh, TetrahedronNumbering )
    {
        const auto solid = unit_tetrahedron();
        ASSERT_GT( signed_volume6( solid->tetrahedron( 0 ) ), 0. );
        expect_outward_facets( *solid );
        for( local_index_t f = 0; f < 4; f++ )
        {
            // Local facet f is opposite local vertex f.
            const auto vertices = solid->polyhedron_facet_vertices( { 0, f } );
            // Polyhedron vertex k is mesh vertex k here, so counting mesh index f checks local
            // vertex f.
            EXPECT_EQ( std::count( vertices.begin(), vertices.end(), index_t{ f } ), 0 );
            for( local_index_t k = 0; k < 3; k++ )
            {
                const ostrel::PolyhedronFacetVertex facet_vertex{ { 0, f }, k };
                // polyhedron_facet_vertex must agree with a lookup through
                // polyhedron_facet_vertex_id followed by polyhedron_vertex.
                EXPECT_EQ( solid->polyhedron_facet_vertex( facet_vertex ),
                    solid->polyhedron_vertex(
                        { 0, solid->polyhedron_facet_vertex_id( facet_vertex ) } ) );
            }
        }
        const auto facets = solid->polyhedron_facets_vertices( 0 );
        ASSERT_EQ( facets.size(), 4u );
        EXPECT_EQ( facets[2], solid->polyhedron_facet_vertices( { 0, 2 } ) );
        const auto edges = solid->polyhedron_edges_vertices( 0 );
        EXPECT_EQ( edges.size(), 6u );
        EXPECT_EQ( sorted_pairs( edges ).size(), 6u );
        EXPECT_EQ( solid->polyhedron_vertices( 0 ), ( ostrel::PolyhedronVertices{ 0, 1, 2, 3 } ) );
        // The result is the local index, and it is empty for a vertex (7) outside the polyhedron.
        EXPECT_EQ( solid->vertex_in_polyhedron( 0, 2 ), local_index_t{ 2 } );
        EXPECT_FALSE( solid->vertex_in_polyhedron( 0, 7 ) );
        EXPECT_EQ( solid->tetrahedron( 0 ).vertices()[3], Point3D( { 0, 0, 1 } ) );
        EXPECT_EQ( solid->polyhedron_barycenter( 0 ), Point3D( { 0.25, 0.25, 0.25 } ) );
        // Midpoint of (1,0,0) and (0,0,1). The next line's edge runs from (1,0,0) to (0,1,0), so
        // its length is sqrt(2).
        EXPECT_EQ( solid->edge_barycenter( { 1, 3 } ), Point3D( { 0.5, 0, 0.5 } ) );
        EXPECT_DOUBLE_EQ( solid->edge_length( { 1, 2 } ), std::sqrt( 2. ) );
    }

    TEST( SolidMesh, HexahedronNumbering )
    {
        const auto solid = two_cubes();
        expect_outward_facets( *solid );
        EXPECT_EQ( solid->nb_polyhedron_vertices( 0 ), 8 );
        EXPECT_EQ( solid->nb_polyhedron_facets( 0 ), 6 );
        const auto edges = solid->polyhedron_edges_vertices( 1 );
        ASSERT_EQ( edges.size(), 12u );
        EXPECT_EQ( sorted_pairs( edges ).size(), 12u );
        for( const auto& edge : edges )
        {
            EXPECT_DOUBLE_EQ( solid->edge_length( edge ), 1. );
        }
        for( local_index_t f = 0; f < 6; f++ )
        {
            // Each cube face is a unit square: the fan's two triangle crosses each have length 1,
            // so the sum has length 2.
            EXPECT_NEAR( facet_cross( *solid, { 0, f } ).length(), 2., 1e-12 );
        }
        // Facet 3 (x = 1) of the first cube is facet 5 (x = 1) of the second.
        for( local_index_t f = 0; f < 6; f++ )
        {
            EXPECT_EQ( solid->polyhedron_adjacent( { 0, f } ),
                f == 3 ? absl::optional< index_t >{ 1 } : absl::nullopt );
            EXPECT_EQ( solid->polyhedron_adjacent( { 1, f } ),
                f == 5 ? absl::optional< index_t >{ 0 } : absl::nullopt );
        }
        // The facet across is reported on the other polyhedron, as facet 5 of cube 1.
        EXPECT_EQ( solid->polyhedron_adjacent_facet( { 0, 3 } ), PolyhedronFacet( 1, 5 ) );
        EXPECT_EQ( solid->polyhedron_barycenter( 1 ), Point3D( { 1.5, 0.5, 0.5 } ) );
    }

    TEST( SolidMesh, FacetEdgeFromVertices )
    {
        const auto solids = std::make_pair( unit_tetrahedron(), two_cubes() );
        // Both meshes are read through the base type, so triangle and quad facets are covered.
        for( const SolidMesh3D* solid : { static_cast< const SolidMesh3D* >( solids.first.get() ),
                 static_cast< const SolidMesh3D* >( solids.second.get() ) } )
        {
            SCOPED_TRACE( solid->mesh_type_name() );
            for( const auto& edge : solid->polyhedron_edges_vertices( 0 ) )
            {
                // Each edge is tried in both directions. The facet found must list pair[0] and
                // pair[1] consecutively, wrapping with % nb, so edge_id 3 of a quad pairs facet
                // vertices 3 and 0.
                for( const auto& pair : { edge, std::array< index_t, 2 >{ edge[1], edge[0] } } )
                {
                    const auto facet_edge = solid->polyhedron_facet_edge_from_vertices( pair, 0 );
                    ASSERT_TRUE( facet_edge );
                    const auto& facet = facet_edge->polyhedron_facet;
                    EXPECT_EQ( facet.polyhedron_id, 0u );
                    const auto nb = solid->nb_polyhedron_facet_vertices( facet );
                    EXPECT_EQ(
                        solid->polyhedron_facet_vertex( { facet, facet_edge->edge_id } ), pair[0] );
                    EXPECT_EQ( solid->polyhedron_facet_vertex( { facet,
                                   static_cast< index_t >( ( facet_edge->edge_id + 1 ) % nb ) } ),
                        pair[1] );
                }
            }
        }
        // A diagonal of a face, a pair of vertices of another polyhedron: no facet edge.
        EXPECT_FALSE( solids.second->polyhedron_facet_edge_from_vertices( { 0, 4 }, 0 ) );
        // Vertex 2 is (2, 0, 0), which belongs only to cube 1.
        EXPECT_FALSE( solids.second->polyhedron_facet_edge_from_vertices( { 1, 2 }, 0 ) );
    }

    TEST( SolidMesh, RejectedCallsChangeNothing )
    {
        auto solid = ostrel::TetrahedralSolid3D::create();
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *solid );
        // Vertices 0 to 4 exist, so 5 is out of range. Local vertex 4 and facet 4 are out of range
        // for a tetrahedron, polyhedron 1 does not exist, and an empty flag list does not match
        // one polyhedron.
        builder->create_vertices( 5 );
        builder->create_tetrahedron( { 0, 1, 2, 3 } );
        solid->enable_edges();
        EXPECT_THROW( builder->create_tetrahedron( { 0, 1, 2, 5 } ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_polyhedron_vertex( { 0, 4 }, 4 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_polyhedron_vertex( { 0, 1 }, 5 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_polyhedron_adjacent( { 0, 4 }, 0 ), ostrel::LumivarException );
        EXPECT_THROW( builder->set_polyhedron_adjacent( { 0, 1 }, 1 ), ostrel::LumivarException );
        EXPECT_THROW( builder->unset_polyhedron_adjacent( { 1, 0 } ), ostrel::LumivarException );
        EXPECT_THROW( builder->delete_polyhedra( {} ), ostrel::LumivarException );
        // After every rejected call, the polyhedron, its attribute count and the six enabled edges
        // are as before.
        EXPECT_EQ( solid->nb_polyhedra(), 1u );
        EXPECT_EQ( solid->polyhedron_attribute_manager().nb_elements(), 1u );
        EXPECT_EQ( solid->polyhedron_vertices( 0 ), ( ostrel::PolyhedronVertices{ 0, 1, 2, 3 } ) );
        EXPECT_EQ( solid->edges().nb_edges(), 6u );
        auto hybrid = ostrel::HybridSolid3D::create();
        // create through the base class picks the concrete builder from the mesh's dynamic type.
        auto hybrid_builder = ostrel::SolidMeshBuilder3D::create( *hybrid );
        EXPECT_NE( dynamic_cast< ostrel::HybridSolidBuilder3D* >( hybrid_builder.get() ), nullptr );
        EXPECT_NE( dynamic_cast< ostrel::TetrahedralSolidBuilder3D* >(
                       ostrel::SolidMeshBuilder3D::create( *solid ).get() ),
            nullptr );
    }

    // Tetrahedra 0 (0 1 2 3) and 1 (1 2 3 4) share the facet 1 2 3; a third tetrahedron may
    // follow.
    struct TetrahedronAdjacencyCase
    {
        const char* name;
        // third[0] == NO_ID means no third tetrahedron is added.
        std::array< index_t, 4 > third;
        // A preset_facet whose polyhedron_id is NO_ID sets no link before the computation.
        PolyhedronFacet preset_facet;
        index_t preset_adjacent;
        // Expected links across the shared facet 1 2 3, seen from each side; nullopt means border.
        absl::optional< index_t > expected_from_0;
        absl::optional< index_t > expected_from_1;
    };

    TEST( SolidMesh, ComputedAdjacencies )
    {
        // Case 2 presets (1, 3) to 0, and the computation completes the other side. Case 3 presets
        // (0, 0) to 2; tetrahedron 0 1 5 4 shares no facet, so the shared pair is left as is: 0
        // keeps 2 and 1 stays empty. Case 4 adds 1 2 3 5, making 1 2 3 a facet of three
        // tetrahedra, so neither side is linked.
        const std::vector< TetrahedronAdjacencyCase > cases{
            { "two tetrahedra", { NO_ID, 0, 0, 0 }, {}, NO_ID, 1u, 0u },
            { "link already set one way", { NO_ID, 0, 0, 0 }, { 1, 3 }, 0, 1u, 0u },
            { "link set to a third tetrahedron stays", { 0, 1, 5, 4 }, { 0, 0 }, 2, 2u,
                absl::nullopt },
            { "facet of three tetrahedra", { 1, 2, 3, 5 }, {}, NO_ID, absl::nullopt,
                absl::nullopt },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            auto solid = ostrel::TetrahedralSolid3D::create();
            auto builder = ostrel::TetrahedralSolidBuilder3D::create( *solid );
            builder->create_vertices( 6 );
            builder->create_tetrahedron( { 0, 1, 2, 3 } );
            builder->create_tetrahedron( { 1, 2, 3, 4 } );
            if( test.third[0] != NO_ID )
            {
                builder->create_tetrahedron( test.third );
            }
            if( test.preset_facet.polyhedron_id != NO_ID )
            {
                builder->set_polyhedron_adjacent( test.preset_facet, test.preset_adjacent );
            }
            builder->compute_polyhedron_adjacencies();
            // Facet 0 of tetrahedron 0 is 1 2 3; so is facet 3 of tetrahedron 1.
            EXPECT_EQ( solid->polyhedron_adjacent( { 0, 0 } ), test.expected_from_0 );
            EXPECT_EQ( solid->polyhedron_adjacent( { 1, 3 } ), test.expected_from_1 );
            // No case shares the other facets, so facets 1 to 3 of tetrahedron 0 and facets 0 to 2
            // of tetrahedron 1 stay on the border.
            for( local_index_t f = 1; f < 4; f++ )
            {
                EXPECT_TRUE( solid->is_polyhedron_facet_on_border( { 0, f } ) );
                EXPECT_TRUE( solid->is_polyhedron_facet_on_border( { 1, f - 1u } ) );
            }
        }
    }

    TEST( SolidMesh, ComputationKeepsLinksSetByHand )
    {
        auto solid = ostrel::TetrahedralSolid3D::create();
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *solid );
        builder->create_vertices( 5 );
        builder->create_tetrahedron( { 0, 1, 2, 3 } );
        builder->create_tetrahedron( { 1, 2, 3, 4 } );
        // Facet 1 of tetrahedron 0 is 0 2 3, opposite vertex 1. Tetrahedron 1 has no such facet,
        // yet this hand-set link must survive the computation.
        builder->set_polyhedron_adjacent( { 0, 1 }, 1 );
        builder->compute_polyhedron_adjacencies();
        EXPECT_EQ( solid->polyhedron_adjacent( { 0, 1 } ), 1u );
        // Facet 0 (1 2 3) still links normally, since both of its sides were empty.
        EXPECT_EQ( solid->polyhedron_adjacent( { 0, 0 } ), 1u );
        EXPECT_EQ( solid->polyhedron_adjacent_facet( { 0, 0 } ), PolyhedronFacet( 1, 3 ) );
        EXPECT_EQ( solid->polyhedron_adjacent_facet( { 1, 3 } ), PolyhedronFacet( 0, 0 ) );
        // Linked by hand to a polyhedron without that facet: the facet seen from it is unknown.
        EXPECT_FALSE( solid->polyhedron_adjacent_facet( { 0, 1 } ) );
        // Facet 2 is on the border, so it has no facet across either.
        EXPECT_FALSE( solid->polyhedron_adjacent_facet( { 0, 2 } ) );
        builder->unset_polyhedron_adjacent( { 0, 1 } );
        // Unsetting stores NO_ID, which reads as border.
        EXPECT_TRUE( solid->is_polyhedron_facet_on_border( { 0, 1 } ) );
    }

    TEST( SolidMesh, DeletedPolyhedraLeaveEmptyLinks )
    {
        const auto box = ostrel::fixtures::create_tetrahedral_box( 2 );
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *box );
        const auto nb = box->nb_polyhedra();
        std::vector< bool > to_delete( nb, false );
        // Every third polyhedron from 0 is flagged. With nb = 48, indices 0, 3, ..., 45 give 16 =
        // (48 + 2) / 3 removals.
        for( index_t p = 0; p < nb; p += 3 )
        {
            to_delete[p] = true;
        }
        // Keep the links before deletion to compare.
        std::vector< std::array< index_t, 4 > > before( nb );
        for( index_t p = 0; p < nb; p++ )
        {
            for( local_index_t f = 0; f < 4; f++ )
            {
                before[p][f] = box->polyhedron_adjacent( { p, f } ).value_or( NO_ID );
            }
        }
        const auto old2new = builder->delete_polyhedra( to_delete );
        ASSERT_EQ( box->nb_polyhedra(), nb - ( nb + 2 ) / 3 );
        for( index_t p = 0; p < nb; p++ )
        {
            if( old2new[p] == NO_ID )
            {
                EXPECT_TRUE( to_delete[p] );
                continue;
            }
            for( local_index_t f = 0; f < 4; f++ )
            {
                const auto old_adjacent = before[p][f];
                // A link to a removed polyhedron maps to NO_ID through old2new, so it must now
                // read as empty.
                const auto expected = old_adjacent == NO_ID ? NO_ID : old2new[old_adjacent];
                EXPECT_EQ(
                    box->polyhedron_adjacent( { old2new[p], f } ).value_or( NO_ID ), expected );
            }
        }
    }

    TEST( SolidMesh, PolyhedraAroundVertexFollowChanges )
    {
        auto solid = ostrel::TetrahedralSolid3D::create();
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *solid );
        builder->create_vertices( 6 );
        builder->create_tetrahedron( { 1, 2, 3, 4 } );
        builder->create_tetrahedron( { 0, 1, 2, 3 } );
        builder->create_tetrahedron( { 5, 4, 3, 2 } );
        using Around = ostrel::PolyhedraAroundVertex;
        // Results list (polyhedron, local vertex) in polyhedron order. Vertex 3 is local 2 of 1 2
        // 3 4, local 3 of 0 1 2 3 and local 2 of 5 4 3 2.
        EXPECT_EQ( solid->polyhedra_around_vertex( 3 ),
            ( Around{
                PolyhedronVertex{ 0, 2 }, PolyhedronVertex{ 1, 3 }, PolyhedronVertex{ 2, 2 } } ) );
        EXPECT_EQ( solid->polyhedra_around_vertex( 0 ), ( Around{ PolyhedronVertex{ 1, 0 } } ) );
        // Tetrahedron 2 becomes 0 4 3 2, so vertex 0 gains an entry and vertex 5 loses its only
        // one.
        builder->set_polyhedron_vertex( { 2, 0 }, 0 );
        EXPECT_EQ( solid->polyhedra_around_vertex( 0 ),
            ( Around{ PolyhedronVertex{ 1, 0 }, PolyhedronVertex{ 2, 0 } } ) );
        EXPECT_TRUE( solid->polyhedra_around_vertex( 5 ).empty() );
        // Removing tetrahedron 1 moves 0 4 3 2 to index 1. Vertex 4 is then local 3 of 1 2 3 4 and
        // local 1 of 0 4 3 2.
        builder->delete_polyhedra( { false, true, false } );
        EXPECT_EQ( solid->polyhedra_around_vertex( 0 ), ( Around{ PolyhedronVertex{ 1, 0 } } ) );
        EXPECT_EQ( solid->polyhedra_around_vertex( 4 ),
            ( Around{ PolyhedronVertex{ 0, 3 }, PolyhedronVertex{ 1, 1 } } ) );
        // Deleting vertex 1 removes tetrahedron 1 2 3 4, which uses it. 0 4 3 2 is renumbered to 0
        // 3 2 1, so the new vertex 3 (old 4) is its local 1.
        builder->delete_vertices( { false, true, false, false, false, false } );
        EXPECT_EQ( solid->nb_polyhedra(), 1u );
        EXPECT_EQ( solid->polyhedra_around_vertex( 3 ), ( Around{ PolyhedronVertex{ 0, 1 } } ) );
        // The new point takes the next index and belongs to no polyhedron.
        const auto vertex = builder->create_point( Point3D{} );
        EXPECT_TRUE( solid->polyhedra_around_vertex( vertex ).empty() );
    }

    TEST( SolidMesh, DisabledEdgesAndFacetsThrow )
    {
        const auto solid = unit_tetrahedron();
        EXPECT_FALSE( solid->are_edges_enabled() );
        EXPECT_THROW( solid->edges(), ostrel::LumivarException );
        EXPECT_THROW( solid->facets(), ostrel::LumivarException );
        const SolidMesh3D& constant = *solid;
        // enable_facets can be called through a const reference, and enabling facets leaves edges
        // disabled.
        constant.enable_facets();
        EXPECT_TRUE( solid->are_facets_enabled() );
        EXPECT_EQ( solid->facets().nb_facets(), 4u );
        EXPECT_THROW( solid->edges(), ostrel::LumivarException );
    }

    TEST( SolidMesh, EdgesAndFacetsInOrderOfFirstAppearance )
    {
        auto solid = ostrel::TetrahedralSolid3D::create();
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *solid );
        builder->create_vertices( 5 );
        builder->create_tetrahedron( { 0, 1, 2, 3 } );
        builder->create_tetrahedron( { 4, 3, 2, 1 } );
        solid->enable_edges();
        solid->enable_facets();
        const auto& edges = solid->edges();
        const auto& facets = solid->facets();
        // The six edges of tetrahedron 0 in local edge order, then the three new ones of
        // tetrahedron 1 in its local edge order: (4 3), (4 2), (4 1).
        const std::vector< std::array< index_t, 2 > > expected_edges{ { 0, 1 }, { 0, 2 }, { 0, 3 },
            { 1, 2 }, { 1, 3 }, { 2, 3 }, { 4, 3 }, { 4, 2 }, { 4, 1 } };
        ASSERT_EQ( edges.nb_edges(), expected_edges.size() );
        for( index_t e = 0; e < edges.nb_edges(); e++ )
        {
            EXPECT_EQ( edges.edge_vertices( e ), expected_edges[e] );
            // The lookup finds the same edge from either vertex order.
            EXPECT_EQ( edges.edge_from_vertices( expected_edges[e] ), e );
            EXPECT_EQ(
                edges.edge_from_vertices( { expected_edges[e][1], expected_edges[e][0] } ), e );
        }
        // Vertices 0 and 4 are never in the same tetrahedron.
        EXPECT_FALSE( edges.edge_from_vertices( { 0, 4 } ) );
        // Facets of tetrahedron 0, then those of tetrahedron 1 except the shared 1 2 3
        // (its facet 0, 3 2 1).
        ASSERT_EQ( facets.nb_facets(), 7u );
        for( local_index_t f = 0; f < 4; f++ )
        {
            EXPECT_EQ( facets.facet_vertices( f ), solid->polyhedron_facet_vertices( { 0, f } ) );
        }
        for( local_index_t f = 1; f < 4; f++ )
        {
            // Facet 0 of tetrahedron 1 is the shared one, so its facets 1 to 3 take indices 4 to
            // 6, that is 3 + f.
            EXPECT_EQ(
                facets.facet_vertices( 3u + f ), solid->polyhedron_facet_vertices( { 1, f } ) );
        }
        // The shared facet, listed as 3 2 1 by tetrahedron 1, is found as facet 0.
        EXPECT_EQ( facets.facet_from_vertices( solid->polyhedron_facet_vertices( { 1, 0 } ) ), 0u );
    }

    TEST( SolidMesh, FacetFromVerticesInAnyOrder )
    {
        const auto solid = two_cubes();
        solid->enable_facets();
        const auto& facets = solid->facets();
        // Six faces per cube minus the shared one: 6 + 6 - 1 = 11.
        ASSERT_EQ( facets.nb_facets(), 11u );
        for( index_t f = 0; f < facets.nb_facets(); f++ )
        {
            auto vertices = facets.facet_vertices( f );
            ASSERT_EQ( vertices.size(), 4u );
            std::sort( vertices.begin(), vertices.end() );
            // Starting from the sorted list, next_permutation visits all 24 orders of the four
            // vertices.
            do
            {
                ASSERT_EQ( facets.facet_from_vertices( vertices ), f );
            } while( std::next_permutation( vertices.begin(), vertices.end() ) );
            // Three of the four vertices, or a repeated one, name no facet.
            EXPECT_FALSE( facets.facet_from_vertices(
                std::vector< index_t >( vertices.begin(), vertices.begin() + 3 ) ) );
            EXPECT_FALSE( facets.facet_from_vertices(
                std::vector< index_t >{ vertices[0], vertices[1], vertices[2], vertices[2] } ) );
        }
        EXPECT_FALSE( facets.facet_from_vertices( std::vector< index_t >{ 0, 1 } ) );
    }

    // Every edge (facet) of the polyhedra is in the table once, every table entry is used,
    // and look-ups find each entry at its own index.
    void expect_tables_match_polyhedra( const SolidMesh3D& solid )
    {
        std::set< std::array< index_t, 2 > > used_edges;
        std::set< std::array< index_t, 4 > > used_facets;
        for( index_t p = 0; p < solid.nb_polyhedra(); p++ )
        {
            for( const auto& edge : solid.polyhedron_edges_vertices( p ) )
            {
                used_edges.insert( { std::min( edge[0], edge[1] ), std::max( edge[0], edge[1] ) } );
                EXPECT_TRUE( solid.edges().edge_from_vertices( edge ) );
            }
            for( const auto& facet : solid.polyhedron_facets_vertices( p ) )
            {
                // Padding with NO_ID lets triangles and quads share one key type, and sorting
                // makes the key independent of vertex order.
                std::array< index_t, 4 > key{ NO_ID, NO_ID, NO_ID, NO_ID };
                std::copy( facet.begin(), facet.end(), key.begin() );
                std::sort( key.begin(), key.end() );
                used_facets.insert( key );
                EXPECT_TRUE( solid.facets().facet_from_vertices( facet ) );
            }
        }
        const auto& edges = solid.edges();
        // Every polyhedron edge was found above, so equal counts mean no table entry is duplicated
        // or unused.
        ASSERT_EQ( edges.nb_edges(), used_edges.size() );
        // The attribute managers must stay the same size as their tables.
        EXPECT_EQ( edges.edge_attribute_manager().nb_elements(), edges.nb_edges() );
        for( index_t e = 0; e < edges.nb_edges(); e++ )
        {
            EXPECT_EQ( edges.edge_from_vertices( edges.edge_vertices( e ) ), e );
        }
        const auto& facets = solid.facets();
        ASSERT_EQ( facets.nb_facets(), used_facets.size() );
        EXPECT_EQ( facets.facet_attribute_manager().nb_elements(), facets.nb_facets() );
        for( index_t f = 0; f < facets.nb_facets(); f++ )
        {
            EXPECT_EQ( facets.facet_from_vertices( facets.facet_vertices( f ) ), f );
        }
    }

    TEST( SolidMesh, EnabledEdgesAndFacetsStayValid )
    {
        const auto box = ostrel::fixtures::create_tetrahedral_box( 2 );
        box->enable_edges();
        box->enable_facets();
        // 54 cell sides, 36 face diagonals, 8 cell diagonals; 48 tetrahedra with 48 facets
        // on the box's boundary have (4 × 48 + 48) / 2 facets.
        EXPECT_EQ( box->edges().nb_edges(), 98u );
        EXPECT_EQ( box->facets().nb_facets(), 120u );
        expect_tables_match_polyhedra( *box );
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *box );

        // Adding a polyhedron appends what it brings.
        const auto first_new_edge = box->edges().nb_edges();
        // The apex lies outside the box. The tetrahedron built on it adds three edges from the
        // apex, the first being apex-0 in local edge order.
        const auto apex = builder->create_point( Point3D{ { -1, -1, -1 } } );
        // Vertices 0 (0, 0, 0), 1 (1, 0, 0) and 4 (1, 1, 0) make a facet of the box.
        builder->create_tetrahedron( { apex, 0, 1, 4 } );
        expect_tables_match_polyhedra( *box );
        EXPECT_EQ( box->edges().nb_edges(), first_new_edge + 3 );
        EXPECT_EQ(
            box->edges().edge_vertices( first_new_edge ), ( std::array< index_t, 2 >{ apex, 0 } ) );

        // Changing a vertex brings new edges and drops the unused ones.
        builder->set_polyhedron_vertex( { box->nb_polyhedra() - 1, 3 }, 3 );
        expect_tables_match_polyhedra( *box );
        // Local vertex 3 of the new tetrahedron changed from 4 to 3. Edge apex-4 lost its only
        // user and is gone, and apex-3 now exists.
        EXPECT_FALSE( box->edges().edge_from_vertices( { apex, 4 } ) );
        EXPECT_TRUE( box->edges().edge_from_vertices( { apex, 3 } ) );

        // Deleting polyhedra removes what no polyhedron uses any more.
        std::vector< bool > to_delete( box->nb_polyhedra(), false );
        // Every other polyhedron is flagged, starting from 0.
        for( index_t p = 0; p < box->nb_polyhedra(); p += 2 )
        {
            to_delete[p] = true;
        }
        builder->delete_polyhedra( to_delete );
        expect_tables_match_polyhedra( *box );

        // Deleting vertices renumbers the tables.
        std::vector< bool > vertices_to_delete( box->nb_vertices(), false );
        // Any polyhedron using vertex 13 or the apex is removed with it, and the tables are
        // renumbered.
        vertices_to_delete[13] = true;
        vertices_to_delete[apex] = true;
        builder->delete_vertices( vertices_to_delete );
        expect_tables_match_polyhedra( *box );

        // Deleting everything empties them.
        builder->delete_polyhedra( std::vector< bool >( box->nb_polyhedra(), true ) );
        // With every polyhedron removed, no edge or facet is in use, so both tables and the facet
        // attributes end empty.
        EXPECT_EQ( box->edges().nb_edges(), 0u );
        EXPECT_EQ( box->facets().nb_facets(), 0u );
        EXPECT_EQ( box->facets().facet_attribute_manager().nb_elements(), 0u );
    }
} // namespace
