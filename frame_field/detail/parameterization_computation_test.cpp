#include "frame_field/detail/parameterization_computation.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "frame_field/detail/extraction_hash.h"
#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/frame_matching.h"
#include "frame_field/detail/harmonic_tables.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization_test_support.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/solid_edges.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/solid_fixtures.h"

namespace
{
    using namespace ostrel;
    using detail::FrameFieldParameterizationImpl;
    using detail::ParameterizationComputation;

    constexpr double PI{ 3.14159265358979323846 };

    double radians( double degrees )
    {
        return degrees * PI / 180.;
    }

    // Vertex 4 of the face z = 0 of a 2 x 2 x 2 box is its grid point (1, 1): on that face
    // only, with the outward normal (0, 0, -1).
    index_t face_centre( const fixtures::BoxModel& model )
    {
        const auto& face = model.brep.surface( model.surfaces[4] );
        return model.brep.unique_vertex( { face.component_id(), 4 } );
    }

    struct AlignmentCase
    {
        std::string name;
        // Angle between direction 2 and the normal, direction 2 pointing along the normal
        // (+1) or against it (-1).
        double angle;
        double side;
        bool fixed;
    };

    TEST( ParameterizationComputation, FixesAxesAlongASurfaceNormalEitherWay )
    {
        const std::vector< AlignmentCase > cases{
            { "along", 0., 1., true },
            { "against", 0., -1., true },
            { "22.4 degrees", radians( 22.4 ), 1., true },
            { "22.4 degrees against", radians( 22.4 ), -1., true },
            { "exactly pi / 8", PI / 8, 1., false },
            { "exactly pi / 8 against", PI / 8, -1., false },
            { "30 degrees", radians( 30 ), 1., false },
        };
        for( const auto& alignment : cases )
        {
            SCOPED_TRACE( alignment.name );
            auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
            FrameField frame_field{ model.brep };
            const auto vertex = face_centre( model );
            // The cosine is written out so that pi / 8 gives exactly the library's constant.
            const auto cosine = alignment.angle == PI / 8 ? detail::surface_alignment_cosine
                                                          : std::cos( alignment.angle );
            const auto sine = std::sin( alignment.angle );
            Frame3D frame;
            frame.set_direction( 0, Vector3D{ { cosine, 0, sine } } );
            frame.set_direction( 2, Vector3D{ { sine, 0, -cosine } } * alignment.side );
            frame_field.set_frame( vertex, frame );

            FrameFieldParameterizationImpl impl{ frame_field };
            ParameterizationComputation computation{ impl, 1. };
            computation.fix_aligned_components();
            const std::array< bool, 3 > expected{ { false, false, alignment.fixed } };
            EXPECT_EQ( computation.fixed()[vertex], expected );
        }
    }

    TEST( ParameterizationComputation, FixesEveryAxisAtCornersAndAxesOfEitherSurface )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        FrameField frame_field{ model.brep };
        // A Corner's vertex is fixed whatever its frame.
        const auto& corner = model.brep.corner( model.corners[3] );
        const auto corner_vertex = model.brep.unique_vertex( { corner.component_id(), 0 } );
        Frame3D turned;
        turned.set_direction( 0, Vector3D{ { 1, 1, 1 } } );
        turned.set_direction( 1, Vector3D{ { 1, -1, 0 } } );
        turned.set_direction( 2, Vector3D{ { 1, 1, -2 } } );
        frame_field.set_frame( corner_vertex, turned );
        // An isolated vertex added to a Surface has no normal: it is skipped before its
        // (missing) unique vertex is looked up.
        BRepBuilder{ model.brep }.surface_mesh_builder( model.surfaces[0] )->create_vertex();

