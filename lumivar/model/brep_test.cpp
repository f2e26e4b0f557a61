/*
 * Tests BRep and BRepBuilder through their public interface. It covers initialization of the model
 * layer, creation order and uuid lookup of components, mesh types and addresses, and the boundary
 * and embedding relations with their order and rejected pairs. RelatedModel supplies three
 * components of each kind created in a known order. The relation tests add relations in reverse to
 * show that queries follow range order instead. The ids helper flattens any range into its uuids.
 */
#include "lumivar/model/brep.h"

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/singleton.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/lumivar_mesh.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/model/lumivar_model.h"

namespace
{
    using ostrel::BRep;
    using ostrel::BRepBuilder;
    using ostrel::index_t;
    using ostrel::uuid;

    // Each component visited adds one uuid, so a range whose size or emptiness disagrees with its
    // iteration fails here.
    template < typename Range >
    std::vector< uuid > ids( const Range& range )
    {
        std::vector< uuid > result;
        for( const auto& component : range )
        {
            result.push_back( component.id() );
        }
        EXPECT_EQ( result.size(), range.size() );
        EXPECT_EQ( result.empty(), range.empty() );
        return result;
    }

    TEST( LumivarModel, InitializesOnceWithTheMeshLayer )
    {
        // A second initialize must return without replacing the singleton, and initializing the
        // model layer must also set up the mesh layer.
        ostrel::LumivarModel::initialize();
        const auto* instance = ostrel::Singleton::instance( typeid( ostrel::LumivarModel ) );
        ASSERT_NE( instance, nullptr );
        ostrel::LumivarModel::initialize();
        EXPECT_EQ( ostrel::Singleton::instance( typeid( ostrel::LumivarModel ) ), instance );
        EXPECT_NE( ostrel::Singleton::instance( typeid( ostrel::LumivarMesh ) ), nullptr );
    }

    TEST( BRep, EmptyModel )
    {
        // With no components, any uuid lookup throws, and ranges are empty whether asked through
        // empty or by traversal.
        const BRep brep;
        EXPECT_EQ( brep.nb_blocks(), 0 );
        EXPECT_EQ( brep.nb_surfaces(), 0 );
        EXPECT_EQ( brep.nb_lines(), 0 );
        EXPECT_EQ( brep.nb_corners(), 0 );
        EXPECT_EQ( brep.nb_unique_vertices(), 0 );
        EXPECT_TRUE( brep.blocks().empty() );
        EXPECT_TRUE( ids( brep.corners() ).empty() );
        EXPECT_THROW( brep.block( uuid{} ), ostrel::LumivarException );
    }

    TEST( BRep, RangesInCreationOrderAndLookUpByUuid )
    {
        BRep brep;
        BRepBuilder builder{ brep };
        std::vector< uuid > blocks;
        std::vector< uuid > surfaces;
        std::vector< uuid > lines;
        std::vector< uuid > corners;
        // Interleaving kinds during creation shows that each kind's range holds only its own
        // components, in their own creation order.
        for( index_t i = 0; i < 5; i++ )
        {
            corners.push_back( builder.add_corner() );
            lines.push_back( builder.add_line() );
            surfaces.push_back( builder.add_surface() );
            blocks.push_back( builder.add_block() );
        }
        EXPECT_EQ( ids( brep.blocks() ), blocks );
        EXPECT_EQ( ids( brep.blocks() ), blocks ) << "the same on every traversal";
        EXPECT_EQ( ids( brep.surfaces() ), surfaces );
        EXPECT_EQ( ids( brep.lines() ), lines );
        EXPECT_EQ( ids( brep.corners() ), corners );
        EXPECT_EQ( brep.nb_blocks(), 5 );
        for( index_t i = 0; i < 5; i++ )
        {
            // Lookup by uuid returns the component carrying that very uuid.
            EXPECT_EQ( brep.block( blocks[i] ).id(), blocks[i] );
            EXPECT_EQ( brep.surface( surfaces[i] ).id(), surfaces[i] );
            EXPECT_EQ( brep.line( lines[i] ).id(), lines[i] );
            EXPECT_EQ( brep.corner( corners[i] ).id(), corners[i] );
        }
        // A uuid of another kind is unknown to this kind.
        EXPECT_THROW( brep.block( surfaces[0] ), ostrel::LumivarException );
        EXPECT_THROW( brep.surface( blocks[0] ), ostrel::LumivarException );
        EXPECT_THROW( brep.line( corners[0] ), ostrel::LumivarException );
        EXPECT_THROW( brep.corner( lines[0] ), ostrel::LumivarException );
        // The message names the method in brackets, then the missing kind and the uuid.
        try
        {
            brep.block( lines[2] );
            FAIL();
        }
        catch( const ostrel::LumivarException& error )
        {
            EXPECT_EQ( std::string{ error.what() },
                "[BRep::block] The model has no Block " + lines[2].string() );
        }
    }

