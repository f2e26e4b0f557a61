/*
 * Tests BRepGeometricModifier on fixture box models and on small hand-built models. Each test
 * builds a model, splits tetrahedron edges through the modifier, often calls clean, and then
 * checks counts, activity, attribute values, clean mappings and the invariants of a conforming
 * model. The helpers at the top turn facets, triangles and edges into keys made of unique
 * vertices, so that checks can match elements across components; expect_valid_model gathers them
 * into one check that runs after clean. Element counts are compared before clean, while replaced
 * elements are still in the meshes. Volumes and validity are checked only before any split or
 * after clean, because inactive tetrahedra would otherwise be counted twice.
 */
#include "lumivar/modifier/brep_geometric_modifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/polygonal_surface_builder.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using namespace ostrel;

    using Key3 = std::array< index_t, 3 >;
    using Key2 = std::array< index_t, 2 >;

    // Used both to compare points and, multiplied by the starting volume, as a relative bound on
    // how much the total volume may change.
    constexpr double tolerance = 1e-9;

    // Builds the ComponentMeshVertex from the component id and mesh vertex, and asks the model for
    // the unique vertex linked to it.
    index_t unique_of( const BRep& brep, const ComponentID& id, index_t vertex )
    {
        return brep.unique_vertex( { id, vertex } );
    }

    // Triple product of the three edges leaving local vertex 0, divided by 6; its sign follows the
    // local vertex order. For example, (0,0,0), (1,0,0), (0,1,0), (0,0,1) gives 1/6.
    // expect_valid_model requires it to be positive, so a split half that flipped its orientation
    // would fail.
    double signed_volume( const SolidMesh3D& mesh, index_t tetrahedron )
    {
        const auto& p0 = mesh.point( mesh.polyhedron_vertex( { tetrahedron, 0 } ) );
        const Vector3D e1{ p0, mesh.point( mesh.polyhedron_vertex( { tetrahedron, 1 } ) ) };
        const Vector3D e2{ p0, mesh.point( mesh.polyhedron_vertex( { tetrahedron, 2 } ) ) };
        const Vector3D e3{ p0, mesh.point( mesh.polyhedron_vertex( { tetrahedron, 3 } ) ) };
        return e1.dot( e2.cross( e3 ) ) / 6.;
    }

    // The facet's unique vertices in facet order, rotated to start at the smallest: two
    // facets with the same key turn the same way.
    Key3 oriented_unique_facet(
        const BRep& brep, const Block3D& block, const PolyhedronFacet& facet )
    {
        Key3 key;
        for( local_index_t k = 0; k < 3; k++ )
        {
            key[k] = unique_of( brep, block.component_id(),
                block.get_mesh().polyhedron_facet_vertex( { facet, k } ) );
        }
        // Rotating keeps the cyclic order, so the orientation survives in the key: (7, 2, 5)
        // becomes (2, 5, 7), while the reversed facet (7, 5, 2) becomes (2, 7, 5).
        std::rotate( key.begin(), std::min_element( key.begin(), key.end() ), key.end() );
        return key;
    }

    // Gives the same kind of key for a Surface triangle, so a triangle can be compared with a
    // Block facet both as a set and by its turn.
    Key3 oriented_unique_triangle( const BRep& brep, const Surface3D& surface, index_t triangle )
    {
        Key3 key;
        for( local_index_t k = 0; k < 3; k++ )
        {
            key[k] = unique_of( brep, surface.component_id(),
                surface.get_mesh().polygon_vertex( { triangle, k } ) );
        }
        std::rotate( key.begin(), std::min_element( key.begin(), key.end() ), key.end() );
        return key;
    }

    // Orientation-free key: sorting drops the turn, so the two sides of one facet, seen from its
    // two tetrahedra, share the same key.
    Key3 sorted( Key3 key )
    {
        std::sort( key.begin(), key.end() );
        return key;
    }

    Key2 sorted( Key2 key )
    {
        std::sort( key.begin(), key.end() );
        return key;
    }

    // Sums the signed volumes of every polyhedron in the meshes, active or not. Between a split
    // and clean, both the replaced tetrahedra and their halves would be counted, so the tests call
    // this only before splitting or after clean.
    double total_volume( const BRep& brep )
    {
        double volume{ 0 };
        for( const auto& block : brep.blocks() )
        {
            for( index_t t = 0; t < block.get_mesh().nb_polyhedra(); t++ )
            {
                volume += signed_volume( block.get_mesh(), t );
            }
        }
        return volume;
    }

    // Layout: for each Block its polyhedron count then its vertex count, the same pairs for
    // Surfaces (polygons) and Lines (edges), and finally the number of unique vertices. Odd
    // indices are therefore vertex counts, and back() is the unique vertex count.
    std::vector< index_t > element_counts( const BRep& brep )
    {
        std::vector< index_t > counts;
        for( const auto& block : brep.blocks() )
        {
            counts.push_back( block.get_mesh().nb_polyhedra() );
            counts.push_back( block.get_mesh().nb_vertices() );
        }
        for( const auto& surface : brep.surfaces() )
        {
            counts.push_back( surface.get_mesh().nb_polygons() );
            counts.push_back( surface.get_mesh().nb_vertices() );
        }
        for( const auto& line : brep.lines() )
        {
            counts.push_back( line.mesh().nb_edges() );
            counts.push_back( line.mesh().nb_vertices() );
        }
        counts.push_back( brep.nb_unique_vertices() );
        return counts;
    }

    // Every mesh vertex is linked, links go both ways, and all the vertices of one unique
    // vertex sit at one point.
    void expect_unique_vertices_consistent( const BRep& brep )
    {
        // An ASSERT inside the lambda returns only from the lambda, so a failure in one mesh still
        // lets the other meshes be checked.
        const auto check_mesh = [&brep]( const ComponentID& id, const VertexSet& mesh ) {
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                const auto unique = brep.unique_vertex( { id, v } );
                ASSERT_NE( unique, NO_ID ) << id.string() << " vertex " << v;
                // The link must go both ways: the unique vertex must list this mesh vertex among
                // its vertices in this component.
                const auto listed = brep.component_mesh_vertices( unique, id );
                EXPECT_NE( std::find( listed.begin(), listed.end(), v ), listed.end() );
            }
        };
        for( const auto& block : brep.blocks() )
        {
            check_mesh( block.component_id(), block.get_mesh() );
        }
        for( const auto& surface : brep.surfaces() )
        {
            check_mesh( surface.component_id(), surface.get_mesh() );
        }
        for( const auto& line : brep.lines() )
        {
            check_mesh( line.component_id(), line.mesh() );
        }
        // Finds the point of a component mesh vertex by its component type; any type other than
        // Block, Surface or Line is read as a Corner.
        const auto point_of = [&brep]( const ComponentMeshVertex& cmv ) -> Point3D {
            const auto& type = cmv.component_id.type();
            const auto& id = cmv.component_id.id();
            if( type == Block3D::component_type_static() )
            {
                return brep.block( id ).get_mesh().point( cmv.vertex );
            }
            if( type == Surface3D::component_type_static() )
            {
                return brep.surface( id ).get_mesh().point( cmv.vertex );
            }
            if( type == Line3D::component_type_static() )
            {
                return brep.line( id ).mesh().point( cmv.vertex );
            }
            return brep.corner( id ).mesh().point( cmv.vertex );
        };
        // Every unique vertex needs at least one mesh vertex. Each of them must link back to it,
        // and all of them must sit at one point within tolerance, so a new vertex placed anywhere
        // but the split point in some component would show here.
        for( index_t u = 0; u < brep.nb_unique_vertices(); u++ )
        {
            const auto vertices = brep.component_mesh_vertices( u );
            ASSERT_FALSE( vertices.empty() ) << "unique vertex " << u;
            const auto reference = point_of( vertices.front() );
            for( const auto& cmv : vertices )
            {
                EXPECT_EQ( brep.unique_vertex( cmv ), u );
                EXPECT_TRUE( point_of( cmv ).inexact_equal( reference, tolerance ) )
                    << "unique vertex " << u << " in " << cmv.component_id.string();
            }
        }
    }

    // Facets shared by two tetrahedra are linked both ways, the others are borders.
    void expect_block_adjacencies( const Block3D& block )
    {
        const auto& mesh = block.get_mesh();
        // Keyed by sorted mesh vertex indices rather than unique vertices, because adjacency lives
        // within one mesh: two tetrahedra share a facet only if they use the same three mesh
        // vertices.
        std::map< Key3, std::vector< PolyhedronFacet > > facets;
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            for( local_index_t f = 0; f < 4; f++ )
            {
                Key3 key;
                for( local_index_t k = 0; k < 3; k++ )
                {
                    key[k] = mesh.polyhedron_facet_vertex( { { t, f }, k } );
                }
                facets[sorted( key )].emplace_back( t, f );
            }
        }
        for( const auto& entry : facets )
        {
            const auto& uses = entry.second;
            // A facet found in three or more tetrahedra breaks the mesh's structure, so the
            // remaining checks of this Block are skipped.
            ASSERT_LE( uses.size(), 2u );
            if( uses.size() == 1 )
            {
                EXPECT_FALSE( mesh.polyhedron_adjacent( uses[0] ) );
                continue;
            }
            // Both directions are checked, so a half still pointing to a stale neighbour, or a
            // neighbour that was not linked back, fails.
            EXPECT_EQ( mesh.polyhedron_adjacent( uses[0] ), uses[1].polyhedron_id );
            EXPECT_EQ( mesh.polyhedron_adjacent( uses[1] ), uses[0].polyhedron_id );
        }
    }

    // Triangle counterpart of expect_block_adjacencies: edges keyed by sorted mesh vertices,
    // shared edges linked both ways, edges used by one triangle on the border.
    void expect_surface_adjacencies( const Surface3D& surface )
    {
        const auto& mesh = surface.get_mesh();
        std::map< Key2, std::vector< PolygonEdge > > edges;
        for( index_t p = 0; p < mesh.nb_polygons(); p++ )
        {
            for( local_index_t e = 0; e < 3; e++ )
            {
                edges[sorted( Key2{ { mesh.polygon_edge_vertex( { p, e }, 0 ),
                          mesh.polygon_edge_vertex( { p, e }, 1 ) } } )]
                    .emplace_back( p, e );
            }
        }
        for( const auto& entry : edges )
        {
            const auto& uses = entry.second;
            ASSERT_LE( uses.size(), 2u );
            if( uses.size() == 1 )
            {
                EXPECT_FALSE( mesh.polygon_adjacent( uses[0] ) );
                continue;
            }
            EXPECT_EQ( mesh.polygon_adjacent( uses[0] ), uses[1].polygon_id );
            EXPECT_EQ( mesh.polygon_adjacent( uses[1] ), uses[0].polygon_id );
        }
    }

    // V - E + F - T of a Block's mesh: 1 for a mesh of a ball.
    long euler_characteristic( const SolidMesh3D& mesh )
    {
        // Edges and facets go into sets through sorted keys, so each is counted once however many
        // tetrahedra share it. For example, a single tetrahedron gives 4 - 6 + 4 - 1 = 1.
        std::set< Key2 > edges;
        std::set< Key3 > facets;
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            for( const auto& edge : mesh.polyhedron_edges_vertices( t ) )
            {
                edges.insert( sorted( Key2{ edge } ) );
            }
            for( local_index_t f = 0; f < 4; f++ )
            {
                Key3 key;
                for( local_index_t k = 0; k < 3; k++ )
                {
                    key[k] = mesh.polyhedron_facet_vertex( { { t, f }, k } );
                }
                facets.insert( sorted( key ) );
            }
        }
        return static_cast< long >( mesh.nb_vertices() ) - static_cast< long >( edges.size() )
            + static_cast< long >( facets.size() ) - static_cast< long >( mesh.nb_polyhedra() );
    }

    // Every invariant of a valid, conforming model whose Blocks are tetrahedral, whose
    // Surfaces are triangulated and whose component meshes are all linked.
    void expect_valid_model( const BRep& brep )
    {
        // Links first: the facet and triangle keys below are built from unique vertices and rely
        // on every mesh vertex being linked.
        expect_unique_vertices_consistent( brep );
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            // Blocks must stay tetrahedral: the loops below assume 4 facets of 3 vertices each.
            ASSERT_EQ( mesh.mesh_type_name(), TetrahedralSolid3D::type_name_static() );
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                EXPECT_GT( signed_volume( mesh, t ), 0. ) << "tetrahedron " << t;
            }
            expect_block_adjacencies( block );

            // Facets by unique vertices: border facets must be exactly the triangles of the
            // bounding Surfaces, inner ones shared by two tetrahedra.
            std::map< Key3, std::vector< Key3 > > border;
            // Counted once per tetrahedron side, so a facet between two tetrahedra reaches 2.
            std::map< Key3, index_t > inner;
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                for( local_index_t f = 0; f < 4; f++ )
                {
                    const auto oriented = oriented_unique_facet( brep, block, { t, f } );
                    if( mesh.is_polyhedron_facet_on_border( { t, f } ) )
                    {
                        // Border facets keep their oriented key so the Surface's turn can be
                        // compared below. The vector collects one key per tetrahedron whose facet
                        // lies on the border there.
                        border[sorted( oriented )].push_back( oriented );
                    }
                    else
                    {
                        inner[sorted( oriented )]++;
                    }
                }
            }
            // Each triangle of a bounding Surface must match exactly one border facet. The facet
            // is then erased, so no facet can be claimed twice and whatever is left at the end is
            // covered by no Surface.
            for( const auto& surface : brep.boundaries( block ) )
            {
                index_t agreeing{ 0 };
                const auto nb = surface.get_mesh().nb_polygons();
                for( index_t p = 0; p < nb; p++ )
                {
                    const auto oriented = oriented_unique_triangle( brep, surface, p );
                    const auto found = border.find( sorted( oriented ) );
                    ASSERT_NE( found, border.end() )
                        << "triangle " << p << " of a bounding Surface is no border facet";
                    ASSERT_EQ( found->second.size(), 1u );
                    // agreeing counts the triangles that turn the same way as their Block facet. A
                    // Surface may face either way, but it must do so for all of its triangles.
                    if( found->second.front() == oriented )
                    {
                        agreeing++;
                    }
                    border.erase( found );
                }
                EXPECT_TRUE( agreeing == 0 || agreeing == nb )
                    << "Surface triangles turn both ways against the Block";
            }
            EXPECT_TRUE( border.empty() ) << border.size() << " border facets on no Surface";
            // A triangle of an internal Surface must be a facet between two tetrahedra. This holds
            // only if the Block and the Surface were split alike.
            for( const auto& surface : brep.internal_surfaces( block ) )
            {
                for( index_t p = 0; p < surface.get_mesh().nb_polygons(); p++ )
                {
                    const auto key = sorted( oriented_unique_triangle( brep, surface, p ) );
                    const auto found = inner.find( key );
                    ASSERT_NE( found, inner.end() );
                    EXPECT_EQ( found->second, 2u );
                }
            }
        }
        for( const auto& surface : brep.surfaces() )
        {
            const auto& mesh = surface.get_mesh();
            ASSERT_EQ( mesh.mesh_type_name(), TriangulatedSurface3D::type_name_static() );
            expect_surface_adjacencies( surface );
            // Border edges must be exactly the edges of the bounding Lines.
            std::map< Key2, index_t > uses;
            for( index_t p = 0; p < mesh.nb_polygons(); p++ )
            {
                for( local_index_t e = 0; e < 3; e++ )
                {
                    uses[sorted( Key2{ { unique_of( brep, surface.component_id(),
                                             mesh.polygon_edge_vertex( { p, e }, 0 ) ),
                        unique_of( brep, surface.component_id(),
                            mesh.polygon_edge_vertex( { p, e }, 1 ) ) } } )]++;
                }
            }
            // Multisets, so a Line edge counted twice, or a border edge appearing twice, cannot go
            // unnoticed.
            std::multiset< Key2 > border;
            for( const auto& entry : uses )
            {
                if( entry.second == 1 )
                {
                    border.insert( entry.first );
                }
            }
            std::multiset< Key2 > line_edges;
            for( const auto& line : brep.boundaries( surface ) )
            {
                for( index_t e = 0; e < line.mesh().nb_edges(); e++ )
                {
                    const auto& ends = line.mesh().edge_vertices( e );
                    line_edges.insert(
                        sorted( Key2{ { unique_of( brep, line.component_id(), ends[0] ),
                            unique_of( brep, line.component_id(), ends[1] ) } } ) );
                }
            }
            // Border edges and bounding Line edges must be the same multiset, which needs every
            // split of a Surface border edge to have split the Line there too.
            EXPECT_EQ( border, line_edges );
            // An internal Line edge must be shared by exactly two triangles of the Surface.
            for( const auto& line : brep.internal_lines( surface ) )
            {
                for( index_t e = 0; e < line.mesh().nb_edges(); e++ )
                {
                    const auto& ends = line.mesh().edge_vertices( e );
                    const auto found =
                        uses.find( sorted( Key2{ { unique_of( brep, line.component_id(), ends[0] ),
                            unique_of( brep, line.component_id(), ends[1] ) } } ) );
                    ASSERT_NE( found, uses.end() );
                    EXPECT_EQ( found->second, 2u );
                }
            }
        }
        for( const auto& line : brep.lines() )
        {
            for( index_t e = 0; e < line.mesh().nb_edges(); e++ )
            {
                // Lines are checked only for positive edge length; their links were already
                // checked above.
                EXPECT_GT( line.mesh().edge_length( e ), 0. );
            }
        }
    }

    // A unique vertex counts as a corner when any of its mesh vertices belongs to a Corner
    // component.
    bool is_corner( const BRep& brep, index_t unique )
    {
        return brep.has_component_mesh_vertices( unique, Corner3D::component_type_static() );
    }

    // The corner-edge splitting loop: every active tetrahedron with two Corner vertices has
    // the edge between its first two split at its middle, pass after pass over the new
    // tetrahedra, until a pass adds none. Returns the number of splits.
    index_t split_corner_edges( BRep& brep, BRepGeometricModifier& modifier )
    {
        index_t nb_splits{ 0 };
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            // start is the first tetrahedron of this Block not yet scanned. Each pass scans only
            // the tetrahedra appended by the pass before it.
            index_t start{ 0 };
            while( true )
            {
                // Fixed before the pass, so halves appended during the pass are left to the next
                // one.
                const auto count = mesh.nb_polyhedra();
                for( index_t t = start; t < count; t++ )
                {
                    // A tetrahedron may have been replaced earlier in the same pass by a split of
                    // an edge it shares with another tetrahedron.
                    if( !modifier.is_tetrahedron_active( block, t ) )
                    {
                        continue;
                    }
                    std::vector< index_t > corners;
                    // Stops at the second Corner vertex found. A tetrahedron with three or four
                    // Corner vertices gets only the edge between its first two split in this pass;
                    // its halves are scanned again later.
                    for( local_index_t k = 0; k < 4 && corners.size() < 2; k++ )
                    {
                        const auto v = mesh.polyhedron_vertex( { t, k } );
                        if( is_corner( brep, unique_of( brep, block.component_id(), v ) ) )
                        {
                            corners.push_back( v );
                        }
                    }
                    if( corners.size() < 2 )
                    {
                        continue;
                    }
                    const std::array< index_t, 2 > ends{ { corners[0], corners[1] } };
                    // Mesh vertices are enough here because both ends belong to this tetrahedron.
                    // Any two vertices of a tetrahedron form one of its edges, so the optional is
                    // expected to be set.
                    const auto edge = mesh.polyhedron_facet_edge_from_vertices( ends, t );
                    EXPECT_TRUE( edge );
                    // Splits at the midpoint of the two mesh points. Every active tetrahedron
                    // around the edge is replaced, t among them.
                    modifier.split_edge( block, edge.value(), mesh.edge_barycenter( ends ) );
                    // Caps the whole run, over all Blocks, at 100 splits so that an endless loop
                    // fails the test instead of hanging it.
                    if( ++nb_splits > 100 )
                    {
                        ADD_FAILURE() << "corner edges keep coming back";
                        return nb_splits;
                    }
                }
                start = count;
                // If the pass appended no tetrahedron, no split happened, so this Block has no
                // corner edge left.
                if( mesh.nb_polyhedra() == count )
                {
                    break;
                }
            }
        }
        return nb_splits;
    }

    // Counts once per tetrahedron holding the edge, so a shared edge is counted several times; the
    // tests only compare the result with zero.
    index_t nb_corner_edges( const BRep& brep )
    {
        index_t count{ 0 };
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                for( const auto& edge : mesh.polyhedron_edges_vertices( t ) )
                {
                    if( is_corner( brep, unique_of( brep, block.component_id(), edge[0] ) )
                        && is_corner( brep, unique_of( brep, block.component_id(), edge[1] ) ) )
                    {
                        count++;
                    }
                }
            }
        }
        return count;
    }

    // Point at grid coordinates ijk: the origin plus ijk times cell_size on each axis, then the
    // options' transform. Fractional coordinates give points between grid nodes.
    Point3D grid_point(
        const fixtures::BoxModelOptions& options, const std::array< double, 3 >& ijk )
    {
        Point3D point{ options.origin };
        for( local_index_t c = 0; c < 3; c++ )
        {
            point.set_value( c, point.value( c ) + ijk[c] * options.cell_size );
        }
        return options.transform.apply( point );
    }

    // Linear search for the mesh vertex at the point, within tolerance; returns NO_ID when there
    // is none.
    index_t vertex_at( const SolidMesh3D& mesh, const Point3D& point )
    {
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            if( mesh.point( v ).inexact_equal( point, tolerance ) )
            {
                return v;
            }
        }
        return NO_ID;
    }

    // The first facet edge of the first tetrahedron of the Block joining the two points.
    PolyhedronFacetEdge edge_between(
        const Block3D& block, const Point3D& first, const Point3D& second )
    {
        const auto& mesh = block.get_mesh();
        const std::array< index_t, 2 > ends{ { vertex_at( mesh, first ),
            vertex_at( mesh, second ) } };
        // Returns the facet edge from the lowest-numbered tetrahedron holding both vertices, so
        // the split starts from that tetrahedron.
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            if( const auto edge = mesh.polyhedron_facet_edge_from_vertices( ends, t ) )
            {
                return edge.value();
            }
        }
        // ADD_FAILURE marks the test as failed but lets it carry on. The default edge returned
        // here is not one that was found.
        ADD_FAILURE() << "no edge between " << first.string() << " and " << second.string();
        return {};
    }

    // Returns the same options on every call, so a test can rebuild them to compute grid points of
    // a model built from them. With the origin moved and a rotation applied, grid points no longer
    // lie on the coordinate axes.
    fixtures::BoxModelOptions rotated_shuffled( std::array< index_t, 3 > nb_cells )
    {
        fixtures::BoxModelOptions options;
        options.nb_cells = nb_cells;
        options.cell_size = 0.5;
        options.origin = Point3D{ { 1., -2., 3. } };
        options.transform = fixtures::RigidTransform::rotation_about_axis(
            Vector3D{ { 1., 2., 3. } }, 0.7, Vector3D{ { 0.5, 0.25, -1. } } );
        options.shuffle = true;
        options.seed = 7;
        return options;
    }

    // Only the cell counts are set; every other option keeps its default.
    fixtures::BoxModelOptions plain( std::array< index_t, 3 > nb_cells )
    {
        fixtures::BoxModelOptions options;
        options.nb_cells = nb_cells;
        return options;
    }

    // ------------------------------------------------------------------------------------
    // Corner-edge splitting until no tetrahedron edge joins two Corners.

    struct CornerLoopCase
    {
        std::string name;
        bool two_boxes;
        fixtures::BoxModelOptions options;
        // Every corner-to-corner edge is split once: the 19 edges of a unit cube (12 box
        // edges, 6 face diagonals, 1 cell diagonal), the shared face's 5 counted once.
        index_t expected_splits;
        // 8 box corners plus one new unique vertex per split gives 8 + 19 = 27. Two boxes sharing
        // a face have 12 corners and 19 * 2 - 5 = 33 splits, so 12 + 33 = 45.
        index_t expected_unique_vertices;
        // Each face of a cube gets its 4 sides and its diagonal split: 8 triangles.
        index_t expected_triangles_per_surface;
    };

    // Lets gtest print a case by its name in failure messages.
    void PrintTo( const CornerLoopCase& value, std::ostream* stream )
    {
        *stream << value.name;
    }

    class CornerLoop : public ::testing::TestWithParam< CornerLoopCase >
    {
    };

    TEST_P( CornerLoop, KeepsTheModelValid )
    {
        const auto& param = GetParam();
        auto model = param.two_boxes ? fixtures::create_two_box_model( param.options )
                                     : fixtures::create_box_model( param.options );
        auto& brep = model.brep;
        // Measured before the modifier exists, while every tetrahedron is still active.
        const auto volume = total_volume( brep );
        // The fixture must start with corner edges, or the loop would have nothing to split.
        ASSERT_GT( nb_corner_edges( brep ), 0u );

        BRepGeometricModifier modifier{ brep };
        EXPECT_EQ( split_corner_edges( brep, modifier ), param.expected_splits );
        // Every Block, Surface and Line lost replaced elements, so each of them has an entry in
        // the mappings.
        const auto mappings = modifier.clean();
        EXPECT_EQ(
            mappings.elements.size(), brep.nb_blocks() + brep.nb_surfaces() + brep.nb_lines() );

        EXPECT_EQ( nb_corner_edges( brep ), 0u );
        EXPECT_EQ( brep.nb_unique_vertices(), param.expected_unique_vertices );
        // Relative tolerance: the halves exactly fill the tetrahedra they replace, up to rounding.
        EXPECT_NEAR( total_volume( brep ), volume, tolerance * volume );
        for( const auto& block : brep.blocks() )
        {
            // Characteristic 1 after clean: the splits kept each Block a single ball with no
            // holes.
            EXPECT_EQ( euler_characteristic( block.get_mesh() ), 1 );
            for( index_t t = 0; t < block.get_mesh().nb_polyhedra(); t++ )
            {
                EXPECT_TRUE( modifier.is_tetrahedron_active( block, t ) );
            }
        }
        for( const auto& surface : brep.surfaces() )
        {
            EXPECT_EQ( surface.get_mesh().nb_polygons(), param.expected_triangles_per_surface );
        }
        for( const auto& line : brep.lines() )
        {
            // Each Line is one box edge that was split once at its middle, giving 2 edges.
            EXPECT_EQ( line.mesh().nb_edges(), 2u );
        }
        expect_valid_model( brep );
    }

    // Each case runs once, named by its field, with values traced in CornerLoopCase's comments.
    INSTANTIATE_TEST_SUITE_P( BRepGeometricModifier,
        CornerLoop,
        ::testing::Values( CornerLoopCase{ "unit_box", false, plain( { 1, 1, 1 } ), 19, 27, 8 },
            CornerLoopCase{
                "unit_box_moved_shuffled", false, rotated_shuffled( { 1, 1, 1 } ), 19, 27, 8 },
            CornerLoopCase{ "two_unit_boxes", true, plain( { 1, 1, 1 } ), 33, 45, 8 },
            CornerLoopCase{ "two_unit_boxes_moved_shuffled", true, rotated_shuffled( { 1, 1, 1 } ),
                33, 45, 8 } ),
        []( const ::testing::TestParamInfo< CornerLoopCase >& info ) { return info.param.name; } );

    // ------------------------------------------------------------------------------------
    // Single splits: what each kind of edge adds to every component.

    enum struct ModelKind
    {
        box,
        two_boxes,
        embedded_surface
    };

    fixtures::BoxModel create_model( ModelKind kind, const fixtures::BoxModelOptions& options )
    {
        switch( kind )
        {
        case ModelKind::box:
            return fixtures::create_box_model( options );
        case ModelKind::two_boxes:
            return fixtures::create_two_box_model( options );
        case ModelKind::embedded_surface:
            return fixtures::create_embedded_surface_model( options );
        }
        // Reached only for values outside the enum, since every case of the switch returns.
        return fixtures::create_box_model( options );
    }

    struct SingleSplitCase
    {
        std::string name;
        ModelKind kind;
        std::array< index_t, 3 > nb_cells;
        // Grid points of the edge's ends.
        std::array< double, 3 > first;
        std::array< double, 3 > second;
        // New tetrahedra per Block, new triangles and new line edges over the model.
        std::vector< index_t > new_tetrahedra;
        index_t new_triangles;
        index_t new_line_edges;
    };

    void PrintTo( const SingleSplitCase& value, std::ostream* stream )
    {
        *stream << value.name;
    }

    // The bool picks the options: false uses plain, true uses rotated_shuffled.
    class SingleSplit : public ::testing::TestWithParam< std::tuple< SingleSplitCase, bool > >
    {
    };

    TEST_P( SingleSplit, SplitsEveryComponentHoldingTheEdge )
    {
        const auto& param = std::get< 0 >( GetParam() );
        const auto options = std::get< 1 >( GetParam() ) ? rotated_shuffled( param.nb_cells )
                                                         : plain( param.nb_cells );
        auto model = create_model( param.kind, options );
        auto& brep = model.brep;
        const auto volume = total_volume( brep );
        const auto before = element_counts( brep );
        std::vector< index_t > tetrahedra_before;
        for( const auto& block : brep.blocks() )
        {
            tetrahedra_before.push_back( block.get_mesh().nb_polyhedra() );
        }
        index_t triangles_before{ 0 };
        for( const auto& surface : brep.surfaces() )
        {
            triangles_before += surface.get_mesh().nb_polygons();
        }
        index_t line_edges_before{ 0 };
        for( const auto& line : brep.lines() )
        {
            line_edges_before += line.mesh().nb_edges();
        }

        // The edge is always looked up in the model's first Block; in two-box cases the count for
        // the second Block shows whether the split reached it.
        const auto& block = brep.block( model.blocks.front() );
        const auto first = grid_point( options, param.first );
        const auto second = grid_point( options, param.second );
        // Midpoint of the two transformed grid points. The transform is rigid, so this is also the
        // transformed midpoint of the grid points.
        const auto middle = ( first + second ) * 0.5;
        BRepGeometricModifier modifier{ brep };
        const auto info =
            modifier.split_edge( block, edge_between( block, first, second ), middle );

        // One new unique vertex, at the middle, in every component holding the edge.
        EXPECT_EQ( info.unique_vertex, before.back() );
        EXPECT_EQ( brep.nb_unique_vertices(), before.back() + 1 );
        // The info must list exactly the model's mesh vertices of the new unique vertex, in the
        // same order.
        EXPECT_EQ(
            brep.component_mesh_vertices( info.unique_vertex ), info.component_mesh_vertices );
        EXPECT_EQ(
            brep.unique_vertex( { block.component_id(), info.block_vertex } ), info.unique_vertex );
        EXPECT_TRUE(
            block.get_mesh().point( info.block_vertex ).inexact_equal( middle, tolerance ) );
        // Number of Blocks whose mesh gained tetrahedra. Each of them must have received exactly
        // one Block vertex, which the next check compares.
        index_t nb_meshes{ 0 };
        for( const auto n : param.new_tetrahedra )
        {
            nb_meshes += n > 0 ? 1 : 0;
        }
        index_t nb_surface_vertices{ 0 };
        index_t nb_line_vertices{ 0 };
        for( const auto& cmv : info.component_mesh_vertices )
        {
            const auto& type = cmv.component_id.type();
            nb_surface_vertices += type == Surface3D::component_type_static() ? 1 : 0;
            nb_line_vertices += type == Line3D::component_type_static() ? 1 : 0;
        }
        EXPECT_EQ( info.component_mesh_vertices.size() - nb_surface_vertices - nb_line_vertices,
            nb_meshes );
        // A Surface edge lies in one or two triangles, a Line edge in one.
        EXPECT_EQ( nb_surface_vertices == 0, param.new_triangles == 0 );
        // Each Line edge split adds two Line edges and one Line vertex, so new_line_edges 2 means
        // one Line vertex.
        EXPECT_EQ( nb_line_vertices, param.new_line_edges / 2 );

        index_t b{ 0 };
        for( const auto& each : brep.blocks() )
        {
            // Block b's gain must match its entry, so a neighbouring Block that was not split, or
            // was split wrongly, shows up by index.
            EXPECT_EQ(
                each.get_mesh().nb_polyhedra() - tetrahedra_before[b], param.new_tetrahedra[b] )
                << "Block " << b;
            b++;
        }
        index_t triangles_after{ 0 };
        for( const auto& surface : brep.surfaces() )
        {
            triangles_after += surface.get_mesh().nb_polygons();
        }
        EXPECT_EQ( triangles_after - triangles_before, param.new_triangles );
        index_t line_edges_after{ 0 };
        for( const auto& line : brep.lines() )
        {
            line_edges_after += line.mesh().nb_edges();
        }
        EXPECT_EQ( line_edges_after - line_edges_before, param.new_line_edges );

        // Each replaced element gives two: after clean, one more than before.
        modifier.clean();
        b = 0;
        for( const auto& each : brep.blocks() )
        {
            // new_tetrahedra / 2 tetrahedra are removed and twice as many were added, so the net
            // gain is half. Example: the cell diagonal case gives 6 + 12 / 2 = 12.
            EXPECT_EQ( each.get_mesh().nb_polyhedra(),
                tetrahedra_before[b] + param.new_tetrahedra[b] / 2 );
            b++;
        }
        triangles_after = 0;
        for( const auto& surface : brep.surfaces() )
        {
            triangles_after += surface.get_mesh().nb_polygons();
        }
        // Same rule for triangles: each replaced triangle gave two, so the net gain after clean is
        // new_triangles / 2.
        EXPECT_EQ( triangles_after, triangles_before + param.new_triangles / 2 );
        EXPECT_NEAR( total_volume( brep ), volume, tolerance * volume );
        expect_valid_model( brep );
    }

    // Ends are grid coordinates, and every count is taken before clean. A unit box face diagonal
    // lies in two tetrahedra and in both triangles of its face, giving 4 and 4. A box edge also
    // replaces one Line edge by 2. shared_face_side_on_a_line reaches one tetrahedron of the first
    // box and two of the second.
    const SingleSplitCase single_split_cases[] = {
        { "cell_diagonal_between_corners", ModelKind::box, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1 },
            { 12 }, 0, 0 },
        { "face_diagonal_between_corners", ModelKind::box, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 0 },
            { 4 }, 4, 0 },
        { "box_edge_between_corners", ModelKind::box, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 0, 0 }, { 4 },
            4, 2 },
        { "interior_edge", ModelKind::box, { 2, 2, 2 }, { 1, 1, 1 }, { 1, 1, 2 }, { 12 }, 0, 0 },
        { "interior_edge_to_corner", ModelKind::box, { 2, 2, 2 }, { 2, 2, 2 }, { 1, 1, 1 }, { 12 },
            0, 0 },
        { "face_edge", ModelKind::box, { 2, 2, 2 }, { 1, 1, 0 }, { 0, 0, 0 }, { 4 }, 4, 0 },
        { "box_edge_on_a_line", ModelKind::box, { 2, 2, 2 }, { 1, 0, 0 }, { 2, 0, 0 }, { 4 }, 4,
            2 },
        { "shared_face_diagonal", ModelKind::two_boxes, { 1, 1, 1 }, { 1, 0, 0 }, { 1, 1, 1 },
            { 4, 4 }, 4, 0 },
        { "shared_face_side_on_a_line", ModelKind::two_boxes, { 1, 1, 1 }, { 1, 0, 0 }, { 1, 1, 0 },
            { 2, 4 }, 6, 2 },
        { "embedded_surface_diagonal", ModelKind::embedded_surface, { 2, 3, 3 }, { 1, 1, 1 },
            { 1, 2, 2 }, { 8 }, 4, 0 },
        { "embedded_surface_side_on_a_line", ModelKind::embedded_surface, { 2, 3, 3 }, { 1, 2, 1 },
            { 1, 1, 1 }, { 12 }, 2, 2 },
    };

    // Every case runs twice; the moved and shuffled run gets a suffix on its name.
    INSTANTIATE_TEST_SUITE_P( BRepGeometricModifier,
        SingleSplit,
        ::testing::Combine( ::testing::ValuesIn( single_split_cases ), ::testing::Bool() ),
        []( const ::testing::TestParamInfo< std::tuple< SingleSplitCase, bool > >& info ) {
            return std::get< 0 >( info.param ).name
                + ( std::get< 1 >( info.param ) ? "_moved_shuffled" : "" );
        } );

    // ------------------------------------------------------------------------------------

    TEST( BRepGeometricModifier, ActiveTetrahedraAndNumbering )
    {
        auto model = fixtures::create_box_model( plain( { 1, 1, 1 } ) );
        auto& brep = model.brep;
        const auto& block = brep.block( model.blocks.front() );
        const auto& mesh = block.get_mesh();
        BRepGeometricModifier modifier{ brep };
        // The one-cell box is made of six tetrahedra, numbered 0 to 5.
        ASSERT_EQ( mesh.nb_polyhedra(), 6u );
        for( index_t t = 0; t < 6; t++ )
        {
            EXPECT_TRUE( modifier.is_tetrahedron_active( block, t ) );
        }
        // Index 6 is beyond the mesh, so the call throws instead of answering false.
        EXPECT_THROW( modifier.is_tetrahedron_active( block, 6 ), LumivarException );

        // Tetrahedra 0 and 1 hold the box edge from (0, 0, 0) to (1, 0, 0).
        const auto first = vertex_at( mesh, Point3D{ { 0, 0, 0 } } );
        const auto second = vertex_at( mesh, Point3D{ { 1, 0, 0 } } );
        // The facet edge is taken from tetrahedron 1, and the split spreads to tetrahedron 0,
        // which also holds the edge.
        const auto edge = mesh.polyhedron_facet_edge_from_vertices( { { first, second } }, 1 );
        ASSERT_TRUE( edge );
        const auto info = modifier.split_edge( block, edge.value(), Point3D{ { 0.5, 0, 0 } } );
        // Two replaced tetrahedra give four halves, numbered 6 to 9. The box had 8 vertices, so
        // the new Block vertex is vertex 8.
        ASSERT_EQ( mesh.nb_polyhedra(), 10u );
        EXPECT_EQ( info.block_vertex, 8u );
        const std::array< bool, 10 > active{ { false, false, true, true, true, true, true, true,
            true, true } };
        for( index_t t = 0; t < 10; t++ )
        {
            EXPECT_EQ( modifier.is_tetrahedron_active( block, t ), active[t] ) << t;
        }
        // Appended in the order of the replaced tetrahedra, the half at the edge's first
        // vertex first; each keeps the local numbering of its tetrahedron.
        for( index_t replaced = 0; replaced < 2; replaced++ )
        {
            for( index_t h = 0; h < 2; h++ )
            {
                // The halves of tetrahedron r are 6 + 2r and 7 + 2r; for example, tetrahedron 1's
                // halves are 8 and 9.
                const auto half = 6 + 2 * replaced + h;
                const auto kept = h == 0 ? first : second;
                const auto swapped = h == 0 ? second : first;
                for( local_index_t k = 0; k < 4; k++ )
                {
                    const auto original = mesh.polyhedron_vertex( { replaced, k } );
                    // The half at the first end keeps that end and has the second end swapped for
                    // the new vertex at the same local index; the other half is the reverse.
                    const auto expected = original == swapped ? info.block_vertex : original;
                    EXPECT_EQ( mesh.polyhedron_vertex( { half, k } ), expected );
                }
                EXPECT_TRUE( mesh.vertex_in_polyhedron( half, kept ) );
                // No active tetrahedron points to a replaced one.
                for( local_index_t f = 0; f < 4; f++ )
                {
                    if( const auto adjacent = mesh.polyhedron_adjacent( { half, f } ) )
                    {
                        EXPECT_TRUE( modifier.is_tetrahedron_active( block, adjacent.value() ) );
                    }
                }
            }
        }
        // The untouched tetrahedra 2 to 5 must have had their links to 0 and 1 moved to the
        // halves.
        for( index_t t = 2; t < 6; t++ )
        {
            for( local_index_t f = 0; f < 4; f++ )
            {
                if( const auto adjacent = mesh.polyhedron_adjacent( { t, f } ) )
                {
                    EXPECT_TRUE( modifier.is_tetrahedron_active( block, adjacent.value() ) );
                }
            }
        }

        // The replaced tetrahedra can no longer be split; the active ones holding the edge's
        // halves can.
        EXPECT_THROW( modifier.split_edge( block, edge.value(), Point3D{ { 0.25, 0, 0 } } ),
            LumivarException );
        // Tetrahedron 6 is tetrahedron 0's half at the first end, so it holds the first end and
        // the new vertex as an edge.
        const auto half_edge =
            mesh.polyhedron_facet_edge_from_vertices( { { first, info.block_vertex } }, 6 );
        ASSERT_TRUE( half_edge );
        modifier.split_edge( block, half_edge.value(), Point3D{ { 0.25, 0, 0 } } );
        // Splitting the half edge replaces tetrahedron 6, together with every other active
        // tetrahedron around that edge.
        EXPECT_FALSE( modifier.is_tetrahedron_active( block, 6 ) );

        // clean renumbers the survivors, so afterwards every index in the mesh is active.
        modifier.clean();
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            EXPECT_TRUE( modifier.is_tetrahedron_active( block, t ) );
        }
        expect_valid_model( brep );
    }

    TEST( BRepGeometricModifier, CleanMappingsAndUniqueVertices )
    {
        auto model = fixtures::create_box_model( rotated_shuffled( { 1, 1, 1 } ) );
        auto& brep = model.brep;
        const auto& block = brep.block( model.blocks.front() );
        // Rebuilt with equal values, so grid_point finds the same points as the model built from
        // them.
        const auto options = rotated_shuffled( { 1, 1, 1 } );
        BRepGeometricModifier modifier{ brep };
        const auto first = grid_point( options, { 0, 0, 0 } );
        const auto second = grid_point( options, { 1, 0, 0 } );
        modifier.split_edge(
            block, edge_between( block, first, second ), ( first + second ) * 0.5 );

        // Snapshot of every link before clean, used to show that clean renumbers elements but
        // leaves links unchanged.
        std::map< ComponentMeshVertex, index_t > links;
        for( index_t u = 0; u < brep.nb_unique_vertices(); u++ )
        {
            for( const auto& cmv : brep.component_mesh_vertices( u ) )
            {
                links.emplace( cmv, u );
            }
        }
        const auto before = element_counts( brep );
        // Expected mapping: active tetrahedra numbered in order, replaced ones NO_ID, because
        // clean keeps the survivors in their order.
        std::vector< index_t > expected_block_mapping;
        index_t next{ 0 };
        for( index_t t = 0; t < block.get_mesh().nb_polyhedra(); t++ )
        {
            expected_block_mapping.push_back(
                modifier.is_tetrahedron_active( block, t ) ? next++ : NO_ID );
        }
        const auto mappings = modifier.clean();

        // The Block, two Surfaces (y = 0 and z = 0 faces) and one Line lost elements: two
        // tetrahedra, one triangle each and the line edge; the others keep their order.
        ASSERT_EQ( mappings.elements.size(), 4u );
        const auto& block_mapping = mappings.elements.at( block.component_id() );
        EXPECT_EQ( block_mapping, expected_block_mapping );
        // Two of the six original tetrahedra were replaced, so 10 - 2 = 8 remain.
        EXPECT_EQ( std::count( block_mapping.begin(), block_mapping.end(), NO_ID ), 2 );
        EXPECT_EQ( block.get_mesh().nb_polyhedra(), 8u );
        // Each face had triangles 0 and 1, and one of them was replaced by the appended 2 and 3.
        // The other old triangle becomes 0 and the new ones become 1 and 2.
        for( const auto& surface_index : { 2u, 4u } )
        {
            const auto& surface = brep.surface( model.surfaces[surface_index] );
            const auto& mapping = mappings.elements.at( surface.component_id() );
            ASSERT_EQ( mapping.size(), 4u );
            EXPECT_EQ( std::count( mapping.begin(), mapping.end(), NO_ID ), 1 );
            EXPECT_EQ( mapping[2], 1u );
            EXPECT_EQ( mapping[3], 2u );
            EXPECT_EQ( surface.get_mesh().nb_polygons(), 3u );
        }
        // The Line's only edge was replaced, and its halves 1 and 2 become 0 and 1.
        const auto& line = brep.line( model.lines[0] );
        EXPECT_EQ( mappings.elements.at( line.component_id() ),
            ( std::vector< index_t >{ NO_ID, 0, 1 } ) );

        // Vertices are all kept, with their links.
        const auto after = element_counts( brep );
        // Odd entries of element_counts are vertex counts, which clean must leave unchanged.
        for( std::size_t k = 1; k < before.size(); k += 2 )
        {
            EXPECT_EQ( after[k], before[k] );
        }
        for( index_t u = 0; u < brep.nb_unique_vertices(); u++ )
        {
            for( const auto& cmv : brep.component_mesh_vertices( u ) )
            {
                EXPECT_EQ( links.at( cmv ), u );
            }
        }
        // The number of links matches the snapshot's, so together with the checks above no link
        // was added, dropped or moved.
        EXPECT_EQ( links.size(), [&brep] {
            std::size_t count{ 0 };
            for( index_t u = 0; u < brep.nb_unique_vertices(); u++ )
            {
                count += brep.component_mesh_vertices( u ).size();
            }
            return count;
        }() );
        expect_valid_model( brep );

        // Nothing left to clean.
        EXPECT_TRUE( modifier.clean().elements.empty() );
    }

    TEST( BRepGeometricModifier, AttributesFollowSplitAndClean )
    {
        auto model = fixtures::create_box_model( plain( { 1, 1, 1 } ) );
        auto& brep = model.brep;
        const auto& block = brep.block( model.blocks.front() );
        const auto& mesh = block.get_mesh();
        const auto& surface = brep.surface( model.surfaces[4] ); // z = 0
        const auto& line = brep.line( model.lines[0] ); // y = 0, z = 0

        // Element values: their index; vertex values: 2 + their x coordinate (affine, so the
        // interpolation along the edge must reproduce it) and an integer (not summed).
        const auto polyhedron_ids =
            mesh.polyhedron_attribute_manager()
                .find_or_create_attribute< VariableAttribute, double >( "id", -1. );
        const auto polygon_ids =
            surface.get_mesh()
                .polygon_attribute_manager()
                .find_or_create_attribute< VariableAttribute, double >( "id", -1. );
        const auto edge_ids =
            line.mesh()
                .edge_attribute_manager()
                .find_or_create_attribute< VariableAttribute, double >( "id", -1. );
        // One "x" attribute per mesh: Block, Surface and Line, in the order of meshes and points.
        std::vector< std::shared_ptr< VariableAttribute< double > > > xs;
        std::vector< const VertexSet* > meshes{ &mesh, &surface.get_mesh(), &line.mesh() };
        const std::vector< std::function< Point3D( index_t ) > > points{ [&mesh]( index_t v ) {
                                                                            return mesh.point( v );
                                                                        },
            [&surface]( index_t v ) { return surface.get_mesh().point( v ); },
            [&line]( index_t v ) {
                return line.mesh().point( v );
            } };
        // The default -7 tells a vertex created by the split apart from the 3 set on every
        // existing vertex.
        const auto counters =
            mesh.vertex_attribute_manager().find_or_create_attribute< VariableAttribute, int >(
                "counter", -7 );
        for( std::size_t m = 0; m < meshes.size(); m++ )
        {
            xs.push_back( meshes[m]
                              ->vertex_attribute_manager()
                              .find_or_create_attribute< VariableAttribute, double >( "x", 0. ) );
            for( index_t v = 0; v < meshes[m]->nb_vertices(); v++ )
            {
                xs[m]->set_value( v, 2. + points[m]( v ).value( 0 ) );
            }
        }
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            polyhedron_ids->set_value( t, t );
        }
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            counters->set_value( v, 3 );
        }
        for( index_t p = 0; p < surface.get_mesh().nb_polygons(); p++ )
        {
            polygon_ids->set_value( p, p );
        }
        // The Line has a single edge before the split.
        edge_ids->set_value( 0, 0 );

        BRepGeometricModifier modifier{ brep };
        const auto first = vertex_at( mesh, Point3D{ { 0, 0, 0 } } );
        const auto second = vertex_at( mesh, Point3D{ { 1, 0, 0 } } );
        // Facet edge taken from tetrahedron 0; tetrahedron 1 also holds the edge, as the halves'
        // ids below show.
        const auto edge = mesh.polyhedron_facet_edge_from_vertices( { { first, second } }, 0 );
        ASSERT_TRUE( edge );
        const auto info = modifier.split_edge( block, edge.value(), Point3D{ { 0.25, 0, 0 } } );
        // The edge lies in the Block, the y = 0 and z = 0 Surfaces and one Line, which gives four
        // new mesh vertices.
        ASSERT_EQ( info.component_mesh_vertices.size(), 4u );

        for( std::size_t m = 0; m < meshes.size(); m++ )
        {
            // Each mesh's new vertex is its last one. The split point has x = 0.25, so the
            // interpolated value 2 + x is 2.25.
            const auto vertex = meshes[m]->nb_vertices() - 1;
            EXPECT_NEAR( xs[m]->value( vertex ), 2.25, tolerance ) << "mesh " << m;
            EXPECT_NEAR( points[m]( vertex ).value( 0 ), 0.25, tolerance );
        }
        // The int attribute is not interpolated; the new vertex keeps the attribute's default.
        EXPECT_EQ( counters->value( info.block_vertex ), -7 );
        // Halves 6 and 7 copy tetrahedron 0's id and halves 8 and 9 copy tetrahedron 1's, which is
        // (t - 6) / 2.
        for( index_t t = 6; t < 10; t++ )
        {
            EXPECT_EQ( polyhedron_ids->value( t ), ( t - 6 ) / 2 ) << t;
        }
        std::vector< double > replaced_triangles;
        // Triangles 2 and 3 of the z = 0 Surface are the halves of one replaced triangle, so they
        // share its id, whichever triangle it was.
        for( index_t p = 2; p < 4; p++ )
        {
            replaced_triangles.push_back( polygon_ids->value( p ) );
        }
        EXPECT_EQ( replaced_triangles[0], replaced_triangles[1] );
        // Line edges 1 and 2 are the halves of edge 0, so both copy its id.
        EXPECT_EQ( edge_ids->value( 1 ), 0. );
        EXPECT_EQ( edge_ids->value( 2 ), 0. );

        const auto mappings = modifier.clean();
        const auto& block_mapping = mappings.elements.at( block.component_id() );
        for( index_t old = 0; old < block_mapping.size(); old++ )
        {
            if( block_mapping[old] == NO_ID )
            {
                continue;
            }
            // Surviving old tetrahedra keep their own id, and surviving halves keep the id of the
            // tetrahedron they replaced.
            const double expected = old < 6 ? old : ( old - 6 ) / 2;
            EXPECT_EQ( polyhedron_ids->value( block_mapping[old] ), expected );
        }
        ASSERT_EQ( mesh.nb_polyhedra(), 8u );
        ASSERT_EQ( surface.get_mesh().nb_polygons(), 3u );
        const auto& polygon_mapping = mappings.elements.at( surface.component_id() );
        // The surviving old triangle moves to index 0. If old triangle 0 was removed, triangle 1
        // survived with id 1; otherwise triangle 0 survived with id 0.
        const auto kept = polygon_mapping[0] == NO_ID ? 1. : 0.;
        EXPECT_EQ( polygon_ids->value( 0 ), kept );
        EXPECT_EQ( polygon_ids->value( 1 ), replaced_triangles[0] );
        EXPECT_EQ( polygon_ids->value( 2 ), replaced_triangles[0] );
        ASSERT_EQ( line.mesh().nb_edges(), 2u );
        EXPECT_EQ( edge_ids->value( 0 ), 0. );
        EXPECT_EQ( edge_ids->value( 1 ), 0. );
        // clean does not renumber vertices, so the new Block vertex keeps its index and its value.
        EXPECT_EQ( xs[0]->value( info.block_vertex ), 2.25 );
        expect_valid_model( brep );
    }

    // ------------------------------------------------------------------------------------
    // Rejected splits change nothing.

    struct RejectedCase
    {
        std::string name;
        // Spoils the edge or the point to split (through the modifier if need be).
        std::function< void(
            BRepGeometricModifier&, const fixtures::BoxModel&, PolyhedronFacetEdge&, Point3D& ) >
            prepare;
    };

    void PrintTo( const RejectedCase& value, std::ostream* stream )
    {
        *stream << value.name;
    }

    class RejectedSplit : public ::testing::TestWithParam< RejectedCase >
    {
    };

    TEST_P( RejectedSplit, ChangesNothing )
    {
        auto model = fixtures::create_box_model( plain( { 1, 1, 1 } ) );
        auto& brep = model.brep;
        const auto& block = brep.block( model.blocks.front() );
        const auto& mesh = block.get_mesh();
        BRepGeometricModifier modifier{ brep };
        auto edge = edge_between( block, Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 1, 1 } } );
        Point3D point{ { 0.5, 0.5, 0.5 } };
        // prepare may spoil the edge or the point, or first split another edge. The counts and
        // activity recorded afterwards are what the rejected split must leave alone.
        GetParam().prepare( modifier, model, edge, point );

        const auto before = element_counts( brep );
        std::vector< bool > active;
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            active.push_back( modifier.is_tetrahedron_active( block, t ) );
        }
        EXPECT_THROW( modifier.split_edge( block, edge, point ), LumivarException );
        EXPECT_EQ( element_counts( brep ), before );
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            EXPECT_EQ( modifier.is_tetrahedron_active( block, t ), active[t] );
        }
        // Cleaning and validating shows the rejected call left nothing half done, including after
        // a split made by prepare.
        modifier.clean();
        expect_valid_model( brep );
    }

    void set_point( Point3D& point, const std::array< double, 3 >& values )
    {
        point = Point3D{ values };
    }

    constexpr double nan = std::numeric_limits< double >::quiet_NaN();
    constexpr double infinity = std::numeric_limits< double >::infinity();

    INSTANTIATE_TEST_SUITE_P( BRepGeometricModifier,
        RejectedSplit,
        ::testing::Values( RejectedCase{ "polyhedron_beyond_mesh",
                               []( BRepGeometricModifier&,
                                   const fixtures::BoxModel&,
                                   PolyhedronFacetEdge& edge,
                                   Point3D& ) {
                                   // The unit box has tetrahedra 0 to 5 only.
                                   edge.polyhedron_facet.polyhedron_id = 6;
                               } },
            RejectedCase{ "facet_beyond_tetrahedron",
                []( BRepGeometricModifier&,
                    const fixtures::BoxModel&,
                    PolyhedronFacetEdge& edge,
                    Point3D& ) {
                    // A tetrahedron has facets 0 to 3 only.
                    edge.polyhedron_facet.facet_id = 4;
                } },
            RejectedCase{ "edge_beyond_facet",
                []( BRepGeometricModifier&,
                    const fixtures::BoxModel&,
                    PolyhedronFacetEdge& edge,
                    Point3D& ) {
                    // A triangular facet has edges 0 to 2 only.
                    edge.edge_id = 3;
                } },
            RejectedCase{ "point_not_a_number",
                []( BRepGeometricModifier&,
                    const fixtures::BoxModel&,
                    PolyhedronFacetEdge&,
                    Point3D& point ) {
                    set_point( point, { 0.5, nan, 0.5 } );
                } },
            RejectedCase{ "point_infinite",
                []( BRepGeometricModifier&,
                    const fixtures::BoxModel&,
                    PolyhedronFacetEdge&,
                    Point3D& point ) {
                    set_point( point, { infinity, 0.5, 0.5 } );
                } },
            RejectedCase{ "point_at_an_end",
                []( BRepGeometricModifier&,
                    const fixtures::BoxModel&,
                    PolyhedronFacetEdge&,
                    Point3D& point ) {
                    // (1, 1, 1) is the diagonal's second end, and the point must lie strictly
                    // between the ends.
                    set_point( point, { 1, 1, 1 } );
                } },
            RejectedCase{ "point_beyond_the_edge",
                []( BRepGeometricModifier&,
                    const fixtures::BoxModel&,
                    PolyhedronFacetEdge&,
                    Point3D& point ) {
                    // This point projects before the first end, (0, 0, 0), so it falls outside the
                    // edge.
                    set_point( point, { -0.5, -0.5, -0.5 } );
                } },
            RejectedCase{ "replaced_tetrahedron",
                []( BRepGeometricModifier& modifier,
                    const fixtures::BoxModel& model,
                    PolyhedronFacetEdge& edge,
                    Point3D& ) {
                    // Splitting another edge of the tetrahedron replaces it.
                    const auto& block = model.brep.block( model.blocks.front() );
                    const auto& mesh = block.get_mesh();
                    const auto tetrahedron = edge.polyhedron_facet.polyhedron_id;
                    // The edge is found in whichever tetrahedron holds it first. The split
                    // replaces every active tetrahedron around it, and the ASSERT below confirms
                    // that the diagonal's tetrahedron was one of them.
                    const auto other = edge_between( block, Point3D{ { 0, 0, 0 } },
                        mesh.point( mesh.polyhedron_vertex( { tetrahedron, 1 } ) ) );
                    // Splits at the middle of the facet edge's start vertex and the next facet
                    // vertex, which are the two ends of that facet edge.
                    modifier.split_edge( block, other,
                        mesh.edge_barycenter( { { mesh.polyhedron_facet_vertex(
                                                      { other.polyhedron_facet, other.edge_id } ),
                            mesh.polyhedron_facet_vertex( { other.polyhedron_facet,
                                static_cast< index_t >( ( other.edge_id + 1 ) % 3 ) } ) } } ) );
                    ASSERT_FALSE( modifier.is_tetrahedron_active( block, tetrahedron ) );
                } } ),
        []( const ::testing::TestParamInfo< RejectedCase >& info ) { return info.param.name; } );

    TEST( BRepGeometricModifier, RejectsBlocksOfAnotherModel )
    {
        auto model = fixtures::create_box_model( plain( { 1, 1, 1 } ) );
        auto other = fixtures::create_box_model( plain( { 1, 1, 1 } ) );
        const auto& foreign = other.brep.block( other.blocks.front() );
        BRepGeometricModifier modifier{ model.brep };
        const auto before = element_counts( other.brep );
        EXPECT_THROW( modifier.split_edge( foreign,
                          edge_between( foreign, Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 1, 1 } } ),
                          Point3D{ { 0.5, 0.5, 0.5 } } ),
            LumivarException );
        // A foreign Block is rejected even by the query, not only by the split.
        EXPECT_THROW( modifier.is_tetrahedron_active( foreign, 0 ), LumivarException );
        // Neither call changed the foreign model.
        EXPECT_EQ( element_counts( other.brep ), before );
    }

    // A tetrahedron (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1) and one polygon on the plane
    // z = 0 through its edge from vertex 0 to vertex 1: a quadrangle, or a triangle. Unique
    // vertex p is point p; Block vertex 1 is linked to the given unique vertex (NO_ID: none).
    struct HandModel
    {
        BRep brep;
        uuid block;
        uuid surface;
    };

    // Built directly through the builders, with no Corners, no Lines and no boundary relation
    // between the Block and the Surface.
    HandModel create_hand_model( bool quadrangle, index_t block_vertex_1_unique )
    {
        HandModel model;
        BRepBuilder builder{ model.brep };
        model.block = builder.add_block();
        // The reference dynamic_cast throws std::bad_cast if the Block's mesh is not a
        // TetrahedralSolid3D.
        auto& solid = dynamic_cast< TetrahedralSolid3D& >( builder.block_mesh( model.block ) );
        auto solid_builder = TetrahedralSolidBuilder3D::create( solid );
        const std::array< Point3D, 5 > points{ { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } },
            Point3D{ { 0, 1, 0 } }, Point3D{ { 0, 0, 1 } }, Point3D{ { 1, 1, 0 } } } };
        for( index_t v = 0; v < 4; v++ )
        {
            solid_builder->create_point( points[v] );
        }
        solid_builder->create_tetrahedron( { { 0, 1, 2, 3 } } );
        model.surface = builder.add_surface( PolygonalSurface3D::create() );
        auto surface_builder = builder.surface_mesh_builder( model.surface );
        // Surface points are chosen from the five points: the quadrangle (0,0,0), (1,0,0),
        // (1,1,0), (0,1,0), or the triangle made of the first three.
        const std::vector< index_t > polygon_points =
            quadrangle ? std::vector< index_t >{ 0, 1, 4, 2 } : std::vector< index_t >{ 0, 1, 2 };
        for( const auto p : polygon_points )
        {
            surface_builder->create_point( points[p] );
        }
        std::vector< index_t > polygon( polygon_points.size() );
        for( index_t k = 0; k < polygon.size(); k++ )
        {
            polygon[k] = k;
        }
        surface_builder->create_polygon( polygon );
        // Unique vertex p is point p: five with the quadrangle's extra point (1, 1, 0), four
        // otherwise.
        builder.create_unique_vertices( quadrangle ? 5 : 4 );
        for( index_t v = 0; v < 4; v++ )
        {
            // Block vertex 1 is linked to the given unique vertex, or left unlinked for NO_ID;
            // every other Block vertex is linked to its own index.
            const auto unique = v == 1 ? block_vertex_1_unique : v;
            if( unique != NO_ID )
            {
                builder.set_unique_vertex(
                    { { Block3D::component_type_static(), model.block }, v }, unique );
            }
        }
        // Surface vertex k stands at polygon_points[k], so it is linked to that unique vertex.
        for( index_t k = 0; k < polygon_points.size(); k++ )
        {
            builder.set_unique_vertex(
                { { Surface3D::component_type_static(), model.surface }, k }, polygon_points[k] );
        }
        return model;
    }

    struct HandCase
    {
        std::string name;
        bool quadrangle;
        index_t block_vertex_1_unique;
        bool accepted;
    };

    void PrintTo( const HandCase& value, std::ostream* stream )
    {
        *stream << value.name;
    }

    class HandModelSplit : public ::testing::TestWithParam< HandCase >
    {
    };

    TEST_P( HandModelSplit, SplitsTrianglesOnlyAndNeedsLinks )
    {
        const auto& param = GetParam();
        auto model = create_hand_model( param.quadrangle, param.block_vertex_1_unique );
        auto& brep = model.brep;
        const auto& block = brep.block( model.block );
        // Block vertices 0 and 1 of the only tetrahedron form the edge, which lies on the z = 0
        // plane the polygon shares.
        const auto edge = block.get_mesh().polyhedron_facet_edge_from_vertices( { { 0, 1 } }, 0 );
        ASSERT_TRUE( edge );
        const auto before = element_counts( brep );
        BRepGeometricModifier modifier{ brep };
        if( !param.accepted )
        {
            // A rejected split must leave every count and the tetrahedron's activity as they were.
            EXPECT_THROW( modifier.split_edge( block, edge.value(), Point3D{ { 0.5, 0, 0 } } ),
                LumivarException );
            EXPECT_EQ( element_counts( brep ), before );
            EXPECT_TRUE( modifier.is_tetrahedron_active( block, 0 ) );
            return;
        }
        const auto info = modifier.split_edge( block, edge.value(), Point3D{ { 0.5, 0, 0 } } );
        // The Block and the Surface each get one new vertex; the hand model has no Line.
        EXPECT_EQ( info.component_mesh_vertices.size(), 2u );
        modifier.clean();
        // The single tetrahedron and the single triangle were each replaced by two halves.
        EXPECT_EQ( block.get_mesh().nb_polyhedra(), 2u );
        EXPECT_EQ( brep.surface( model.surface ).get_mesh().nb_polygons(), 2u );
        // Only links and adjacencies are checked, because the hand model has none of the
        // boundaries and Corners that expect_valid_model compares against.
        expect_unique_vertices_consistent( brep );
        expect_block_adjacencies( block );
        expect_surface_adjacencies( brep.surface( model.surface ) );
    }

    // triangle links vertex 1 properly; the quadrangle holds the edge but is no triangle; unlinked
    // leaves Block vertex 1 without a unique vertex; the last case links vertex 1 to unique vertex
    // 0, so both ends of the edge share one unique vertex.
    INSTANTIATE_TEST_SUITE_P( BRepGeometricModifier,
        HandModelSplit,
        ::testing::Values( HandCase{ "triangle", false, 1, true },
            HandCase{ "quadrangle_holding_the_edge", true, 1, false },
            HandCase{ "unlinked_edge_vertex", false, NO_ID, false },
            HandCase{ "edge_ends_at_one_unique_vertex", false, 0, false } ),
        []( const ::testing::TestParamInfo< HandCase >& info ) { return info.param.name; } );

    TEST( BRepGeometricModifier, RejectsNonTetrahedralBlocks )
    {
        BRep brep;
        BRepBuilder builder{ brep };
        const auto id = builder.add_block( HybridSolid3D::create() );
        BRepGeometricModifier modifier{ brep };
        // The hybrid mesh is empty, so no polyhedron 0 exists either; the call is expected to
        // throw in any case.
        EXPECT_THROW( modifier.split_edge( brep.block( id ), PolyhedronFacetEdge{ { 0, 0 }, 0 },
                          Point3D{ { 0.5, 0, 0 } } ),
            LumivarException );
        // Nothing was created before the throw: no Block vertex and no unique vertex.
        EXPECT_EQ( brep.block( id ).get_mesh().nb_vertices(), 0u );
        EXPECT_EQ( brep.nb_unique_vertices(), 0u );
    }
} // namespace
