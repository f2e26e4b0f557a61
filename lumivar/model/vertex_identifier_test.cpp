/*
 * Exercises the unique-vertex links of a BRep through its public queries and its builder. Each
 * test starts from a fresh SmallModel: a Block, a Line and two Corners built by the helpers below,
 * with four unique vertices and no links. A test links vertices with
 * BRepBuilder::set_unique_vertex, then changes a component mesh directly by creating, deleting,
 * permuting, copying, interpolating or extracting vertex values. It then checks that unique_vertex
 * and component_mesh_vertices agree with the mesh's link attribute. Two further tests check that a
 * mesh's own attribute of the link name is replaced when the mesh is added, and that links survive
 * moving the BRep.
 */
#include "lumivar/model/vertex_identifier.h"

#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/model/brep.h"
#include "lumivar/model/brep_builder.h"

namespace
{
    using ostrel::BRep;
    using ostrel::BRepBuilder;
    using ostrel::ComponentID;
    using ostrel::ComponentMeshVertex;
    using ostrel::ComponentType;
    using ostrel::index_t;
    using ostrel::NO_ID;

    // Builds a point set whose vertex v sits at (v, 0, 0), so the vertex count and indices match
    // the argument; used for the Corners.
    std::unique_ptr< ostrel::PointSet3D > point_set( index_t nb_vertices )
    {
        auto mesh = ostrel::PointSet3D::create();
        auto builder = ostrel::PointSetBuilder3D::create( *mesh );
        for( index_t v = 0; v < nb_vertices; v++ )
        {
            builder->create_point( ostrel::Point3D{ { static_cast< double >( v ), 0, 0 } } );
        }
        return mesh;
    }

    // A single tetrahedron over vertices 0 to 3, used as the Block's mesh so the Block has four
    // mesh vertices to link.
    std::unique_ptr< ostrel::TetrahedralSolid3D > tetrahedron()
    {
        auto mesh = ostrel::TetrahedralSolid3D::create();
        auto builder = ostrel::TetrahedralSolidBuilder3D::create( *mesh );
        builder->create_point( ostrel::Point3D{ { 0, 0, 0 } } );
        builder->create_point( ostrel::Point3D{ { 1, 0, 0 } } );
        builder->create_point( ostrel::Point3D{ { 0, 1, 0 } } );
        builder->create_point( ostrel::Point3D{ { 0, 0, 1 } } );
        builder->create_tetrahedron( { 0, 1, 2, 3 } );
        return mesh;
    }

    // A polyline of nb_vertices points along the y axis, each vertex v joined to v - 1 by one
    // edge; with 3 it gives edges (0, 1) and (1, 2).
    std::unique_ptr< ostrel::EdgedCurve3D > curve( index_t nb_vertices )
    {
        auto mesh = ostrel::EdgedCurve3D::create();
        auto builder = ostrel::EdgedCurveBuilder3D::create( *mesh );
        for( index_t v = 0; v < nb_vertices; v++ )
        {
            builder->create_point( ostrel::Point3D{ { 0, static_cast< double >( v ), 0 } } );
            if( v > 0 )
            {
                builder->create_edge( v - 1, v );
            }
        }
        return mesh;
    }

    // One component of each kind (two Corners), linked by hand.
    struct SmallModel
    {
        // corner_b is added before corner_a, so it comes first in the Corner range; the ordering
        // test depends on this. Unique vertices 0 to 3 exist and none is linked.
        SmallModel()
        {
            corner_b = builder.add_corner( point_set( 3 ) );
            line = builder.add_line( curve( 3 ) );
            corner_a = builder.add_corner( point_set( 1 ) );
            block = builder.add_block( tetrahedron() );
            builder.create_unique_vertices( 4 );
        }

        // Pairs a component's uuid and type into a ComponentMeshVertex; the helpers below fix the
        // type so a test names only the mesh vertex index.
        ComponentMeshVertex vertex(
            const ostrel::uuid& id, const ComponentType& type, index_t mesh_vertex ) const
        {
            return { ComponentID{ type, id }, mesh_vertex };
        }

        ComponentMeshVertex block_vertex( index_t v ) const
        {
            return vertex( block, ostrel::Block3D::component_type_static(), v );
        }

        ComponentMeshVertex line_vertex( index_t v ) const
        {
            return vertex( line, ostrel::Line3D::component_type_static(), v );
        }

        ComponentMeshVertex corner_a_vertex( index_t v ) const
        {
            return vertex( corner_a, ostrel::Corner3D::component_type_static(), v );
        }