    TEST( BRep, ComponentTypesAndMeshes )
    {
        // Component type names are fixed strings, one per kind.
        EXPECT_EQ( ostrel::Block3D::component_type_static().get(), "Block" );
        EXPECT_EQ( ostrel::Surface3D::component_type_static().get(), "Surface" );
        EXPECT_EQ( ostrel::Line3D::component_type_static().get(), "Line" );
        EXPECT_EQ( ostrel::Corner3D::component_type_static().get(), "Corner" );
        BRep brep;
        BRepBuilder builder{ brep };
        // Default meshes are a tetrahedral solid for a Block and a triangulated surface for a
        // Surface; the others are passed in explicitly.
        const auto tetrahedral = builder.add_block();
        const auto hybrid = builder.add_block( ostrel::HybridSolid3D::create() );
        const auto triangulated = builder.add_surface();
        const auto polygonal = builder.add_surface( ostrel::PolygonalSurface3D::create() );
        EXPECT_EQ( brep.block( tetrahedral ).get_mesh().mesh_type_name(), "TetrahedralSolid3D" );
        EXPECT_EQ( brep.block( hybrid ).get_mesh().mesh_type_name(), "HybridSolid3D" );
        EXPECT_EQ(
            brep.surface( triangulated ).get_mesh().mesh_type_name(), "TriangulatedSurface3D" );
        EXPECT_EQ( brep.surface( polygonal ).get_mesh().mesh_type_name(), "PolygonalSurface3D" );
        EXPECT_EQ( brep.line( builder.add_line() ).mesh().mesh_type_name(), "EdgedCurve3D" );
        EXPECT_EQ( brep.corner( builder.add_corner() ).mesh().mesh_type_name(), "PointSet3D" );
        // component_id pairs the kind's type with the component's uuid.
        EXPECT_EQ( brep.block( hybrid ).component_id(),
            ostrel::ComponentID( ostrel::ComponentType{ "Block" }, hybrid ) );
        // Null meshes throw and add nothing, so the counts below stay at the two Blocks and one
        // Corner added earlier.
        EXPECT_THROW( builder.add_block( nullptr ), ostrel::LumivarException );
        EXPECT_THROW( builder.add_corner( nullptr ), ostrel::LumivarException );
        EXPECT_EQ( brep.nb_blocks(), 2 );
        EXPECT_EQ( brep.nb_corners(), 1 );
        // A Surface uuid names no Block, and a Block uuid names no Surface, for mesh access too.
        EXPECT_THROW( builder.block_mesh( triangulated ), ostrel::LumivarException );
        EXPECT_THROW( builder.surface_mesh_builder( tetrahedral ), ostrel::LumivarException );
    }

