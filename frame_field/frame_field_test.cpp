/*
 * Tests FrameField construction. Building a FrameField merges the model's Blocks into one
 * tetrahedral solid numbered by unique vertex and adds a "frame field" vertex attribute whose
 * frames start as the identity. Before the merge, tetrahedra that join two Corners are split, and
 * this changes the Block meshes in place. The tests also cover each way construction is refused
 * and what the model looks like afterwards. They cover the edits set_frame makes, moves, the merge
 * of two Blocks across a common face, and the registration of FenricFrameField as one singleton.
 */
#include "frame_field/frame_field.h"

#include <array>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame_field/fenric_frame_field.h"
#include "frame_field/frame_field_test_support.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/singleton.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/hybrid_solid_builder.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/model_fixtures.h"
#include "lumivar/testing/solid_fixtures.h"

namespace
{
    using ostrel::BRep;
    using ostrel::BRepBuilder;
    using ostrel::Frame3D;
    using ostrel::FrameField;
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::LumivarException;
    using ostrel::Point3D;
    using ostrel::Vector3D;

    // The expected messages are matched in full against what().
    constexpr const char* TETRAHEDRAL_ONLY =
        "[FrameField] Only Blocks with TetrahedralSolid3D are supported";
    constexpr const char* MESHED_ONLY = "[FrameField] Only meshed Blocks are supported";
    constexpr const char* UNLINKED_VERTEX =
        "[FrameField] Every Block vertex must be linked to a unique vertex";

    // A box with a different cell count per axis. The fixed seed 11 keeps shuffled orders
    // reproducible.
    ostrel::fixtures::BoxModel box_model( index_t nx, index_t ny, index_t nz, bool shuffle )
    {
        ostrel::fixtures::BoxModelOptions options;
        options.nb_cells = { { nx, ny, nz } };
        options.shuffle = shuffle;
        options.seed = 11;
        return ostrel::fixtures::create_box_model( options );
    }

    // Returns the message of a failed construction, or "no error" when construction succeeds, so
    // one EXPECT_EQ checks the outcome. A successful field is destroyed when the try block ends.
    std::string construction_error( BRep& brep )
    {
        try
        {
            FrameField frame_field{ brep };
        }
        catch( const LumivarException& error )
        {
            return error.what();
        }
        return "no error";
    }

    void expect_identity_frames( const FrameField& frame_field )
    {
        for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
        {
            EXPECT_EQ( frame_field.frame( v ), Frame3D{} ) << v;
        }
    }

    // A cyclic permutation of the axes, unequal to the default Frame3D.
    Frame3D tilted_frame()
    {
        Frame3D frame;
        frame.set_direction( 0, Vector3D{ { 0, 1, 0 } } );
        frame.set_direction( 1, Vector3D{ { 0, 0, 1 } } );
        frame.set_direction( 2, Vector3D{ { 1, 0, 0 } } );
        return frame;
    }

    // Calling initialize twice must leave the instance registered the first time in place.
    TEST( FenricFrameField, RegistersOneInstance )
    {
        ostrel::FenricFrameField::initialize();
        const auto* first = ostrel::Singleton::instance( typeid( ostrel::FenricFrameField ) );
        ASSERT_NE( first, nullptr );
        ostrel::FenricFrameField::initialize();
        EXPECT_EQ( ostrel::Singleton::instance( typeid( ostrel::FenricFrameField ) ), first );
    }