        ComponentMeshVertex corner_b_vertex( index_t v ) const
        {
            return vertex( corner_b, ostrel::Corner3D::component_type_static(), v );
        }

        // brep must be declared before builder, which is built from it, since members are
        // initialised in declaration order.
        BRep brep;
        BRepBuilder builder{ brep };
        // Filled in the constructor from the add_* results and used by the helpers above to name
        // each component.
        ostrel::uuid corner_b;
        ostrel::uuid line;
        ostrel::uuid corner_a;
        ostrel::uuid block;
    };

    TEST( VertexIdentifier, LinksAndUnlinkedVertices )
    {
        SmallModel model;
        // create_unique_vertices(4) in SmallModel gives unique vertices 0 to 3, none of them
        // linked yet.
        EXPECT_EQ( model.brep.nb_unique_vertices(), 4 );
        EXPECT_EQ( model.brep.unique_vertex( model.block_vertex( 2 ) ), NO_ID );
        model.builder.set_unique_vertex( model.block_vertex( 2 ), 1 );
        EXPECT_EQ( model.brep.unique_vertex( model.block_vertex( 2 ) ), 1 );
        // Relinking moves the vertex from one unique vertex's list to the other's.
        model.builder.set_unique_vertex( model.block_vertex( 2 ), 3 );
        EXPECT_EQ( model.brep.unique_vertex( model.block_vertex( 2 ) ), 3 );
        // The old unique vertex's list is now empty rather than still holding block vertex 2.
        EXPECT_TRUE( model.brep.component_mesh_vertices( 1 ).empty() );
        EXPECT_EQ( model.brep.component_mesh_vertices( 3 ),
            std::vector< ComponentMeshVertex >{ model.block_vertex( 2 ) } );
        model.builder.unset_unique_vertex( model.block_vertex( 2 ) );
        EXPECT_EQ( model.brep.unique_vertex( model.block_vertex( 2 ) ), NO_ID );
        EXPECT_TRUE( model.brep.component_mesh_vertices( 3 ).empty() );
        // The link is the mesh's vertex attribute, read-only to others.
        model.builder.set_unique_vertex( model.block_vertex( 0 ), 2 );
        // Reads the link straight from the Block mesh's vertex attribute manager to show the
        // storage: vertex 0 holds 2, vertex 1 holds NO_ID.
        const auto& mesh = model.brep.block( model.block ).get_mesh();
        const auto links = mesh.vertex_attribute_manager().find_attribute< index_t >(
            ostrel::VertexIdentifier::attribute_name );
        EXPECT_EQ( links->value( 0 ), 2 );
        EXPECT_EQ( links->value( 1 ), NO_ID );
        // Asking for the attribute as a writable VariableAttribute of that name is expected to
        // throw, so links change only through the builder.
        EXPECT_THROW( ( mesh.vertex_attribute_manager()
                              .find_or_create_attribute< ostrel::VariableAttribute, index_t >(
                                  ostrel::VertexIdentifier::attribute_name, NO_ID ) ),
            ostrel::LumivarException );
    }

    TEST( VertexIdentifier, ComponentMeshVerticesInKindRangeAndVertexOrder )
    {
        SmallModel model;
        // Linked in scrambled order; listed Block, Line, then Corners in range order
        // (corner_b was created first), then by vertex.
        model.builder.set_unique_vertex( model.corner_a_vertex( 0 ), 0 );
        model.builder.set_unique_vertex( model.corner_b_vertex( 2 ), 0 );
        model.builder.set_unique_vertex( model.line_vertex( 1 ), 0 );
        model.builder.set_unique_vertex( model.corner_b_vertex( 0 ), 0 );
        model.builder.set_unique_vertex( model.block_vertex( 3 ), 0 );
        model.builder.set_unique_vertex( model.line_vertex( 0 ), 0 );
        // No Surface exists, so that kind adds nothing. Within corner_b, vertex 0 comes before
        // vertex 2 although vertex 2 was linked first.
        const std::vector< ComponentMeshVertex > expected{ model.block_vertex( 3 ),
            model.line_vertex( 0 ), model.line_vertex( 1 ), model.corner_b_vertex( 0 ),
            model.corner_b_vertex( 2 ), model.corner_a_vertex( 0 ) };
        EXPECT_EQ( model.brep.component_mesh_vertices( 0 ), expected );
        // Filtering by type keeps the Corner entries in the same relative order as the full list.
        const std::vector< ComponentMeshVertex > corners{ model.corner_b_vertex( 0 ),
            model.corner_b_vertex( 2 ), model.corner_a_vertex( 0 ) };
        EXPECT_EQ(
            model.brep.component_mesh_vertices( 0, ostrel::Corner3D::component_type_static() ),
            corners );
        // Filtering by one component returns bare mesh vertex indices, in increasing order.
        EXPECT_EQ( model.brep.component_mesh_vertices( 0,
                       ComponentID{ ostrel::Corner3D::component_type_static(), model.corner_b } ),
            ( std::vector< index_t >{ 0, 2 } ) );
    }