    TEST( BRep, MeshesKeepTheirAddressAsTheModelChanges )
    {
        BRep brep;
        BRepBuilder builder{ brep };
        const auto block = builder.add_block();
        const auto* mesh = &brep.block( block ).get_mesh();
        const auto* component = &brep.block( block );
        EXPECT_EQ( &builder.block_mesh( block ), mesh );
        {
            // The typed builder needs the concrete mesh type, obtained by dynamic_cast from the
            // SolidMesh3D reference.
            auto& solid =
                dynamic_cast< ostrel::TetrahedralSolid3D& >( builder.block_mesh( block ) );
            auto mesh_builder = ostrel::TetrahedralSolidBuilder3D::create( solid );
            for( index_t v = 0; v < 4; v++ )
            {
                // Points are the origin and the unit points on x, y and z: v = 2 gives (0, 1, 0).
                mesh_builder->create_point(
                    ostrel::Point3D{ { v == 1 ? 1. : 0., v == 2 ? 1. : 0., v == 3 ? 1. : 0. } } );
            }
            mesh_builder->create_tetrahedron( { 0, 1, 2, 3 } );
        }
        // Two hundred more components must move neither the Block nor its mesh, and the
        // tetrahedron must still be there.
        for( index_t i = 0; i < 100; i++ )
        {
            builder.add_block();
            builder.add_surface();
        }
        EXPECT_EQ( &brep.block( block ), component );
        EXPECT_EQ( &brep.block( block ).get_mesh(), mesh );
        EXPECT_EQ( mesh->nb_polyhedra(), 1 );
        // Moving the whole model still keeps the mesh at its address, because the Impl is moved as
        // a pointer.
        BRep moved{ std::move( brep ) };
        EXPECT_EQ( &moved.block( block ).get_mesh(), mesh );
    }

    // Components of each kind created in one order, related in the opposite order.
    struct RelatedModel
    {
        // Each iteration adds one component of every kind, so index i names the i-th component of
        // each range.
        RelatedModel()
        {
            for( index_t i = 0; i < 3; i++ )
            {
                blocks.push_back( builder.add_block() );
                surfaces.push_back( builder.add_surface() );
                lines.push_back( builder.add_line() );
                corners.push_back( builder.add_corner() );
            }
        }

        BRep brep;
        // builder is declared after brep, so it is constructed on a model that already exists.
        BRepBuilder builder{ brep };
        std::vector< uuid > blocks;
        std::vector< uuid > surfaces;
        std::vector< uuid > lines;
        std::vector< uuid > corners;
    };

    TEST( BRep, RelationsListedInRangeOrder )
    {
        RelatedModel model;
        auto& builder = model.builder;
        const auto& brep = model.brep;
        // i runs 2, 1, 0, so relations are added against range order.
        for( index_t i = 3; i-- > 0; )
        {
            builder.add_boundary_relation( model.corners[i], model.lines[1] );
            builder.add_boundary_relation( model.lines[i], model.surfaces[1] );
            builder.add_boundary_relation( model.surfaces[i], model.blocks[1] );
            builder.add_boundary_relation( model.corners[1], model.lines[i] );
            builder.add_boundary_relation( model.lines[1], model.surfaces[i] );
            builder.add_boundary_relation( model.surfaces[1], model.blocks[i] );
        }
        // Twice changes nothing.
        builder.add_boundary_relation( model.corners[0], model.lines[1] );
        EXPECT_EQ( ids( brep.boundaries( brep.line( model.lines[1] ) ) ), model.corners );
        EXPECT_EQ( ids( brep.boundaries( brep.surface( model.surfaces[1] ) ) ), model.lines );
        EXPECT_EQ( ids( brep.boundaries( brep.block( model.blocks[1] ) ) ), model.surfaces );
        EXPECT_EQ( ids( brep.incidences( brep.corner( model.corners[1] ) ) ), model.lines );
        EXPECT_EQ( ids( brep.incidences( brep.line( model.lines[1] ) ) ), model.surfaces );
        EXPECT_EQ( ids( brep.incidences( brep.surface( model.surfaces[1] ) ) ), model.blocks );
        EXPECT_EQ( ids( brep.incidences( brep.corner( model.corners[0] ) ) ),
            std::vector< uuid >{ model.lines[1] } );
        EXPECT_EQ( ids( brep.boundaries( brep.line( model.lines[0] ) ) ),
            std::vector< uuid >{ model.corners[1] } );
        // Boundary relations leave the embedding lists empty.
        EXPECT_TRUE( brep.embedding_blocks( brep.surface( model.surfaces[1] ) ).empty() );
        EXPECT_TRUE( brep.internal_lines( brep.surface( model.surfaces[1] ) ).empty() );
    }

