/*
 * Exercises the smoother step by step through FrameFieldSmootherImpl, which exposes the
 * constraints, matrix, right-hand side, triplet count, solution and iteration count it keeps. Box
 * models are built with shuffled vertex order and several rigid transforms. The tests check four
 * groups of things. First, the frames come out orthonormal and aligned with the box and with each
 * constrained normal. Second, the matrix rows follow the layout that assemble and
 * add_boundary_rows write. Third, a second run is repeatable, and an unconstrained solid gives
 * identity frames. Fourth, nothing is written before project, and unlinked Surface vertices are
 * rejected through the public class.
 */
#include "frame_field/frame_field_smoother.h"

#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <gtest/gtest.h>

#include "frame_field/detail/frame_field_smoother_impl.h"
#include "frame_field/detail/harmonic_tables.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_test_support.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::BRepBuilder;
    using ostrel::Frame3D;
    using ostrel::FrameField;
    using ostrel::FrameFieldSmoother;
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::LumivarException;
    using ostrel::Vector3D;
    // The smoother's steps one by one, with the state they leave.
    using SmootherSteps = ostrel::detail::FrameFieldSmootherImpl;
    using ostrel::fixtures::RigidTransform;

    // Compared with what() in full, so any change to the thrown text must be made here too.
    constexpr const char* UNLINKED_SURFACE_VERTEX =
        "[FrameFieldSmoother::collect_boundary_constraints] Every Surface vertex must be "
        "linked to a vertex of the frame field";

    // A cube of nb_cells cells per axis, with vertex order shuffled using a fixed seed: indices
    // differ from grid order but stay reproducible.
    ostrel::fixtures::BoxModel box_model( index_t nb_cells, const RigidTransform& transform )
    {
        ostrel::fixtures::BoxModelOptions options;
        options.nb_cells = { { nb_cells, nb_cells, nb_cells } };
        options.transform = transform;
        options.shuffle = true;
        options.seed = 5;
        return ostrel::fixtures::create_box_model( options );
    }

    // A snapshot of every frame, compared with EXPECT_EQ to detect any write to the field.
    std::vector< Frame3D > frames_of( const FrameField& frame_field )
    {
        std::vector< Frame3D > frames;
        for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
        {
            frames.push_back( frame_field.frame( v ) );
        }
        return frames;
    }

    // A permutation of the axes that differs from the default Frame3D, so an overwrite or a
    // left-alone frame can be told apart.
    Frame3D tilted_frame()
    {
        Frame3D frame;
        frame.set_direction( 0, Vector3D{ { 0, 0, 1 } } );
        frame.set_direction( 1, Vector3D{ { 1, 0, 0 } } );
        frame.set_direction( 2, Vector3D{ { 0, 1, 0 } } );
        return frame;
    }

    // The smoothed frames of a box are orthonormal and turned with the box: every
    // direction lies along an edge direction of the box.
    TEST( FrameFieldSmoother, AlignsTheFramesOfABoxWithItsFaces )
    {
        // The identity and a general rotation, so alignment is tested against axes other than the
        // world axes.
        const std::vector< RigidTransform > transforms{ RigidTransform{},
            RigidTransform::rotation_about_axis(
                Vector3D{ { 1, 2, 3 } }, 0.7, Vector3D{ { 4, -2, 1 } } ) };
        for( const auto& transform : transforms )
        {
            // With 4 cells per axis, each face has 3·3 inner grid points, so 6·9 = 54 constraints
            // are expected.
            const index_t nb_cells = 4;
            auto model = box_model( nb_cells, transform );
            FrameField frame_field{ model.brep };
            SmootherSteps smoother{ frame_field };
            smoother.initialize_frame_field();
            // One constraint per Surface vertex off the Lines: the face's inner grid.
            EXPECT_EQ( smoother.constraints().size(), 6u * ( nb_cells - 1 ) * ( nb_cells - 1 ) );
            // The box's edge directions.
            Frame3D box_frame;
            for( local_index_t a = 0; a < 3; a++ )
            {
                // The default frame's directions, rotated by the same transform as the box, give
                // the directions every smoothed axis should follow.
                box_frame.set_direction( a, transform.rotate( Frame3D{}.direction( a ) ) );
            }
            for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
            {
                const auto& frame = frame_field.frame( v );
                EXPECT_LT( ostrel::fixtures::orthonormality_error( frame ), 1e-9 ) << v;
                for( local_index_t d = 0; d < 3; d++ )
                {
                    // best_alignment must exceed 1 − 1e-6, so every axis lies within about 0.08
                    // degrees of one of the box directions.
                    EXPECT_GT( ostrel::fixtures::best_alignment( box_frame, frame.direction( d ) ),
                        1. - 1e-6 )
                        << v << " " << static_cast< int >( d );
                }
            }
        }
    }

    TEST( FrameFieldSmoother, TiltedBoxHasAnAxisAlongEveryConstrainedNormal )
    {
        // With 3 cells per axis, each face has 2·2 inner points, hence 24 constraints. The 2.3
        // radian turn points some face normals below the horizontal.
        auto model =
            box_model( 3, RigidTransform::rotation_about_axis( Vector3D{ { -2, 1, 0.5 } }, 2.3 ) );
        FrameField frame_field{ model.brep };
        SmootherSteps smoother{ frame_field };
        smoother.initialize_frame_field();
        const auto& constraints = smoother.constraints();
        ASSERT_EQ( constraints.size(), 24u );
        index_t nb_downward{ 0 };
        for( const auto& constraint : constraints )
        {
            // Counting negative z components proves the test really covers normals that point
            // downward.
            if( constraint.normal.value( 2 ) < 0. )
            {
                nb_downward++;
            }
            EXPECT_GT( ostrel::fixtures::best_alignment(
                           frame_field.frame( constraint.vertex ), constraint.normal ),
                ostrel::fixtures::ONE_DEGREE_COSINE )
                << constraint.vertex;
        }
        // Downward normals are met too.
        EXPECT_GT( nb_downward, 0u );
    }

    TEST( FrameFieldSmoother, SystemSizes )
    {
        // Two cells per axis give 3³ = 27 vertices, and each face has exactly one inner vertex,
        // hence 6 constraints.
        auto model = box_model( 2, RigidTransform{} );
        FrameField frame_field{ model.brep };
        SmootherSteps smoother{ frame_field };
        smoother.assemble();
        const auto& solid = frame_field.solid();
        ASSERT_TRUE( solid.are_edges_enabled() );
        const auto nb_vertices = solid.nb_vertices();
        const auto nb_edges = solid.edges().nb_edges();
        const auto nb_constraints = static_cast< index_t >( smoother.constraints().size() );
        EXPECT_EQ( nb_vertices, 27u );
        EXPECT_EQ( nb_constraints, 6u );
        const auto& matrix = smoother.matrix();
        EXPECT_EQ( matrix.rows(), 9 * ( nb_edges + nb_constraints ) );
        EXPECT_EQ( matrix.cols(), 9 * nb_vertices + 2 * nb_constraints );
        EXPECT_EQ( smoother.rhs().size(), matrix.rows() );
        // Each edge has 9 rows of 2 entries (18 triplets), and each constraint has 9 rows of 3
        // entries (27 triplets).
        EXPECT_EQ( smoother.nb_triplets(), 18 * nb_edges + 27 * nb_constraints );
        // Edge rows: coefficient k of the second end minus that of the first.
        for( index_t e = 0; e < nb_edges; e++ )
        {
            const auto& ends = solid.edges().edge_vertices( e );
            for( index_t k = 0; k < 9; k++ )
            {
                // Edge rows are laid out in edge order with no gap, nine per edge.
                const auto row = 9 * e + k;
                EXPECT_EQ( matrix.coeff( row, 9 * ends[0] + k ), -1. );
                EXPECT_EQ( matrix.coeff( row, 9 * ends[1] + k ), 1. );
                EXPECT_EQ( smoother.rhs()( row ), 0. );
            }
        }
    }

    // Constraint rows of normals (0, 0, ±1) and (0.6, 0, 0.8): weight 100 on the vertex's
    // coefficients, the rotated e0 and e8 on its two free columns, the rotated
    // sqrt(7/12) e4 on the right.
    TEST( FrameFieldSmoother, ConstraintRows )
    {
        struct Case
        {
            RigidTransform transform;
            Vector3D normal;
            ostrel::detail::RotationAngles angles;
        };
        // sin(tilt) = 0.6 and cos(tilt) = 0.8, so rotating the box about y by tilt turns a face
        // normal (0, 0, 1) into (0.6, 0, 0.8). The rows are rebuilt here from the listed angles,
        // so the test expects normal_alignment_angles to return them for that normal.
        const auto tilt = std::asin( 0.6 );
        const std::vector< Case > cases{
            { RigidTransform{}, Vector3D{ { 0, 0, 1 } }, { { 0, 0, 0 } } },
            { RigidTransform{}, Vector3D{ { 0, 0, -1 } }, { { 0, 0, 0 } } },
            { RigidTransform::rotation_about_axis( Vector3D{ { 0, 1, 0 } }, tilt ),
                Vector3D{ { 0.6, 0, 0.8 } }, { { 0, tilt, 0 } } },
        };
        for( const auto& c : cases )
        {
            auto model = box_model( 2, c.transform );
            FrameField frame_field{ model.brep };
            SmootherSteps smoother{ frame_field };
            smoother.assemble();
            const auto& solid = frame_field.solid();
            const auto nb_vertices = solid.nb_vertices();
            const auto nb_edges = solid.edges().nb_edges();
            const auto& constraints = smoother.constraints();
            const auto& matrix = smoother.matrix();
            const auto rotation =
                ostrel::detail::harmonic_rotation( c.angles[0], c.angles[1], c.angles[2] );
            const ostrel::detail::HarmonicVector u0 = rotation * ostrel::detail::harmonic_e0;
            const ostrel::detail::HarmonicVector u8 = rotation * ostrel::detail::harmonic_e8;
            const ostrel::detail::HarmonicVector u4 = rotation * ostrel::detail::harmonic_e4;
            index_t nb_found{ 0 };
            for( index_t i = 0; i < constraints.size(); i++ )
            {
                // Normals are matched to 1e-12. With two cells per axis, exactly one constraint,
                // the centre of the matching face, should pass.
                if( ( constraints[i].normal - c.normal ).length() > 1e-12 )
                {
                    continue;
                }
                nb_found++;
                const auto free_column = 9 * nb_vertices + 2 * i;
                for( index_t k = 0; k < 9; k++ )
                {
                    // Constraint i's rows follow all 9·nb_edges edge rows.
                    const auto row = 9 * ( nb_edges + i ) + k;
                    EXPECT_EQ( matrix.coeff( row, 9 * constraints[i].vertex + k ), 100. );
                    EXPECT_NEAR( matrix.coeff( row, free_column ), 100. * u0( k ), 1e-12 );
                    EXPECT_NEAR( matrix.coeff( row, free_column + 1 ), 100. * u8( k ), 1e-12 );
                    EXPECT_NEAR(
                        smoother.rhs()( row ), 100. * ostrel::detail::sqrt_7_12 * u4( k ), 1e-12 );
                }
            }
            EXPECT_EQ( nb_found, 1u );
        }
    }

    TEST( FrameFieldSmoother, SecondRunGivesTheSameFrames )
    {
        auto model =
            box_model( 3, RigidTransform::rotation_about_axis( Vector3D{ { 1, 1, 0 } }, 0.4 ) );
        FrameField frame_field{ model.brep };
        SmootherSteps smoother{ frame_field };
        // Records logged messages for as long as it lives, so the trace of both runs can be
        // compared afterwards.
        ostrel::Logger::Capture capture;
        smoother.initialize_frame_field();
        const auto first = frames_of( frame_field );
        const auto nb_triplets = smoother.nb_triplets();
        EXPECT_GT( smoother.nb_solve_iterations(), 0u );
        // The second run clears and rebuilds the system, so the triplet count and the frames must
        // be exactly equal to those of the first run.
        smoother.initialize_frame_field();
        EXPECT_EQ( smoother.nb_triplets(), nb_triplets );
        EXPECT_EQ( frames_of( frame_field ), first );
        // Each run logs its three steps in the order assemble, solve, project.
        const std::vector< std::string > expected{ "[FrameFieldSmoother] Assembling matrix",
            "[FrameFieldSmoother] Solving", "[FrameFieldSmoother] Saving result",
            "[FrameFieldSmoother] Assembling matrix", "[FrameFieldSmoother] Solving",
            "[FrameFieldSmoother] Saving result" };
        EXPECT_EQ( capture.messages( ostrel::Logger::Level::trace ), expected );
        EXPECT_TRUE( capture.messages( ostrel::Logger::Level::err ).empty() );
    }

    // Every Surface vertex of a single tetrahedron (split between its Corners) lies on a
    // Line: nothing pulls the coefficients away from zero, and zero projects to the
    // identity.
    TEST( FrameFieldSmoother, WithoutConstraintsEveryFrameIsTheIdentity )
    {
        // Every frame is tilted first, so the identity frames seen afterwards must come from
        // project and not from the defaults.
        auto model = ostrel::fixtures::create_tetrahedron_model( {} );
        FrameField frame_field{ model.brep };
        const auto nb_vertices = frame_field.solid().nb_vertices();
        for( index_t v = 0; v < nb_vertices; v++ )
        {
            frame_field.set_frame( v, tilted_frame() );
        }
        SmootherSteps smoother{ frame_field };
        smoother.initialize_frame_field();
        EXPECT_TRUE( smoother.constraints().empty() );
        // The exact comparison with zero tolerance shows that both the right-hand side and the
        // solution are exactly zero.
        EXPECT_TRUE( smoother.rhs().isZero( 0. ) );
        EXPECT_TRUE( smoother.solution().isZero( 0. ) );
        EXPECT_EQ( frames_of( frame_field ), std::vector< Frame3D >( nb_vertices ) );
    }

    // Frames are stored only once the system is solved, so that a solve that fails
    // leaves the field as it was: collecting, assembling and solving write nothing.
    TEST( FrameFieldSmoother, StoresFramesOnlyAfterTheSolve )
    {
        auto model =
            box_model( 3, RigidTransform::rotation_about_axis( Vector3D{ { 0, 1, 1 } }, 0.3 ) );
        FrameField frame_field{ model.brep };
        // Only every second vertex is tilted, so the snapshot mixes both kinds of frames.
        for( index_t v = 0; v < frame_field.solid().nb_vertices(); v += 2 )
        {
            frame_field.set_frame( v, tilted_frame() );
        }
        const auto before = frames_of( frame_field );
        SmootherSteps smoother{ frame_field };
        // assemble, solve and project are called one at a time so the field can be checked after
        // each step.
        smoother.assemble();
        EXPECT_FALSE( smoother.constraints().empty() );
        EXPECT_EQ( frames_of( frame_field ), before );
        smoother.solve();
        EXPECT_EQ( frames_of( frame_field ), before );
        smoother.project();
        for( const auto& constraint : smoother.constraints() )
        {
            EXPECT_GT( ostrel::fixtures::best_alignment(
                           frame_field.frame( constraint.vertex ), constraint.normal ),
                ostrel::fixtures::ONE_DEGREE_COSINE );
        }
    }

    TEST( FrameFieldSmoother, RejectsSurfaceVerticesOutsideTheField )
    {
        // Both ways give a unique vertex index at or above the solid's vertex count. Unsetting the
        // vertex leaves it with no unique vertex. A unique vertex created after the FrameField
        // lies beyond the solid it built.
        for( const bool unlinked : { true, false } )
        {
            auto model = box_model( 2, RigidTransform{} );
            FrameField frame_field{ model.brep };
            frame_field.set_frame( 0, tilted_frame() );
            const auto before = frames_of( frame_field );
            BRepBuilder builder{ model.brep };
            const ostrel::ComponentMeshVertex surface_vertex{
                model.brep.surface( model.surfaces[3] ).component_id(), 4
            };
            if( unlinked )
            {
                builder.unset_unique_vertex( surface_vertex );
            }
            else
            {
                // A unique vertex made after the frame field: its solid does not hold it.
                builder.set_unique_vertex( surface_vertex, builder.create_unique_vertex() );
            }
            // The public class is used here, and the message is caught so its exact text can be
            // checked.
            FrameFieldSmoother smoother{ frame_field };
            try
            {
                smoother.initialize_frame_field();
                FAIL() << "the Surface vertex was used";
            }
            catch( const LumivarException& error )
            {
                EXPECT_EQ( std::string{ error.what() }, UNLINKED_SURFACE_VERTEX );
            }
            // The throw happens in assemble, before project, so the tilted frame 0 must survive.
            EXPECT_EQ( frames_of( frame_field ), before );
        }
    }
} // namespace