    TEST( VertexIdentifier, QueriesOutsideTheModel )
    {
        // Only Line vertex 0 is linked, to unique vertex 1; unique vertices 0, 2 and 3 exist but
        // are empty.
        SmallModel model;
        model.builder.set_unique_vertex( model.line_vertex( 0 ), 1 );
        const auto line_type = ostrel::Line3D::component_type_static();
        // Built with a default uuid; the checks below expect it to name no Line of the model.
        const ComponentID unknown{ line_type, ostrel::uuid{} };
        struct Case
        {
            index_t unique_vertex;
            ComponentType type;
            bool expected;
        };
        // Each case gives the expected has_component_mesh_vertices result, and the list by type
        // must then hold one vertex when true and none when false. The cases cover a linked type,
        // a type with no link, an unknown type, an existing empty unique vertex, NO_ID, and 4, one
        // past the last unique vertex.
        const std::vector< Case > cases{ { 1, line_type, true },
            { 1, ostrel::Block3D::component_type_static(), false },
            { 1, ComponentType{ "Nothing" }, false }, { 0, line_type, false },
            { NO_ID, line_type, false }, { 4, line_type, false } };
        for( const auto& test : cases )
        {
            // Labels any failure with the case's unique vertex, since several cases share a type.
            SCOPED_TRACE( test.unique_vertex );
            EXPECT_EQ( model.brep.has_component_mesh_vertices( test.unique_vertex, test.type ),
                test.expected );
            EXPECT_EQ( model.brep.component_mesh_vertices( test.unique_vertex, test.type ).size(),
                test.expected ? 1u : 0u );
        }
        EXPECT_TRUE(
            model.brep.has_component_mesh_vertices( 1, ComponentID{ line_type, model.line } ) );
        EXPECT_FALSE( model.brep.has_component_mesh_vertices( 1, unknown ) );
        EXPECT_FALSE(
            model.brep.has_component_mesh_vertices( NO_ID, ComponentID{ line_type, model.line } ) );
        // 7 lies past the four unique vertices. Out-of-range queries give empty results instead of
        // throwing, unlike unique_vertex below.
        EXPECT_TRUE( model.brep.component_mesh_vertices( NO_ID ).empty() );
        EXPECT_TRUE( model.brep.component_mesh_vertices( 7 ).empty() );
        EXPECT_TRUE( model.brep.component_mesh_vertices( 1, unknown ).empty() );

        // Unknown components, vertices beyond a mesh and missing unique vertices throw and
        // change nothing.
        EXPECT_THROW( model.brep.unique_vertex( { unknown, 0 } ), ostrel::LumivarException );
        // Line vertex 3 is one past the three-vertex curve.
        EXPECT_THROW(
            model.brep.unique_vertex( model.line_vertex( 3 ) ), ostrel::LumivarException );
        EXPECT_THROW(
            model.builder.set_unique_vertex( { unknown, 0 }, 0 ), ostrel::LumivarException );
        EXPECT_THROW( model.builder.set_unique_vertex( model.line_vertex( 3 ), 0 ),
            ostrel::LumivarException );
        // 4 and NO_ID are not unique vertices of the model, so linking to either throws.
        EXPECT_THROW( model.builder.set_unique_vertex( model.line_vertex( 0 ), 4 ),
            ostrel::LumivarException );
        EXPECT_THROW( model.builder.set_unique_vertex( model.line_vertex( 0 ), NO_ID ),
            ostrel::LumivarException );
        EXPECT_THROW(
            model.builder.unset_unique_vertex( model.line_vertex( 3 ) ), ostrel::LumivarException );
        // After all the failed calls, the only link is still Line vertex 0 to unique vertex 1.
        EXPECT_EQ( model.brep.unique_vertex( model.line_vertex( 0 ) ), 1 );
        EXPECT_EQ( model.brep.component_mesh_vertices( 1 ).size(), 1u );
    }

