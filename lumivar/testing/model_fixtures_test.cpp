/*
 * Tests for the box-model fixtures. Each test builds a model with one fixture, checks its counts,
 * its component order and its relations against the layout the fixtures describe, and then runs
 * check_model. check_model takes every Block's tetrahedron facets in unique vertices, keyed by
 * their sorted triple, and matches each Surface triangle, Line edge and Corner against them, so
 * the checks hold whatever the shuffled numbering. The curved-shape test also compares the summed
 * tetrahedron volumes with shape_volume and puts wall vertices on their ellipse or circle. Other
 * tests expect invalid options to throw LumivarException.
 */
#include "lumivar/testing/model_fixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/tetrahedral_solid.h"

namespace
{
    using ostrel::BRep;
    using ostrel::ComponentID;
    using ostrel::index_t;
    using ostrel::NO_ID;
    using ostrel::Point3D;
    using ostrel::Vector3D;
    using ostrel::fixtures::BoxModel;
    using ostrel::fixtures::BoxModelOptions;

    // Written out as a constant because std::numbers is not used here; the curved shapes and the
    // bend angles in the cases need it.
    constexpr double PI = 3.14159265358979323846;

    using Triple = std::array< index_t, 3 >;

    // Takes the triple by value and returns it in increasing order, so the two orientations and
    // three rotations of one facet all give the same map key.
    Triple sorted( Triple values )
    {
        std::sort( values.begin(), values.end() );
        return values;
    }

    // The unique vertex of every vertex of a component's mesh.
    std::vector< index_t > uniques( const BRep& brep, const ComponentID& id, index_t nb )
    {
        // Entry v is the unique vertex of mesh vertex v of the component, so facets and edges can
        // be compared across meshes whose own numberings differ.
        std::vector< index_t > result( nb );
        for( index_t v = 0; v < nb; v++ )
        {
            result[v] = brep.unique_vertex( { id, v } );
        }
        return result;
    }

    // A facet of a Block's tetrahedra in unique vertices: in its outward order, and the
    // unique vertex of the tetrahedron's fourth vertex.
    struct BlockFacet
    {
        // The facet's three unique vertices in the Block's facet order, which is outward because
        // the tetrahedra are positive.
        Triple outward;
        // Unique vertex of the tetrahedron vertex that is not on the facet.
        index_t opposite;
    };