    // A box of two or more cells along each axis has no tetrahedron with two Corners: the
    // merged solid is the Block's mesh renumbered by unique vertex.
    TEST( FrameField, MergesTheBlockByUniqueVertex )
    {
        // Two cells or more per axis, as the comment above requires; 3 along y checks that axes
        // are not mixed up.
        auto model = box_model( 2, 3, 2, true );
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        const auto nb_tetrahedra = mesh.nb_polyhedra();
        const FrameField frame_field{ model.brep };
        const auto& solid = frame_field.solid();
        EXPECT_EQ( &frame_field.brep(), &model.brep );
        // The Block keeps its tetrahedron count, which shows no split took place.
        EXPECT_EQ( mesh.nb_polyhedra(), nb_tetrahedra );
        ASSERT_EQ( solid.nb_vertices(), model.brep.nb_unique_vertices() );
        ASSERT_EQ( solid.nb_polyhedra(), nb_tetrahedra );
        const auto id = block.component_id();
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            // Every Block vertex's point appears in the solid at its unique vertex index.
            EXPECT_EQ( solid.point( model.brep.unique_vertex( { id, v } ) ), mesh.point( v ) );
        }
        for( index_t t = 0; t < nb_tetrahedra; t++ )
        {
            for( local_index_t k = 0; k < 4; k++ )
            {
                // Tetrahedron t keeps its index and its adjacency in the solid; only vertex
                // indices are renumbered.
                EXPECT_EQ( solid.polyhedron_vertex( { t, k } ),
                    model.brep.unique_vertex( { id, mesh.polyhedron_vertex( { t, k } ) } ) );
                EXPECT_EQ(
                    solid.polyhedron_adjacent( { t, k } ), mesh.polyhedron_adjacent( { t, k } ) );
            }
        }
        EXPECT_TRUE( solid.vertex_attribute_manager().attribute_exists( "frame field" ) );
        expect_identity_frames( frame_field );
    }

    TEST( FrameField, SetFrameChangesOnlyItsVertex )
    {
        auto model = box_model( 2, 2, 2, false );
        FrameField frame_field{ model.brep };
        frame_field.set_frame( 5, tilted_frame() );
        EXPECT_EQ( frame_field.frame( 5 ), tilted_frame() );
        // Read through the attribute itself to show that set_frame writes the same storage that
        // frame() reads.
        const auto& attribute =
            *frame_field.solid().vertex_attribute_manager().find_attribute< Frame3D >(
                "frame field" );
        EXPECT_EQ( attribute.value( 5 ), tilted_frame() );
        for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
        {
            if( v != 5 )
            {
                EXPECT_EQ( frame_field.frame( v ), Frame3D{} ) << v;
            }
        }
    }

    enum struct BlockKind
    {
        empty_tetrahedral,
        empty_hybrid,
        meshed_hybrid
    };

    // Three mesh kinds: an empty tetrahedral solid, an empty hybrid solid, and a hybrid solid
    // holding one unit hexahedron.
    std::unique_ptr< ostrel::SolidMesh3D > block_mesh( BlockKind kind )
    {
        if( kind == BlockKind::empty_tetrahedral )
        {
            return ostrel::TetrahedralSolid3D::create();
        }
        auto mesh = ostrel::HybridSolid3D::create();
        if( kind == BlockKind::meshed_hybrid )
        {
            auto builder = ostrel::HybridSolidBuilder3D::create( *mesh );
            const std::array< Point3D, 8 > points{ Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } },
                Point3D{ { 1, 1, 0 } }, Point3D{ { 0, 1, 0 } }, Point3D{ { 0, 0, 1 } },
                Point3D{ { 1, 0, 1 } }, Point3D{ { 1, 1, 1 } }, Point3D{ { 0, 1, 1 } } };
            for( const auto& point : points )
            {
                builder->create_point( point );
            }
            // Points 0 to 3 form the bottom square and points 4 to 7 the top one, both in the same
            // turning order.
            builder->create_hexahedron( { { 0, 1, 2, 3, 4, 5, 6, 7 } } );
        }
        return mesh;
    }

    // The first Block, in range order, that fails either test decides the message; a
    // rejected model is left as it was.
    TEST( FrameField, RejectsUnsupportedBlocks )
    {
        struct Case
        {
            std::vector< BlockKind > extra_blocks;
            std::string message;
        };
        // The last two cases put both faults in opposite orders. An empty tetrahedral Block before
        // a hybrid one gives MESHED_ONLY. An empty hybrid Block before a tetrahedral one gives
        // TETRAHEDRAL_ONLY.
        const std::vector< Case > cases{
            { { BlockKind::empty_hybrid }, TETRAHEDRAL_ONLY },
            { { BlockKind::meshed_hybrid }, TETRAHEDRAL_ONLY },
            { { BlockKind::empty_tetrahedral }, MESHED_ONLY },
            { { BlockKind::empty_tetrahedral, BlockKind::meshed_hybrid }, MESHED_ONLY },
            { { BlockKind::empty_hybrid, BlockKind::empty_tetrahedral }, TETRAHEDRAL_ONLY },
        };
        for( const auto& c : cases )
        {
            // A one-cell box first: it would be split if the model were accepted.
            auto model = box_model( 1, 1, 1, false );
            BRepBuilder builder{ model.brep };
            for( const auto kind : c.extra_blocks )
            {
                builder.add_block( block_mesh( kind ) );
            }
            EXPECT_EQ( construction_error( model.brep ), c.message );
            // The box still has its six tetrahedra, so the Blocks were checked before any split
            // was made.
            EXPECT_EQ( model.brep.block( model.blocks[0] ).get_mesh().nb_polyhedra(), 6u );
        }
        // A model whose only Block is hybrid, without the valid box in front of it.
        BRep hybrid_only;
        BRepBuilder{ hybrid_only }.add_block( block_mesh( BlockKind::empty_hybrid ) );
        EXPECT_EQ( construction_error( hybrid_only ), TETRAHEDRAL_ONLY );
    }

    TEST( FrameField, RejectsUnlinkedBlockVerticesBeforeSplitting )
    {
        auto model = box_model( 1, 1, 1, false );
        BRepBuilder builder{ model.brep };
        const auto id = model.brep.block( model.blocks[0] ).component_id();
        // Block vertex 3 loses its unique vertex. The six-tetrahedron count below shows the check
        // runs before splitting.
        builder.unset_unique_vertex( { id, 3 } );
        EXPECT_EQ( construction_error( model.brep ), UNLINKED_VERTEX );
        EXPECT_EQ( model.brep.block( model.blocks[0] ).get_mesh().nb_polyhedra(), 6u );
    }

    TEST( FrameField, ModelWithoutBlocks )
    {
        BRep brep;
        // With no Blocks, the solid still holds one vertex, and one identity frame, per unique
        // vertex.
        BRepBuilder{ brep }.create_unique_vertices( 3 );
        const FrameField frame_field{ brep };
        EXPECT_EQ( frame_field.solid().nb_vertices(), 3u );
        EXPECT_EQ( frame_field.solid().nb_polyhedra(), 0u );
        expect_identity_frames( frame_field );
    }

    // Every vertex of a one-cell box is a Corner: edges are split until no tetrahedron
    // joins two of them, and the Block still fills the box.
    TEST( FrameField, SplitsCornerEdgesOfAOneCellBox )
    {
        auto model = box_model( 1, 1, 1, false );
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            // Before construction, each of the box's six tetrahedra has two or more Corner
            // vertices.
            EXPECT_GE( ostrel::fixtures::nb_corner_vertices( model.brep, block, t ), 2u );
        }
        const FrameField frame_field{ model.brep };
        // The FrameField constructor splits the Block's own mesh, so the count read through mesh
        // grows.
        EXPECT_GT( mesh.nb_polyhedra(), 6u );
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            EXPECT_LE( ostrel::fixtures::nb_corner_vertices( model.brep, block, t ), 1u ) << t;
            // Every piece keeps a positive volume, and the pieces still sum to the unit cube's
            // volume of 1.
            EXPECT_GT( ostrel::fixtures::tetrahedron_volume( mesh, t ), 0. ) << t;
        }
        EXPECT_NEAR( ostrel::fixtures::total_volume( mesh ), 1., 1e-12 );
        const auto& solid = frame_field.solid();
        // Vertices made by the splits become unique vertices too, so the solid grows past the 8
        // Corners.
        EXPECT_EQ( solid.nb_vertices(), model.brep.nb_unique_vertices() );
        EXPECT_GT( solid.nb_vertices(), 8u );
        EXPECT_EQ( solid.nb_polyhedra(), mesh.nb_polyhedra() );
        EXPECT_NEAR( ostrel::fixtures::total_volume( solid ), 1., 1e-12 );
        expect_identity_frames( frame_field );
    }

    TEST( FrameField, MergesTwoBlocksSharingAFace )
    {
        ostrel::fixtures::BoxModelOptions options;
        options.nb_cells = { { 2, 2, 2 } };
        auto model = ostrel::fixtures::create_two_box_model( options );
        const auto& block0 = model.brep.block( model.blocks[0] );
        const auto& block1 = model.brep.block( model.blocks[1] );
        // Grid point (2, 1, 1) lies on the common face; move its copy in Block 1 so that
        // the two copies can be told apart.
        const index_t shared = 2 + 5 * ( 1 + 3 * 1 );
        const auto copies = model.brep.component_mesh_vertices( shared, block1.component_id() );
        ASSERT_EQ( copies.size(), 1u );
        const Point3D moved{ { 2.125, 1.0625, 0.9375 } };
        BRepBuilder{ model.brep }
            .block_mesh_builder( model.blocks[1] )
            ->set_point( copies[0], moved );

        const FrameField frame_field{ model.brep };
        const auto& solid = frame_field.solid();
        EXPECT_EQ( solid.nb_vertices(), 5u * 3u * 3u );
        // The merged point is expected to come from Block 1's copy, the one that was moved.
        EXPECT_EQ( solid.point( shared ), moved );
        // Block 1's tetrahedra follow all of Block 0's, shifted by Block 0's count.
        const auto offset = block0.get_mesh().nb_polyhedra();
        const auto& mesh1 = block1.get_mesh();
        ASSERT_EQ( solid.nb_polyhedra(), offset + mesh1.nb_polyhedra() );
        for( index_t t = 0; t < mesh1.nb_polyhedra(); t++ )
        {
            for( local_index_t k = 0; k < 4; k++ )
            {
                EXPECT_EQ( solid.polyhedron_vertex( { offset + t, k } ),
                    model.brep.unique_vertex(
                        { block1.component_id(), mesh1.polyhedron_vertex( { t, k } ) } ) );
            }
        }
        // Linked across the common face: only the facets of the 4 x 2 x 2 box's outside
        // stay on the border, two triangles per cell square.
        index_t nb_border_facets{ 0 };
        index_t nb_links_across{ 0 };
        for( index_t t = 0; t < solid.nb_polyhedra(); t++ )
        {
            for( local_index_t f = 0; f < 4; f++ )
            {
                const auto adjacent = solid.polyhedron_adjacent( { t, f } );
                if( !adjacent )
                {
                    nb_border_facets++;
                    continue;
                }
                if( ( t < offset ) != ( adjacent.value() < offset ) )
                {
                    nb_links_across++;
                }
            }
        }
        // The outside has 8 + 8 + 8 + 8 + 4 + 4 = 40 cell squares, so there are 80 border
        // triangles.
        EXPECT_EQ( nb_border_facets, 2u * 2u * ( 4u * 2u + 4u * 2u + 2u * 2u ) );
        // The common face has 2·2 squares, which give 8 triangles. Each triangle is counted from
        // both sides, so there are 16 links.
        EXPECT_EQ( nb_links_across, 2u * 2u * 2u * 2u );
    }

    TEST( FrameField, MoveTakesTheFieldOver )
    {
        auto model = box_model( 2, 2, 2, false );
        // Held on the heap so the moved-from object can be destroyed before the checks. The
        // solid's address must carry over.
        auto moved_from = std::make_unique< FrameField >( model.brep );
        moved_from->set_frame( 3, tilted_frame() );
        const auto* solid = &moved_from->solid();
        const FrameField frame_field{ std::move( *moved_from ) };
        moved_from.reset();
        EXPECT_EQ( &frame_field.solid(), solid );
        EXPECT_EQ( &frame_field.brep(), &model.brep );
        EXPECT_EQ( frame_field.frame( 3 ), tilted_frame() );
        EXPECT_EQ( frame_field.frame( 4 ), Frame3D{} );
        EXPECT_EQ( frame_field.solid().nb_vertices(), 27u );
    }

    // A one-cell box whose face x = 1 is one quadrangle: the splits reach one of its
    // edges, which the modifier refuses, after other splits have been made.
    BRep unit_box_with_a_quadrangle_face()
    {
        BRep brep;
        BRepBuilder builder{ brep };
        // Built by hand: a one-cell tetrahedral box, one unique vertex and one Corner per box
        // vertex, and a single quadrangle Surface on x = 1.
        auto box = ostrel::fixtures::create_tetrahedral_box( 1 );
        std::array< Point3D, 8 > points;
        for( index_t v = 0; v < 8; v++ )
        {
            points[v] = box->point( v );
        }
        const auto block = builder.add_block( std::move( box ) );
        builder.create_unique_vertices( 8 );
        const auto block_id = brep.block( block ).component_id();
        for( index_t v = 0; v < 8; v++ )
        {
            builder.set_unique_vertex( { block_id, v }, v );
            const auto corner = builder.add_corner();
            builder.corner_mesh_builder( corner )->create_point( points[v] );
            builder.set_unique_vertex( { brep.corner( corner ).component_id(), 0 }, v );
        }
        // Grid points (1, j, k) are vertices 1 + 2 j + 4 k.
        const std::array< index_t, 4 > face{ { 1, 3, 7, 5 } };
        const auto surface = builder.add_surface( ostrel::PolygonalSurface3D::create() );
        auto surface_builder = builder.surface_mesh_builder( surface );
        for( const auto v : face )
        {
            surface_builder->create_point( points[v] );
        }
        surface_builder->create_polygon( { 0, 1, 2, 3 } );
        const auto surface_id = brep.surface( surface ).component_id();
        for( index_t k = 0; k < 4; k++ )
        {
            builder.set_unique_vertex( { surface_id, k }, face[k] );
        }
        // Makes the Surface a boundary of the Block, so that the splits can reach its edge.
        builder.add_boundary_relation( surface, block );
        return brep;
    }

    TEST( FrameField, FailedSplittingLeavesTheModelClean )
    {
        auto brep = unit_box_with_a_quadrangle_face();
        const auto& mesh = brep.blocks().begin()->get_mesh();
        EXPECT_THROW( FrameField{ brep }, LumivarException );
        // Splits were made, and the tetrahedra they replaced are gone: the Block fills
        // the box exactly once.
        EXPECT_GT( mesh.nb_polyhedra(), 6u );
        // After the throw, every tetrahedron still has positive volume and the total stays 1, so
        // no replaced tetrahedron was left behind.
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            EXPECT_GT( ostrel::fixtures::tetrahedron_volume( mesh, t ), 0. ) << t;
        }
        EXPECT_NEAR( ostrel::fixtures::total_volume( mesh ), 1., 1e-12 );
    }
} // namespace