    TEST( VertexIdentifier, LinksFollowVertexCreationAndDeletion )
    {
        SmallModel model;
        // Line vertex v goes to unique vertex v, for v in 0, 1 and 2.
        for( index_t v = 0; v < 3; v++ )
        {
            model.builder.set_unique_vertex( model.line_vertex( v ), v );
        }
        auto builder = model.builder.line_mesh_builder( model.line );
        // create_point on the Line's mesh builder gives vertex 3, which starts unlinked because
        // the link attribute grows with the mesh.
        const auto added = builder->create_point( ostrel::Point3D{ { 0, 3, 0 } } );
        EXPECT_EQ( model.brep.unique_vertex( model.line_vertex( added ) ), NO_ID );
        model.builder.set_unique_vertex( model.line_vertex( added ), 3 );

        // Remove line vertices 0 and 2: old 1 becomes 0 and old 3 becomes 1.
        builder->delete_vertices( { true, false, true, false } );
        // Unique vertices are not renumbered: 1 and 3 keep their numbers, while 0 and 2 are left
        // empty.
        EXPECT_EQ( model.brep.line( model.line ).mesh().nb_vertices(), 2 );
        EXPECT_EQ( model.brep.unique_vertex( model.line_vertex( 0 ) ), 1 );
        EXPECT_EQ( model.brep.unique_vertex( model.line_vertex( 1 ) ), 3 );
        EXPECT_TRUE( model.brep.component_mesh_vertices( 0 ).empty() );
        EXPECT_EQ( model.brep.component_mesh_vertices( 1 ),
            std::vector< ComponentMeshVertex >{ model.line_vertex( 0 ) } );
        EXPECT_TRUE( model.brep.component_mesh_vertices( 2 ).empty() );
        EXPECT_EQ( model.brep.component_mesh_vertices( 3 ),
            std::vector< ComponentMeshVertex >{ model.line_vertex( 1 ) } );
        // The mesh now has two vertices, so old index 2 throws.
        EXPECT_THROW(
            model.brep.unique_vertex( model.line_vertex( 2 ) ), ostrel::LumivarException );
    }

    TEST( VertexIdentifier, LinksFollowPermutationCopyAndInterpolation )
    {
        SmallModel model;
        for( index_t v = 0; v < 3; v++ )
        {
            // corner_b vertex v goes to unique vertex v + 1, so vertices 0, 1 and 2 hold links 1,
            // 2 and 3.
            model.builder.set_unique_vertex( model.corner_b_vertex( v ), v + 1 );
        }
        auto& manager = model.builder.corner_mesh( model.corner_b ).vertex_attribute_manager();
        // New vertex i is old vertex permutation[i].
        manager.permute_elements( std::vector< index_t >{ 2, 0, 1 } );
        // Traced: new vertex 0 is old 2 (link 3), new 1 is old 0 (link 1), new 2 is old 1 (link
        // 2). Each unique vertex lists its vertex under the new index.
        const std::vector< index_t > expected{ 3, 1, 2 };
        for( index_t v = 0; v < 3; v++ )
        {
            EXPECT_EQ( model.brep.unique_vertex( model.corner_b_vertex( v ) ), expected[v] );
            EXPECT_EQ( model.brep.component_mesh_vertices( expected[v] ),
                std::vector< ComponentMeshVertex >{ model.corner_b_vertex( v ) } );
        }
        // Copies vertex 1's values, link included, onto vertex 2. Vertex 2 moves from unique
        // vertex 2 to 1, which then lists corner_b vertices 1 and 2.
        manager.copy_attribute_value( 1, 2 );
        EXPECT_EQ( model.brep.unique_vertex( model.corner_b_vertex( 2 ) ), 1 );
        EXPECT_TRUE( model.brep.component_mesh_vertices( 2 ).empty() );
        EXPECT_EQ( model.brep.component_mesh_vertices( 1 ),
            ( std::vector< ComponentMeshVertex >{
                model.corner_b_vertex( 1 ), model.corner_b_vertex( 2 ) } ) );
        // A vertex made from others is a new point: unlinked.
        ostrel::AttributeWeightedSum sum;
        sum.add_term( 0, 0.5 );
        sum.add_term( 1, 0.5 );
        // Vertex 2 is rebuilt from vertices 0 and 1 (links 3 and 1) with equal weights. Its link
        // becomes NO_ID rather than a blend, and unique vertex 1 drops it.
        manager.interpolate_attribute_value( sum, 2 );
        EXPECT_EQ( model.brep.unique_vertex( model.corner_b_vertex( 2 ) ), NO_ID );
        EXPECT_EQ( model.brep.component_mesh_vertices( 1 ),
            std::vector< ComponentMeshVertex >{ model.corner_b_vertex( 1 ) } );
        // A copy of the mesh's attributes is detached from the model.
        ostrel::AttributeManager copy;
        // The copy holds the current links (vertex 0 still 3). Deleting vertex 0 from the copy
        // leaves the model's unique vertex 3 unchanged.
        copy.copy( manager );
        EXPECT_EQ(
            copy.find_attribute< index_t >( ostrel::VertexIdentifier::attribute_name )->value( 0 ),
            3 );
        copy.delete_elements( { true, false, false } );
        EXPECT_EQ( model.brep.component_mesh_vertices( 3 ),
            std::vector< ComponentMeshVertex >{ model.corner_b_vertex( 0 ) } );
    }