    TEST( BRep, EmbeddingsListedInRangeOrder )
    {
        RelatedModel model;
        auto& builder = model.builder;
        const auto& brep = model.brep;
        for( index_t i = 3; i-- > 0; )
        {
            builder.add_internal_relation( model.surfaces[i], model.blocks[2] );
            builder.add_internal_relation( model.surfaces[0], model.blocks[i] );
            builder.add_internal_relation( model.lines[i], model.surfaces[2] );
            builder.add_internal_relation( model.lines[0], model.surfaces[i] );
        }
        // Repeats a pair the loop already added, which changes nothing.
        builder.add_internal_relation( model.lines[0], model.surfaces[2] );
        EXPECT_EQ( ids( brep.internal_surfaces( brep.block( model.blocks[2] ) ) ), model.surfaces );
        EXPECT_EQ(
            ids( brep.embedding_blocks( brep.surface( model.surfaces[0] ) ) ), model.blocks );
        EXPECT_EQ( ids( brep.internal_lines( brep.surface( model.surfaces[2] ) ) ), model.lines );
        EXPECT_EQ( ids( brep.embedding_surfaces( brep.line( model.lines[0] ) ) ), model.surfaces );
        // Surface 1 was placed only in Block 2.
        EXPECT_EQ( ids( brep.embedding_blocks( brep.surface( model.surfaces[1] ) ) ),
            std::vector< uuid >{ model.blocks[2] } );
        // Embeddings are not boundaries.
        EXPECT_TRUE( brep.incidences( brep.surface( model.surfaces[0] ) ).empty() );
        // Block 2 has internal Surfaces but no boundaries.
        EXPECT_TRUE( brep.boundaries( brep.block( model.blocks[2] ) ).empty() );
    }

    TEST( BRep, RelationsOfOtherKindsAreRejected )
    {
        RelatedModel model;
        auto& builder = model.builder;
        const uuid unknown;
        struct Case
        {
            uuid first;
            uuid second;
        };
        // Rejected boundary pairs: reversed order, a Corner and a Surface, a Block first, two
        // Surfaces, a Line and a Block, and unknown in either place.
        const std::vector< Case > boundary_cases{ { model.lines[0], model.corners[0] },
            { model.corners[0], model.surfaces[0] }, { model.blocks[0], model.surfaces[0] },
            { model.surfaces[0], model.surfaces[1] }, { model.lines[0], model.blocks[0] },
            { unknown, model.lines[0] }, { model.corners[0], unknown } };
        for( const auto& test : boundary_cases )
        {
            EXPECT_THROW( builder.add_boundary_relation( test.first, test.second ),
                ostrel::LumivarException );
        }
        // Rejected internal pairs: reversed order, a Corner in a Line, a Line in a Block, a
        // Surface in a Surface, and unknown.
        const std::vector< Case > internal_cases{ { model.blocks[0], model.surfaces[0] },
            { model.corners[0], model.lines[0] }, { model.lines[0], model.blocks[0] },
            { model.surfaces[0], model.surfaces[1] }, { unknown, model.blocks[0] } };
        for( const auto& test : internal_cases )
        {
            EXPECT_THROW( builder.add_internal_relation( test.first, test.second ),
                ostrel::LumivarException );
        }
        const auto& brep = model.brep;
        // Failed calls must have recorded nothing in any list.
        for( const auto& line : brep.lines() )
        {
            EXPECT_TRUE( brep.boundaries( line ).empty() );
            EXPECT_TRUE( brep.incidences( line ).empty() );
            EXPECT_TRUE( brep.embedding_surfaces( line ).empty() );
        }
        for( const auto& surface : brep.surfaces() )
        {
            EXPECT_TRUE( brep.incidences( surface ).empty() );
            EXPECT_TRUE( brep.embedding_blocks( surface ).empty() );
        }
        // A component of another model is unknown here.
        BRep other;
        // The line belongs to another model, so its uuid is absent here and the position lookup
        // inside incidences throws.
        const auto foreign = BRepBuilder{ other }.add_line();
        EXPECT_THROW( brep.incidences( other.line( foreign ) ), ostrel::LumivarException );
    }
} // namespace