        FrameFieldParameterizationImpl impl{ frame_field };
        ParameterizationComputation computation{ impl, 1. };
        computation.fix_aligned_components();
        const auto& fixed = computation.fixed();
        EXPECT_EQ( fixed[corner_vertex], ( std::array< bool, 3 >{ { true, true, true } } ) );
        // Grid point (1, 0, 0) lies on the faces y = 0 and z = 0; (1, 1, 1) inside.
        EXPECT_EQ( fixed[1], ( std::array< bool, 3 >{ { false, true, true } } ) );
        EXPECT_EQ( fixed[13], ( std::array< bool, 3 >{ { false, false, false } } ) );
        EXPECT_EQ(
            fixed[face_centre( model )], ( std::array< bool, 3 >{ { false, false, true } } ) );
    }

    TEST( ParameterizationComputation, NumbersFreeAndFixedComponentsApart )
    {
        auto model = fixtures::parameterization_box( { { 3, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterizationImpl impl{ frame_field };
        ParameterizationComputation computation{ impl, 1. };
        computation.fix_aligned_components();
        computation.assemble_matrix();
        index_t next_free{ 0 };
        index_t next_fixed{ 0 };
        for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
        {
            for( local_index_t d = 0; d < 3; d++ )
            {
                auto& next = computation.fixed()[v][d] ? next_fixed : next_free;
                EXPECT_EQ( computation.unknown_index()[v][d], next++ );
            }
        }
        EXPECT_GT( next_fixed, 0u );
        const auto nb_rows = 6 * frame_field.solid().edges().nb_edges();
        EXPECT_EQ( computation.free_matrix().rows(), nb_rows );
        EXPECT_EQ( computation.free_matrix().cols(), 2 * next_free );
        EXPECT_EQ( computation.fixed_matrix().rows(), nb_rows );
        EXPECT_EQ( computation.fixed_matrix().cols(), 2 * next_fixed );
        EXPECT_EQ( computation.fixed_values().size(), nb_rows );
        EXPECT_EQ( computation.solution().size(), 2 * next_free );
    }

    // An edge of the solid between two inner vertices of a 3 x 3 x 3 box, one cell long
    // along x.
    index_t inner_x_edge( const FrameField& frame_field )
    {
        const auto& solid = frame_field.solid();
        const auto& edges = solid.edges();
        for( index_t e = 0; e < edges.nb_edges(); e++ )
        {
            const auto& ends = edges.edge_vertices( e );
            bool inner{ true };
            for( const auto v : ends )
            {
                for( local_index_t i = 0; i < 3; i++ )
                {
                    const auto x = solid.point( v ).value( i );
                    inner = inner && x > 0.5 && x < 2.5;
                }
            }
            const Vector3D along{ solid.point( ends[0] ), solid.point( ends[1] ) };
            if( inner && std::fabs( along.value( 0 ) ) == 1. && along.value( 1 ) == 0.
                && along.value( 2 ) == 0. )
            {
                return e;
            }
        }
        return NO_ID;
    }

    struct EdgeCase
    {
        std::string name;
        Frame3D second_frame;
        // Per axis d of the first end: the matched axis at the second end and the sign.
        std::array< local_index_t, 3 > axes;
        std::array< double, 3 > signs;
    };

    // The two rows of axis d tie (p, d) turned by 2 pi E[d] to (q, axes[d]) with the sign;
    // an edge one unit long along axis 0 turns by a whole turn, like an edge of length 0.
    TEST( ParameterizationComputation, WritesTwoRowsPerAxisOfAnEdge )
    {
        const std::vector< EdgeCase > cases{
            { "same frames", Frame3D{}, { { 0, 1, 2 } }, { { 1., 1., 1. } } },
            { "quarter turn about axis 2",
                fixtures::signed_permutation( Frame3D{}, { { 1, 0, 2 } }, { { 1., -1., 1. } } ),
                { { 1, 0, 2 } }, { { -1., 1., 1. } } },
            { "axis 1 flipped",
                fixtures::signed_permutation( Frame3D{}, { { 0, 1, 2 } }, { { 1., -1., 1. } } ),
                { { 0, 1, 2 } }, { { 1., -1., 1. } } },
        };
        for( const auto& edge_case : cases )
        {
            SCOPED_TRACE( edge_case.name );
            auto model = fixtures::parameterization_box( { { 3, 3, 3 } }, 1. );
            FrameField frame_field{ model.brep };
            FrameFieldParameterizationImpl impl{ frame_field };
            const auto edge = inner_x_edge( frame_field );
            ASSERT_NE( edge, NO_ID );
            const auto p = frame_field.solid().edges().edge_vertices( edge )[0];
            const auto q = frame_field.solid().edges().edge_vertices( edge )[1];
            frame_field.set_frame( q, edge_case.second_frame );

            ParameterizationComputation computation{ impl, 1. };
            computation.fix_aligned_components();
            computation.assemble_matrix();
            const detail::FrameMatching matching{ frame_field.frame( p ), frame_field.frame( q ) };
            const auto along = computation.edge_in_frame( p, q, matching );
            EXPECT_EQ( std::fabs( along.value( 0 ) ), 1. );
            EXPECT_EQ( along.value( 1 ), 0. );
            EXPECT_EQ( along.value( 2 ), 0. );
            const auto& matrix = computation.free_matrix();
            for( local_index_t d = 0; d < 3; d++ )
            {
                SCOPED_TRACE( static_cast< int >( d ) );
                EXPECT_EQ( matching.axis( d ), edge_case.axes[d] );
                EXPECT_EQ( matching.sign( d ), edge_case.signs[d] );
                const auto row = static_cast< Eigen::Index >( 6 * edge + 2 * d );
                const auto& index = computation.unknown_index();
                const auto first = 2 * static_cast< Eigen::Index >( index[p][d] );
                const auto second = 2 * static_cast< Eigen::Index >( index[q][edge_case.axes[d]] );
                EXPECT_NEAR( matrix.coeff( row, first ), 1., 1e-12 );
                EXPECT_NEAR( matrix.coeff( row, first + 1 ), 0., 1e-12 );
                EXPECT_NEAR( matrix.coeff( row + 1, first ), 0., 1e-12 );
                EXPECT_NEAR( matrix.coeff( row + 1, first + 1 ), 1., 1e-12 );
                EXPECT_EQ( matrix.coeff( row, second ), -1. );
                EXPECT_EQ( matrix.coeff( row, second + 1 ), 0. );
                EXPECT_EQ( matrix.coeff( row + 1, second ), 0. );
                EXPECT_EQ( matrix.coeff( row + 1, second + 1 ), -edge_case.signs[d] );
            }
        }
    }

    // The values that follow the frames exactly (each axis' coordinate of the position, in
    // units of size) satisfy every row: with frames that are random signed permutations,
    // cells of half a unit (every edge turns its rows by a half or a quarter turn), and
    // whole values at the Corners and across the faces.
    TEST( ParameterizationComputation, RowsVanishForTheValuesOfTheFrames )
    {
        auto model = fixtures::parameterization_box( { { 4, 2, 2 } }, 0.5 );
        FrameField frame_field{ model.brep };
        fixtures::permute_frames( frame_field, 17 );
        FrameFieldParameterizationImpl impl{ frame_field };
        ParameterizationComputation computation{ impl, 1. };
        computation.fix_aligned_components();
        computation.assemble_matrix();

        const auto& solid = frame_field.solid();
        Eigen::VectorXd unknowns( computation.free_matrix().cols() );
        for( index_t v = 0; v < solid.nb_vertices(); v++ )
        {
            for( local_index_t d = 0; d < 3; d++ )
            {
                const Vector3D position{ solid.point( v ) };
                const auto angle = 2 * PI * frame_field.frame( v ).direction( d ).dot( position );
                const auto k = static_cast< Eigen::Index >( computation.unknown_index()[v][d] );
                if( computation.fixed()[v][d] )
                {
                    ASSERT_NEAR( std::cos( angle ), 1., 1e-12 );
                    continue;
                }
                unknowns[2 * k] = std::cos( angle );
                unknowns[2 * k + 1] = std::sin( angle );
            }
        }
        const Eigen::VectorXd residual =
            computation.free_matrix() * unknowns - computation.fixed_values();
        EXPECT_LT( residual.lpNorm< Eigen::Infinity >(), 1e-12 );
        EXPECT_GT( computation.fixed_values().lpNorm< Eigen::Infinity >(), 0.5 );
    }

    TEST( ParameterizationComputation, RecoversValuesFromCosineAndSine )
    {
        const std::vector< std::array< double, 3 > > cases{
            { { 1., 0., 0. } },
            { { 0., 1., 0.25 } },
            { { -1., 0., 0.5 } },
            { { -1., -0., -0.5 } },
            { { 0., -1., -0.25 } },
            { { 2., 2., 0.125 } },
            { { 0., 0., 0. } },
        };
        for( const auto& pair : cases )
        {
            EXPECT_EQ( detail::parameter_value( pair[0], pair[1] ), pair[2] )
                << pair[0] << " " << pair[1];
        }
    }

    // A box of 3 x 2 x 2 cells of 0.7 with permuted frames, parameterized in units of 1 by
    // every step of a computation, attributes saved. Built in place: each piece refers to
    // the one before.
    struct SolvedBox
    {
        SolvedBox()
        {
            fixtures::permute_frames( frame_field, 5 );
            computation.fix_aligned_components();
            computation.assemble_matrix();
            computation.solve();
            computation.save_result();
        }

        fixtures::BoxModel model{ fixtures::parameterization_box( { { 3, 2, 2 } }, 0.7 ) };
        FrameField frame_field{ model.brep };
        FrameFieldParameterizationImpl impl{ frame_field };
        ParameterizationComputation computation{ impl, 1. };
    };

    // Solved values lie within half a unit; those of a Corner's vertex are 0.
    TEST( ParameterizationComputation, SolvesForValuesWithinHalfAUnit )
    {
        SolvedBox box;
        const auto& model = box.model;
        const auto& computation = box.computation;
        EXPECT_GT( computation.nb_solve_iterations(), 0u );
        for( const auto& values : computation.values() )
        {
            for( const auto value : values )
            {
                EXPECT_LE( std::fabs( value ), 0.5 );
            }
        }
        for( const auto& corner : model.brep.corners() )
        {
            const auto vertex = model.brep.unique_vertex( { corner.component_id(), 0 } );
            EXPECT_EQ(
                computation.values()[vertex], ( std::array< double, 3 >{ { 0., 0., 0. } } ) );
        }
    }

    // A Block alone: no Surface, Line or Corner, so nothing is fixed; the right-hand side is
    // zero, the solution too, and every value 0. Only the Block gets attributes.
    TEST( ParameterizationComputation, SolvesToZeroWithoutFixedComponents )
    {
        BRep brep;
        {
            BRepBuilder builder{ brep };
            const auto block = builder.add_block( fixtures::create_tetrahedral_box( 2 ) );
            const auto nb_vertices = brep.block( block ).get_mesh().nb_vertices();
            builder.create_unique_vertices( nb_vertices );
            for( index_t v = 0; v < nb_vertices; v++ )
            {
                builder.set_unique_vertex( { brep.block( block ).component_id(), v }, v );
            }
        }
        FrameField frame_field{ brep };
        FrameFieldParameterizationImpl impl{ frame_field };
        ParameterizationComputation computation{ impl, 0.3 };
        computation.fix_aligned_components();
        computation.assemble_matrix();
        EXPECT_EQ( computation.fixed_matrix().cols(), 0 );
        EXPECT_EQ( computation.fixed_values().lpNorm< Eigen::Infinity >(), 0. );
        computation.solve();
        EXPECT_EQ( computation.solution().lpNorm< Eigen::Infinity >(), 0. );
        computation.save_result();
        for( const auto& values : computation.values() )
        {
            EXPECT_EQ( values, ( std::array< double, 3 >{ { 0., 0., 0. } } ) );
        }
        EXPECT_EQ( impl.block_attributes.size(), 1u );
        EXPECT_TRUE( impl.surface_attributes.empty() );
        EXPECT_TRUE( impl.line_attributes.empty() );
    }

    // Every corner parameter and singular flag that the parameterization holds, hashed in
    // the components' order, then the elements'.
    std::uint64_t attributes_hash( const BRep& brep, const FrameFieldParameterizationImpl& impl )
    {
        detail::ExtractionHash hash;
        const auto add = [&hash]( const auto& attributes, index_t nb_elements, index_t nb_flags ) {
            for( index_t e = 0; e < nb_elements; e++ )
            {
                for( const auto& corner : attributes.corners->value( e ) )
                {
                    hash.add( corner );
                }
            }
            for( index_t f = 0; f < nb_flags; f++ )
            {
                hash.add( attributes.singularities->value( f ) );
            }
        };
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            add( impl.block_attributes.at( block.id() ), mesh.nb_polyhedra(),
                mesh.facets().nb_facets() );
        }
        for( const auto& surface : brep.surfaces() )
        {
            const auto nb_polygons = surface.get_mesh().nb_polygons();
            add( impl.surface_attributes.at( surface.id() ), nb_polygons, nb_polygons );
        }
        for( const auto& line : brep.lines() )
        {
            const auto nb_edges = line.mesh().nb_edges();
            add( impl.line_attributes.at( line.id() ), nb_edges, nb_edges );
        }
        return hash.value();
    }

    // Given values take the place of the solve's: the solve's own values give its
    // attributes bit for bit. A count other than one per solid vertex is refused before
    // anything is written.
    TEST( ParameterizationComputation, SavesGivenValuesAsTheSolvesOwn )
    {
        SolvedBox box;
        const auto& model = box.model;
        const auto& frame_field = box.frame_field;
        auto& solved = box.impl;
        const auto& computation = box.computation;
        const auto solved_hash = attributes_hash( model.brep, solved );
        // The next parameterization makes attributes of its own, from their defaults.
        solved.delete_attributes();

        FrameFieldParameterizationImpl given{ frame_field };
        ParameterizationComputation{ given, 1. }.save_values( computation.values() );
        EXPECT_EQ( attributes_hash( model.brep, given ), solved_hash );

        const std::vector< std::array< double, 3 > > one_short{ computation.values().begin(),
            computation.values().end() - 1 };
        try
        {
            ParameterizationComputation{ given, 1. }.save_values( one_short );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_STREQ( error.what(),
                "[FrameFieldParameterization::save_values] One value per "
                "axis of every solid vertex is needed" );
        }
        EXPECT_EQ( attributes_hash( model.brep, given ), solved_hash );
    }

} // namespace