    TEST( VertexIdentifier, ExtractOfTheLinksIsDetachedAndChecked )
    {
        SmallModel model;
        for( index_t v = 0; v < 3; v++ )
        {
            // Vertices 0, 1 and 2 hold links 1, 2 and 3.
            model.builder.set_unique_vertex( model.corner_b_vertex( v ), v + 1 );
        }
        const auto& manager =
            model.builder.corner_mesh( model.corner_b ).vertex_attribute_manager();
        const auto links =
            manager.find_attribute< index_t >( ostrel::VertexIdentifier::attribute_name );
        // mapping[i] is the new index of vertex i: vertex 0 goes to 1, vertex 1 is dropped, and
        // vertex 2 goes to 0. The two-entry result therefore holds 3, then 1.
        const std::vector< index_t > mapping{ 1, NO_ID, 0 };
        const auto extracted = std::dynamic_pointer_cast< ostrel::VariableAttribute< index_t > >(
            links->extract( mapping, 2 ) );
        ASSERT_TRUE( extracted );
        EXPECT_EQ( extracted->value( 0 ), 3 );
        EXPECT_EQ( extracted->value( 1 ), 1 );
        // Entry i of a mapping is read with mesh vertex i: a fourth entry has no vertex.
        const std::vector< index_t > too_long{ 0, 1, 2, 3 };
        EXPECT_THROW( links->extract( too_long, 4 ), ostrel::LumivarException );
        // The failed extract left the mesh's links as they were.
        EXPECT_EQ( model.brep.unique_vertex( model.corner_b_vertex( 2 ) ), 3 );
    }

    TEST( VertexIdentifier, MeshHandedOverLosesForeignLinks )
    {
        // A separate model with two unique vertices, so the value 1 below names a real unique
        // vertex.
        BRep first;
        BRepBuilder first_builder{ first };
        first_builder.create_unique_vertices( 2 );
        auto mesh = point_set( 1 );
        // Before the mesh is handed to the model, it carries its own attribute of the link name,
        // with every vertex defaulting to 1.
        auto foreign = mesh->vertex_attribute_manager()
                           .find_or_create_attribute< ostrel::VariableAttribute, index_t >(
                               ostrel::VertexIdentifier::attribute_name, 1 );
        // Drops the test's handle on that attribute, so only the mesh refers to it.
        foreign.reset();
        const auto corner = first_builder.add_corner( std::move( mesh ) );
        // add_corner replaced that attribute, so the vertex reads NO_ID rather than 1.
        EXPECT_EQ(
            first.unique_vertex( { { ostrel::Corner3D::component_type_static(), corner }, 0 } ),
            NO_ID );
    }

    TEST( VertexIdentifier, MovedModelKeepsLinksInStep )
    {
        SmallModel model;
        model.builder.set_unique_vertex( model.line_vertex( 2 ), 3 );
        // Moves the BRep and builds a new builder on the moved-to model; model.line still holds
        // the Line's uuid.
        BRep moved{ std::move( model.brep ) };
        BRepBuilder builder{ moved };
        // Deleting Line vertex 0 renumbers old vertex 2 to 1, and the moved model's lists follow.
        builder.line_mesh_builder( model.line )->delete_vertices( { true, false, false } );
        EXPECT_EQ( moved.unique_vertex( model.line_vertex( 1 ) ), 3 );
        EXPECT_EQ( moved.component_mesh_vertices( 3 ),
            std::vector< ComponentMeshVertex >{ model.line_vertex( 1 ) } );
    }
} // namespace