    // A multimap because a facet inside the Block belongs to two tetrahedra and shows up under one
    // key twice, while a border facet shows up once; check_model tells them apart by this count.
    std::multimap< Triple, BlockFacet > block_facets(
        const BRep& brep, const ostrel::Block3D& block )
    {
        const auto& mesh = block.get_mesh();
        const auto unique = uniques( brep, block.component_id(), mesh.nb_vertices() );
        std::multimap< Triple, BlockFacet > facets;
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            for( index_t f = 0; f < 4; f++ )
            {
                Triple triple;
                for( index_t k = 0; k < 3; k++ )
                {
                    // polyhedron_facet_vertex gives the k-th vertex of facet f of tetrahedron t in
                    // its stored order, and unique maps it to the shared numbering.
                    triple[k] = unique[mesh.polyhedron_facet_vertex( { { t, f }, k } )];
                }
                // The key is order-free for lookup, and the stored outward triple keeps the
                // orientation for same_cycle.
                facets.emplace( sorted( triple ),
                    BlockFacet{ triple, unique[mesh.polyhedron_vertex( { t, f } )] } );
            }
        }
        return facets;
    }

    // True when b is a rotation of a, which means they have the same orientation. For example, (1,
    // 2, 3) matches (3, 1, 2) at r = 1, but it matches no rotation of (1, 3, 2).
    bool same_cycle( const Triple& a, const Triple& b )
    {
        for( index_t r = 0; r < 3; r++ )
        {
            if( a[0] == b[r] && a[1] == b[( r + 1 ) % 3] && a[2] == b[( r + 2 ) % 3] )
            {
                return true;
            }
        }
        return false;
    }

    // Invariants every fixture keeps, whatever the numbering:
    // - every component mesh vertex is linked, and lies at the point of a Block vertex of
    //   its unique vertex;
    // - a Surface's triangles are facets of each Block it bounds, once, in the Block's
    //   outward order (for the two-sided Surfaces given: outward of their first Block,
    //   inward of the others), and of each Block it lies in, twice;
    // - a Line's edges are edges of the triangles of each Surface it bounds;
    // - a Corner is an end of each Line it bounds.
    void check_model( const BRep& brep, const std::set< index_t >& two_sided = {} )
    {
        // Point of each unique vertex, from the Blocks.
        std::vector< Point3D > points( brep.nb_unique_vertices() );
        // Filled only from Block vertices. Every unique vertex must end up with a point here, so
        // none can be found on a Surface, Line or Corner alone.
        std::vector< bool > has_point( brep.nb_unique_vertices(), false );
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                const auto u = brep.unique_vertex( { block.component_id(), v } );
                // ASSERT returns from check_model at the first unlinked vertex, because writing
                // points[NO_ID] would index out of range.
                ASSERT_NE( u, NO_ID );
                points[u] = mesh.point( v );
                has_point[u] = true;
            }
        }
        EXPECT_TRUE(
            std::all_of( has_point.begin(), has_point.end(), []( bool b ) { return b; } ) );
        // For each vertex of a component mesh, checks that the vertex is linked, that it sits at
        // the Block point of its unique vertex to within 1e-9, and that the reverse lookup from
        // the unique vertex to the component lists it back.
        const auto check_points = [&]( const ComponentID& id, const auto& mesh ) {
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                const auto u = brep.unique_vertex( { id, v } );
                ASSERT_NE( u, NO_ID ) << id.string() << " " << v;
                EXPECT_TRUE( mesh.point( v ).inexact_equal( points[u], 1e-9 ) )
                    << id.string() << " " << v;
                const auto listed = brep.component_mesh_vertices( u, id );
                EXPECT_NE( std::find( listed.begin(), listed.end(), v ), listed.end() );
            }
        };
        // Built once per Block, keyed by uuid, so each Surface triangle can be looked up in every
        // Block it touches.
        std::map< ostrel::uuid, std::multimap< Triple, BlockFacet > > facets;
        for( const auto& block : brep.blocks() )
        {
            facets.emplace( block.id(), block_facets( brep, block ) );
        }
        index_t index{ 0 };
        for( const auto& surface : brep.surfaces() )
        {
            // index counts Surfaces in brep.surfaces() order. The two_sided indices are read in
            // that order.
            SCOPED_TRACE( ::testing::Message() << "Surface " << index );
            const auto& mesh = surface.get_mesh();
            check_points( surface.component_id(), mesh );
            const auto unique = uniques( brep, surface.component_id(), mesh.nb_vertices() );
            for( index_t p = 0; p < mesh.nb_polygons(); p++ )
            {
                Triple triangle;
                for( index_t k = 0; k < 3; k++ )
                {
                    triangle[k] = unique[mesh.polygon_vertex( { p, k } )];
                }
                bool first{ true };
                for( const auto& block : brep.incidences( surface ) )
                {
                    // The triangle is matched by its sorted unique vertices, whatever the order of
                    // its corners.
                    const auto range = facets.at( block.id() ).equal_range( sorted( triangle ) );
                    // Exactly one match means the triangle is a border facet of that Block. Zero
                    // matches means it is not a facet, and two means an inner facet.
                    ASSERT_EQ( std::distance( range.first, range.second ), 1 );
                    // The first incident Block always expects the Block's outward order. Any later
                    // Block expects the reverse only for a Surface listed in two_sided; the shared
                    // face of the two-box model is outward of Block 0 and inward of Block 1.
                    const auto outward = first || two_sided.count( index ) == 0;
                    EXPECT_EQ( same_cycle( range.first->second.outward, triangle ), outward );
                    first = false;
                }
                for( const auto& block : brep.embedding_blocks( surface ) )
                {
                    // An embedded Surface lies inside the Block, so each of its triangles must be
                    // the common facet of two tetrahedra.
                    EXPECT_EQ( facets.at( block.id() ).count( sorted( triangle ) ), 2u );
                }
            }
            index++;
        }
        for( const auto& line : brep.lines() )
        {
            const auto& mesh = line.mesh();
            check_points( line.component_id(), mesh );
            const auto unique = uniques( brep, line.component_id(), mesh.nb_vertices() );
            for( const auto& surface : brep.incidences( line ) )
            {
                const auto& surface_mesh = surface.get_mesh();
                const auto surface_unique =
                    uniques( brep, surface.component_id(), surface_mesh.nb_vertices() );
                // Edges of the Surface's triangles as unordered pairs of unique vertices, so each
                // Line edge can be found in either direction.
                std::set< std::pair< index_t, index_t > > edges;
                for( index_t p = 0; p < surface_mesh.nb_polygons(); p++ )
                {
                    for( index_t e = 0; e < 3; e++ )
                    {
                        const auto a = surface_unique[surface_mesh.polygon_vertex( { p, e } )];
                        const auto b =
                            surface_unique[surface_mesh.polygon_vertex( { p, ( e + 1 ) % 3 } )];
                        edges.emplace( std::min( a, b ), std::max( a, b ) );
                    }
                }
                for( index_t e = 0; e < mesh.nb_edges(); e++ )
                {
                    const auto a = unique[mesh.edge_vertices( e )[0]];
                    const auto b = unique[mesh.edge_vertices( e )[1]];
                    // The edge must be an edge of this Surface's triangles. The set already merges
                    // the two triangles that share an edge, so the count is 0 or 1.
                    EXPECT_EQ( edges.count( { std::min( a, b ), std::max( a, b ) } ), 1u );
                }
            }
            for( const auto& corner : brep.boundaries( line ) )
            {
                // A Corner mesh has a single vertex, 0, whose unique vertex is the Corner's
                // position.
                const auto u = brep.unique_vertex( { corner.component_id(), 0 } );
                // The Corner must appear exactly once among the Line's vertices.
                EXPECT_TRUE( std::count( unique.begin(), unique.end(), u ) == 1 );
                // The Line vertex at the Corner must have exactly one edge around it, which means
                // it is an end of the Line and not an inner point.
                const auto& edges = mesh.edges_around_vertex(
                    brep.component_mesh_vertices( u, line.component_id() ).at( 0 ) );
                EXPECT_EQ( edges.size(), 1u ) << "a Corner ends its Line";
            }
        }
        for( const auto& corner : brep.corners() )
        {
            // Checked before check_points so that a Corner mesh with extra vertices fails here.
            EXPECT_EQ( corner.mesh().nb_vertices(), 1 );
            check_points( corner.component_id(), corner.mesh() );
        }
    }

    // Surfaces cover the single Block's boundary: with check_model (each triangle is a
    // border facet, once), every facet on its border is a triangle.
    void expect_surfaces_cover_border( const BRep& brep )
    {
        // check_model already makes each triangle a border facet. If the triangle count equals the
        // border facet count, every border facet is covered, as long as no facet is counted by two
        // triangles.
        index_t nb_triangles{ 0 };
        for( const auto& surface : brep.surfaces() )
        {
            nb_triangles += surface.get_mesh().nb_polygons();
        }
        // Only the first Block is counted, so this check fits only the single-Block fixtures.
        const auto& mesh = brep.blocks().begin()->get_mesh();
        index_t nb_border{ 0 };
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            for( index_t f = 0; f < 4; f++ )
            {
                // A facet with no neighbouring tetrahedron counts as one border facet.
                nb_border += mesh.is_polyhedron_facet_on_border( { t, f } ) ? 1 : 0;
            }
        }
        EXPECT_EQ( nb_border, nb_triangles );
    }

    // A parameter set for create_box_model: cells per axis, whether to shuffle numberings, and
    // whether to apply a rigid rotation.
    struct BoxCase
    {
        std::array< index_t, 3 > nb_cells;
        bool shuffle;
        bool rotate;
    };

    // Fixed seed, cell size 0.5 and origin (1, -2, 3), so that grid positions depend on both
    // origin and cell_size rather than equal the grid indices.
    BoxModelOptions options_of( const BoxCase& test )
    {
        BoxModelOptions options;
        options.nb_cells = test.nb_cells;
        options.shuffle = test.shuffle;
        options.seed = 7;
        options.cell_size = 0.5;
        options.origin = Point3D{ { 1, -2, 3 } };
        if( test.rotate )
        {
            // A rotation with fixed arguments. The normal check in CountsRelationsAndConsistency
            // rotates its expected direction through the same transform.
            options.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
                Vector3D{ { 1, 2, 3 } }, 0.7, Vector3D{ { 0.5, 0, -1 } } );
        }
        return options;
    }

    TEST( BoxModel, CountsRelationsAndConsistency )
    {
        // These cases cover one cell, unequal counts per axis, shuffling, and rotation with and
        // without shuffling.
        const std::vector< BoxCase > cases{ { { 1, 1, 1 }, false, false },
            { { 2, 2, 2 }, true, false }, { { 3, 2, 1 }, false, true },
            { { 2, 3, 4 }, true, true } };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( ::testing::Message()
                << test.nb_cells[0] << " " << test.nb_cells[1] << " " << test.nb_cells[2] << " "
                << test.shuffle << test.rotate );
            const auto options = options_of( test );
            const auto model = ostrel::fixtures::create_box_model( options );
            const auto& brep = model.brep;
            const auto n = test.nb_cells;
            ASSERT_EQ( brep.nb_blocks(), 1 );
            ASSERT_EQ( brep.nb_surfaces(), 6 );
            ASSERT_EQ( brep.nb_lines(), 12 );
            ASSERT_EQ( brep.nb_corners(), 8 );
            // One unique vertex per grid point. For example, 2 × 3 × 4 cells give 3 × 4 × 5 = 60.
            EXPECT_EQ( brep.nb_unique_vertices(), ( n[0] + 1 ) * ( n[1] + 1 ) * ( n[2] + 1 ) );
            const auto& block = brep.block( model.blocks[0] );
            // 6 tetrahedra per cell. For example, 3 × 2 × 1 cells give 36.
            EXPECT_EQ( block.get_mesh().nb_polyhedra(), 6 * n[0] * n[1] * n[2] );
            EXPECT_EQ( brep.boundaries( block ).size(), 6 );
            index_t s{ 0 };
            for( const auto& surface : brep.surfaces() )
            {
                // Iteration order must match the uuid order the fixture reports. check_model
                // relies on this order when two_sided is given.
                EXPECT_EQ( surface.id(), model.surfaces[s] );
                EXPECT_EQ( brep.boundaries( surface ).size(), 4 );
                // Each outer face bounds only the one Block.
                EXPECT_EQ( brep.incidences( surface ).size(), 1 );
                // Surface s = 2a + side, so a = s / 2 and the side is s % 2.
                const auto axis = s / 2;
                const auto& mesh = surface.get_mesh();
                // Cell count of the face: the product of the counts along the two other axes. For
                // 3 × 2 × 1 and axis 0 it is 2 × 1 = 2, giving 4 triangles.
                const auto other = axis == 0 ? n[1] * n[2] : axis == 1 ? n[0] * n[2] : n[0] * n[1];
                EXPECT_EQ( mesh.nb_polygons(), 2 * other );
                // Outward: along -axis on side 0, +axis on side 1 (rotated).
                Vector3D direction;
                direction.set_value( axis, s % 2 == 0 ? -1. : 1. );
                direction = options.transform.rotate( direction );
                for( index_t p = 0; p < mesh.nb_polygons(); p++ )
                {
                    // A dot product of 1 within 1e-9 means each triangle's unit normal points
                    // exactly outward along the rotated axis, on the face's side.
                    EXPECT_NEAR( mesh.polygon_normal( p )->dot( direction ), 1., 1e-9 );
                }
                s++;
            }
            index_t l{ 0 };
            for( const auto& line : brep.lines() )
            {
                // Line l = 4a + b runs along axis a = l / 4. The edge count check below depends on
                // this.
                EXPECT_EQ( line.id(), model.lines[l] );
                EXPECT_EQ( brep.boundaries( line ).size(), 2 );
                // Each box edge bounds the two box faces that meet there.
                EXPECT_EQ( brep.incidences( line ).size(), 2 );
                // One edge per cell along the Line's axis.
                EXPECT_EQ( line.mesh().nb_edges(), n[l / 4] );
                l++;
            }
            for( const auto& corner : brep.corners() )
            {
                // Each box corner ends the three box edges that meet there.
                EXPECT_EQ( brep.incidences( corner ).size(), 3 );
            }
            check_model( brep );
            expect_surfaces_cover_border( brep );
        }
    }

    TEST( BoxModel, ShuffledNumberingsDiffer )
    {
        // 3 cells per axis give 64 grid points, enough that a non-shuffled numbering would not
        // match by chance.
        BoxModelOptions options;
        options.nb_cells = { 3, 3, 3 };
        options.shuffle = true;
        const auto model = ostrel::fixtures::create_box_model( options );
        const auto& block = model.brep.block( model.blocks[0] );
        // Unique vertices differ from the Block's numbering, and that from the grid's.
        index_t same_unique{ 0 };
        index_t same_grid{ 0 };
        const auto& mesh = block.get_mesh();
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            same_unique += model.brep.unique_vertex( { block.component_id(), v } ) == v ? 1 : 0;
            const auto& point = mesh.point( v );
            // cell_size is left at 1, so the coordinates are read as grid indices (i, j, k) and
            // combined as i + 4 (j + 4 k), the grid numbering for 3 cells per axis. The + 0.5
            // rounds before truncation.
            const auto grid = static_cast< index_t >(
                point.value( 0 ) + 4 * ( point.value( 1 ) + 4 * point.value( 2 ) ) + 0.5 );
            same_grid += grid == v ? 1 : 0;
        }
        // A few fixed points can occur by chance in a random permutation, so the test only
        // requires fewer than 5 of 64.
        EXPECT_LT( same_unique, 5 );
        EXPECT_LT( same_grid, 5 );
        // Same seed, same model.
        const auto again = ostrel::fixtures::create_box_model( options );
        const auto& again_mesh = again.brep.block( again.blocks[0] ).get_mesh();
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            // Points are compared by index, so an equal result means the second build with the
            // same seed made the same vertex numbering.
            EXPECT_EQ( mesh.point( v ), again_mesh.point( v ) );
        }
    }

    TEST( BoxModel, UnitBoxTetrahedraJoinCorners )
    {
        // A shuffled single cell: each of the 8 grid points is a box corner, whatever the
        // numbering.
        const auto model =
            ostrel::fixtures::create_box_model( options_of( { { 1, 1, 1 }, true, false } ) );
        const auto& brep = model.brep;
        const auto& block = brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        // Each of the 6 tetrahedra has 6 edges, and each edge's two ends are Corner vertices, so
        // the count must be 6 × 6.
        index_t nb_corner_edges{ 0 };
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            for( const auto& edge : mesh.polyhedron_edges_vertices( t ) )
            {
                nb_corner_edges += brep.has_component_mesh_vertices(
                                       brep.unique_vertex( { block.component_id(), edge[0] } ),
                                       ostrel::Corner3D::component_type_static() )
                        && brep.has_component_mesh_vertices(
                            brep.unique_vertex( { block.component_id(), edge[1] } ),
                            ostrel::Corner3D::component_type_static() )
                    ? 1
                    : 0;
            }
        }
        // Every vertex of the single cell is a Corner.
        EXPECT_EQ( nb_corner_edges, 6 * 6 );
        for( const auto& line : brep.lines() )
        {
            // With one cell along each axis, each Line spans a single edge.
            EXPECT_EQ( line.mesh().nb_edges(), 1 );
        }
    }

    TEST( TwoBoxModel, SharedSurfaceAndUniqueVertices )
    {
        for( const auto shuffle : { false, true } )
        {
            SCOPED_TRACE( shuffle );
            // 2 × 1 × 3 cells per Block, rotated. The shared face x = 2 carries 2 × 4 grid points.
            auto options = options_of( { { 2, 1, 3 }, shuffle, true } );
            const auto model = ostrel::fixtures::create_two_box_model( options );
            const auto& brep = model.brep;
            ASSERT_EQ( brep.nb_blocks(), 2 );
            ASSERT_EQ( brep.nb_surfaces(), 11 );
            ASSERT_EQ( brep.nb_lines(), 20 );
            ASSERT_EQ( brep.nb_corners(), 12 );
            // A whole grid of (2 × 2 + 1) × (1 + 1) × (3 + 1) = 40 points, with the common face
            // counted once.
            EXPECT_EQ( brep.nb_unique_vertices(), 5 * 2 * 4 );
            // Surface 1 (x = nx of Block 0) is the shared one.
            const auto& shared = brep.surface( model.surfaces[1] );
            std::vector< ostrel::uuid > incident;
            for( const auto& block : brep.incidences( shared ) )
            {
                incident.push_back( block.id() );
            }
            // Block 0 must come first among the incidences, because check_model expects outward
            // order from the first incident Block.
            EXPECT_EQ( incident, model.blocks );
            for( index_t b = 0; b < 2; b++ )
            {
                // Each Block has six boundaries, and the common face counts for both.
                EXPECT_EQ( brep.boundaries( brep.block( model.blocks[b] ) ).size(), 6 );
            }
            // Shared unique vertices: those of the common face, in both Blocks.
            const auto& mesh = shared.get_mesh();
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                const auto u = brep.unique_vertex( { shared.component_id(), v } );
                // Each unique vertex on the common face has one vertex in each Block's mesh.
                EXPECT_EQ(
                    brep.component_mesh_vertices( u, ostrel::Block3D::component_type_static() )
                        .size(),
                    2u );
            }
            index_t nb_shared{ 0 };
            for( index_t u = 0; u < brep.nb_unique_vertices(); u++ )
            {
                nb_shared +=
                    brep.component_mesh_vertices( u, ostrel::Block3D::component_type_static() )
                            .size()
                        == 2
                    ? 1
                    : 0;
            }
            // Together with the check above, exactly the common face's vertices are shared: 2 × 4
            // = 8 here.
            EXPECT_EQ( nb_shared, mesh.nb_vertices() );
            // The shared Surface is oriented outward of Block 0: inward for Block 1.
            check_model( brep, { 1 } );
        }
    }

    TEST( EmbeddedSurfaceModel, RelationsAndFacets )
    {
        for( const auto shuffle : { false, true } )
        {
            SCOPED_TRACE( shuffle );
            // 4 × 3 × 5 cells put the inner rectangle at x = 4 / 2 = 2, over y in [1, 2] and z in
            // [1, 4], which is 1 × 3 cells.
            const auto options = options_of( { { 4, 3, 5 }, shuffle, false } );
            const auto model = ostrel::fixtures::create_embedded_surface_model( options );
            const auto& brep = model.brep;
            ASSERT_EQ( brep.nb_blocks(), 1 );
            ASSERT_EQ( brep.nb_surfaces(), 7 );
            ASSERT_EQ( brep.nb_lines(), 16 );
            ASSERT_EQ( brep.nb_corners(), 12 );
            const auto& block = brep.block( model.blocks[0] );
            const auto& inside = brep.surface( model.surfaces[6] );
            // An embedded Surface bounds no Block; its only relation to the Block is the internal
            // one checked next.
            EXPECT_EQ( brep.incidences( inside ).size(), 0 );
            ASSERT_EQ( brep.embedding_blocks( inside ).size(), 1 );
            EXPECT_EQ( brep.embedding_blocks( inside ).begin()->id(), block.id() );
            ASSERT_EQ( brep.internal_surfaces( block ).size(), 1 );
            EXPECT_EQ( brep.internal_surfaces( block ).begin()->id(), inside.id() );
            EXPECT_EQ( brep.boundaries( block ).size(), 6 );
            std::vector< ostrel::uuid > lines;
            for( const auto& line : brep.boundaries( inside ) )
            {
                lines.push_back( line.id() );
                // Each inner Line bounds only the inner Surface, and it is bounded by two of
                // Corners 8 to 11.
                EXPECT_EQ( brep.incidences( line ).size(), 1 );
                EXPECT_EQ( brep.boundaries( line ).size(), 2 );
            }
            EXPECT_EQ(
                lines, std::vector< ostrel::uuid >( model.lines.begin() + 12, model.lines.end() ) );
            // 2 x 4 cells of the plane x = 2.
            const auto& mesh = inside.get_mesh();
            // 2 triangles for each of the 1 × 3 cells.
            EXPECT_EQ( mesh.nb_polygons(), 2 * 1 * 3 );
            for( index_t p = 0; p < mesh.nb_polygons(); p++ )
            {
                EXPECT_NEAR( mesh.polygon_normal( p )->value( 0 ), 1., 1e-12 );
                // Grid plane 2 lies at origin x 1 + 2 × cell_size 0.5 = 2, and each triangle's
                // barycentre must be on it.
                EXPECT_NEAR( mesh.polygon_barycenter( p ).value( 0 ), 1. + 2 * 0.5, 1e-12 );
            }
            // With no two_sided index given, check_model also requires each inner triangle to be
            // an inner facet of the Block, seen twice.
            check_model( brep );
        }
    }

    TEST( TetrahedronModel, OneOfEachFacet )
    {
        for( const auto shuffle : { false, true } )
        {
            SCOPED_TRACE( shuffle );
            const auto model =
                ostrel::fixtures::create_tetrahedron_model( options_of( { {}, shuffle, true } ) );
            const auto& brep = model.brep;
            ASSERT_EQ( brep.nb_blocks(), 1 );
            ASSERT_EQ( brep.nb_surfaces(), 4 );
            ASSERT_EQ( brep.nb_lines(), 6 );
            ASSERT_EQ( brep.nb_corners(), 4 );
            EXPECT_EQ( brep.nb_unique_vertices(), 4 );
            for( const auto& surface : brep.surfaces() )
            {
                // Each triangular facet is bounded by its three edges.
                EXPECT_EQ( brep.boundaries( surface ).size(), 3 );
                EXPECT_EQ( surface.get_mesh().nb_polygons(), 1 );
            }
            for( const auto& line : brep.lines() )
            {
                // Each tetrahedron edge is shared by exactly two facets.
                EXPECT_EQ( brep.incidences( line ).size(), 2 );
                EXPECT_EQ( brep.boundaries( line ).size(), 2 );
            }
            for( const auto& corner : brep.corners() )
            {
                // Each tetrahedron vertex is shared by three edges.
                EXPECT_EQ( brep.incidences( corner ).size(), 3 );
            }
            // Surface f is the facet opposite vertex f (Corner f).
            for( index_t f = 0; f < 4; f++ )
            {
                const auto& surface = brep.surface( model.surfaces[f] );
                // Corner f sits at tetrahedron vertex f. The facet opposite that vertex must not
                // use it among its three vertices.
                const auto corner_unique =
                    brep.unique_vertex( { brep.corner( model.corners[f] ).component_id(), 0 } );
                for( index_t v = 0; v < 3; v++ )
                {
                    EXPECT_NE( brep.unique_vertex( { surface.component_id(), v } ), corner_unique );
                }
            }
            check_model( brep );
        }
    }

    // One sixth of the triple product of the edge vectors from v[0], which is positive when (v0,
    // v1, v2, v3) is positively oriented.
    double signed_volume( const ostrel::Tetrahedron& tetrahedron )
    {
        const auto& v = tetrahedron.vertices();
        return Vector3D{ v[0], v[1] }.dot( Vector3D{ v[0], v[2] }.cross( Vector3D{ v[0], v[3] } ) )
            / 6.;
    }

    // A named curved-shape case: cell counts, the rounding axis (NO_LID for none), the bend angle
    // (0 for none), and whether to shuffle.
    struct ShapeCase
    {
        std::string name;
        std::array< index_t, 3 > nb_cells;
        ostrel::local_index_t round_axis;
        double bend_angle;
        bool shuffle;
    };

    // The volume of the solid of a rounded or bent box whose walls are meshed exactly: a
    // prism over the polygon of its cross-section when one shape alone is given; both
    // shapes together give no prism, and the volume of the smooth solid instead.
    double shape_volume( const BoxModelOptions& options, double* tolerance )
    {
        // Walls are meshed by chords, so with one shape the meshed solid is an exact prism over a
        // polygon, and the tolerance stays at 1e-12.
        const auto& n = options.nb_cells;
        const auto h = options.cell_size;
        *tolerance = 1e-12;
        if( options.bend_angle == 0. )
        {
            // Fan triangles from the centre, evenly in parametric angle along each side.
            const auto a = options.round_axis;
            const auto n1 = n[a == 0 ? 1 : 0];
            const auto n2 = n[a == 2 ? 1 : 2];
            // Each side of the ring has as many chords as cells, each spanning π / (2 n) of
            // parametric angle. A fan triangle has area h1 h2 sin(π / (2 n)) / 2, and the four
            // quarters sum to h1 h2 (n1 sin(π / (2 n1)) + n2 sin(π / (2 n2))). For one cell, h1 =
            // h2 = 0.25 and the area is 0.125.
            const auto area = n1 * h / 2. * n2 * h / 2.
                * ( n2 * std::sin( PI / ( 2. * n2 ) ) + n1 * std::sin( PI / ( 2. * n1 ) ) );
            // The prism's height is the cell count along the rounding axis times cell_size.
            return area * n[a] * h;
        }
        const auto inner = options.bend_radius;
        // The inner wall lies at bend_radius from the bend's axis, and the outer wall nx cells
        // further out.
        const auto outer = inner + n[0] * h;
        if( options.round_axis == ostrel::NO_LID )
        {
            // Outer fan minus inner fan about the bend's axis.
            const auto area = n[1] / 2. * std::sin( options.bend_angle / n[1] )
                * ( outer * outer - inner * inner );
            // Times the height along z, which the bend does not change.
            return area * n[2] * h;
        }
        // Pappus: the cross-section's area times the path of its centre; the walls are
        // meshed by chords, so the meshed solid is only close to it.
        *tolerance = 0.05;
        const auto half_x = n[0] * h / 2.;
        const auto half_z = n[2] * h / 2.;
        // Ellipse area π half_x half_z, times the arc bend_angle × (inner + half_x) traced by its
        // centre. The cross-section normal to y lies in x and z, so this holds when rounding along
        // y.
        return PI * half_x * half_z * options.bend_angle * ( inner + half_x );
    }

    // A rounded or bent box keeps the box's components and relations, and its tetrahedra
    // stay positive and fill the curved solid. Rounded walls lie on their ellipse, bent walls
    // on circles about the bend's axis.
    TEST( BoxModel, CurvedShapes )
    {
        const std::vector< ShapeCase > cases{
            { "cylinder", { { 4, 4, 3 } }, 2, 0., false },
            { "one cell", { { 1, 1, 1 } }, 2, 0., false },
            { "elliptic, odd cells, shuffled", { { 3, 5, 2 } }, 2, 0., true },
            { "round along x", { { 2, 4, 6 } }, 0, 0., false },
            { "ring", { { 2, 6, 2 } }, ostrel::NO_LID, 1.5 * PI, true },
            { "bent cylinder", { { 6, 12, 6 } }, 1, PI, false },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            BoxModelOptions options;
            options.nb_cells = test.nb_cells;
            options.cell_size = 0.5;
            options.origin = Point3D{ { 1, -2, 3 } };
            options.round_axis = test.round_axis;
            options.bend_angle = test.bend_angle;
            options.bend_radius = 1.5;
            options.shuffle = test.shuffle;
            options.seed = 3;
            const auto model = ostrel::fixtures::create_box_model( options );
            const auto& brep = model.brep;
            ASSERT_EQ( brep.nb_blocks(), 1 );
            ASSERT_EQ( brep.nb_surfaces(), 6 );
            ASSERT_EQ( brep.nb_lines(), 12 );
            ASSERT_EQ( brep.nb_corners(), 8 );
            check_model( brep );
            expect_surfaces_cover_border( brep );

            // The cast requires the Block mesh to be a TetrahedralSolid3D, and it gives access to
            // tetrahedron(t) for the volume sum.
            const auto& mesh = dynamic_cast< const ostrel::TetrahedralSolid3D& >(
                brep.block( model.blocks[0] ).get_mesh() );
            double volume{ 0 };
            // Only the sign of the minimum is tested, so the starting value just has to be
            // positive.
            double smallest{ 1 };
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                const auto tetrahedron = signed_volume( mesh.tetrahedron( t ) );
                smallest = std::min( smallest, tetrahedron );
                volume += tetrahedron;
            }
            // No tetrahedron is flat or inverted by the curving map.
            EXPECT_GT( smallest, 0. );
            double tolerance;
            const auto expected = shape_volume( options, &tolerance );
            // The comparison is relative, so it does not depend on the size of the solid.
            EXPECT_NEAR( volume / expected, 1., tolerance );

            // Walls, checked where one shape alone is given.
            const auto& n = test.nb_cells;
            const auto& origin = options.origin;
            for( index_t s = 0; s < 6; s++ )
            {
                const auto axis = s / 2;
                const auto& surface = brep.surface( model.surfaces[s] ).get_mesh();
                for( index_t v = 0; v < surface.nb_vertices(); v++ )
                {
                    const auto& point = surface.point( v );
                    // For rounding alone, each face not normal to the rounding axis lies on the
                    // ellipse. Its coordinates, centred and scaled by the half-sides, give a
                    // squared sum of 1.
                    if( test.bend_angle == 0. && axis != test.round_axis )
                    {
                        double radius{ 0 };
                        for( index_t a = 0; a < 3; a++ )
                        {
                            if( a != test.round_axis )
                            {
                                const auto half = n[a] * options.cell_size / 2.;
                                // u runs from −1 to 1 across the box along axis a.
                                const auto u =
                                    ( point.value( a ) - origin.value( a ) - half ) / half;
                                radius += u * u;
                            }
                        }
                        EXPECT_NEAR( radius, 1., 1e-12 ) << "Surface " << s << " vertex " << v;
                    }
                    // For bending alone, the faces normal to x (Surfaces 0 and 1) are the
                    // cylindrical walls.
                    if( test.round_axis == ostrel::NO_LID && axis == 0 )
                    {
                        // Measured from the bend's axis at origin.x − bend_radius, parallel to z.
                        const auto dx = point.value( 0 ) - origin.value( 0 ) + options.bend_radius;
                        const auto dy = point.value( 1 ) - origin.value( 1 );
                        // Surface 0 must be at radius bend_radius and Surface 1 at bend_radius +
                        // nx × cell_size.
                        EXPECT_NEAR( std::sqrt( dx * dx + dy * dy ),
                            options.bend_radius + s * n[0] * options.cell_size, 1e-12 )
                            << "Surface " << s << " vertex " << v;
                    }
                }
            }
        }
    }

    TEST( BoxModel, RejectsBadShapes )
    {
        // Each case changes one default option into an invalid one.
        const std::vector< std::pair< std::string, std::function< void( BoxModelOptions& ) > > >
            cases{
                { "round axis",
                    []( BoxModelOptions& o ) {
                        o.round_axis = 3;
                    } },
                { "full turn",
                    []( BoxModelOptions& o ) {
                        // A full turn is excluded, because the bend angle must be below 2π.
                        o.bend_angle = 2. * PI;
                    } },
                { "negative angle",
                    []( BoxModelOptions& o ) {
                        o.bend_angle = -0.5;
                    } },
                { "NaN angle",
                    []( BoxModelOptions& o ) {
                        // NaN fails every comparison, so it must be rejected as a separate case.
                        o.bend_angle = std::nan( "" );
                    } },
                { "radius",
                    []( BoxModelOptions& o ) {
                        // bend_angle is set so that bending is active and the zero radius is in
                        // use.
                        o.bend_angle = 1.;
                        o.bend_radius = 0.;
                    } },
            };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.first );
            BoxModelOptions options;
            test.second( options );
            EXPECT_THROW( ostrel::fixtures::create_box_model( options ), ostrel::LumivarException );
        }
    }

    TEST( BoxModel, RejectsTooFewCells )
    {
        BoxModelOptions options;
        // Zero cells along y breaks the rule of at least one cell per axis.
        options.nb_cells = { 2, 0, 2 };
        EXPECT_THROW( ostrel::fixtures::create_box_model( options ), ostrel::LumivarException );
        options.nb_cells = { 2, 2, 2 };
        // Two cells along y and z leave no room for the inner rectangle, which needs ny ≥ 3 and nz
        // ≥ 3.
        EXPECT_THROW(
            ostrel::fixtures::create_embedded_surface_model( options ), ostrel::LumivarException );
    }
} // namespace
