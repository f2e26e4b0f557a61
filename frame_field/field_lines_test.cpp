/*
 * Checks FieldLines on box and tetrahedron models built by fixtures. The tests cover the layout of
 * lines in the curve, straight lines under default frames, lines that follow the smoothed frames
 * of a rotated box, and no lines on solids without an interior seed. They also check that a second
 * call adds no line and that frames which cannot be followed throw. A helper recomputes the mean
 * edge length the same way FieldLines does, so the expected step sizes match.
 */
#include "frame_field/field_lines.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_field/frame_field.h"
#include "frame_field/frame_field_smoother.h"
#include "frame_field/frame_field_test_support.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::EdgedCurve3D;
    using ostrel::FieldLines;
    using ostrel::Frame3D;
    using ostrel::FrameField;
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::Vector3D;
    using ostrel::fixtures::RigidTransform;

    // The seed plus ten steps.
    constexpr index_t POINTS_PER_LINE = 11;

    // Builds nb_cells cells of size 0.5 along each axis, placed by the transform, which defaults
    // to RigidTransform{}.
    ostrel::fixtures::BoxModel box_model(
        index_t nb_cells, const RigidTransform& transform = RigidTransform{} )
    {
        ostrel::fixtures::BoxModelOptions options;
        options.nb_cells = { { nb_cells, nb_cells, nb_cells } };
        options.cell_size = 0.5;
        options.transform = transform;
        return ostrel::fixtures::create_box_model( options );
    }

    // Sum of the six edge lengths of every tetrahedron over six per tetrahedron.
    double mean_edge_length( const ostrel::TetrahedralSolid3D& solid )
    {
        double sum{ 0 };
        for( index_t t = 0; t < solid.nb_polyhedra(); t++ )
        {
            for( local_index_t k = 0; k < 4; k++ )
            {
                for( local_index_t l = k + 1; l < 4; l++ )
                {
                    sum += Vector3D{ solid.point( solid.polyhedron_vertex( { t, k } ) ),
                        solid.point( solid.polyhedron_vertex( { t, l } ) ) }
                               .length();
                }
            }
        }
        // Uses the same sum and divisor as the FieldLines constructor, so half of it matches the
        // traced step within the 1e-12 tolerance.
        return sum / ( 6. * solid.nb_polyhedra() );
    }

    void expect_empty( const EdgedCurve3D& curve )
    {
        EXPECT_EQ( curve.nb_vertices(), 0u );
        EXPECT_EQ( curve.nb_edges(), 0u );
    }

    // Lines are stored one after the other, 11 points joined by 10 edges.
    void expect_lines_of_eleven_points( const EdgedCurve3D& curve )
    {
        // Asserted first, because the per-edge checks below index vertices on the assumption of
        // whole lines.
        ASSERT_EQ( curve.nb_vertices() % POINTS_PER_LINE, 0u );
        const auto nb_lines = curve.nb_vertices() / POINTS_PER_LINE;
        ASSERT_EQ( curve.nb_edges(), 10 * nb_lines );
        for( index_t line = 0; line < nb_lines; line++ )
        {
            for( index_t i = 0; i < 10; i++ )
            {
                const auto& ends = curve.edge_vertices( 10 * line + i );
                EXPECT_EQ( ends[0], POINTS_PER_LINE * line + i );
                EXPECT_EQ( ends[1], POINTS_PER_LINE * line + i + 1 );
            }
        }
    }

    // With identity frames the axis and its sign are carried unchanged: every line is
    // straight along a coordinate axis, its points half a mean edge length apart, starting
    // on a solid vertex.
    TEST( FieldLines, IdentityFramesGiveStraightLines )
    {
        auto model = box_model( 14 );
        // No frame is set, so each vertex keeps the attribute's default Frame3D.
        const FrameField frame_field{ model.brep };
        FieldLines field_lines{ frame_field };
        const auto curve = field_lines.compute_lines();
        expect_lines_of_eleven_points( *curve );
        const auto nb_lines = curve->nb_vertices() / POINTS_PER_LINE;
        ASSERT_GT( nb_lines, 0u );
        const auto& solid = frame_field.solid();
        const auto step = 0.5 * mean_edge_length( solid );
        std::array< index_t, 3 > lines_per_axis{ { 0, 0, 0 } };
        for( index_t line = 0; line < nb_lines; line++ )
        {
            const auto first = POINTS_PER_LINE * line;
            const Vector3D along{ curve->point( first ), curve->point( first + 1 ) };
            // The component of the first move with the largest magnitude names the axis.
            local_index_t axis{ 0 };
            for( local_index_t a = 1; a < 3; a++ )
            {
                if( std::fabs( along.value( a ) ) > std::fabs( along.value( axis ) ) )
                {
                    axis = a;
                }
            }
            lines_per_axis[axis]++;
            Vector3D expected;
            // The other two components stay zero, so each move must be exactly one step along that
            // axis, with the sign of the first move.
            expected.set_value( axis, along.value( axis ) > 0 ? step : -step );
            for( index_t i = 0; i < 10; i++ )
            {
                const Vector3D move{ curve->point( first + i ), curve->point( first + i + 1 ) };
                EXPECT_LT( ( move - expected ).length(), 1e-12 ) << line << " " << i;
            }
            bool on_a_vertex{ false };
            for( index_t v = 0; v < solid.nb_vertices() && !on_a_vertex; v++ )
            {
                // An exact comparison works because the first point is created from a solid
                // vertex's position.
                on_a_vertex = solid.point( v ) == curve->point( first );
            }
            EXPECT_TRUE( on_a_vertex ) << line;
        }
        for( const auto count : lines_per_axis )
        {
            // Each of the three axes must yield at least one line.
            EXPECT_GT( count, 0u );
        }
    }

    // The marks of the first call keep every later seed away: the same field gives no new
    // line.
    TEST( FieldLines, SecondCallAddsNoLineNearTheFirst )
    {
        auto model = box_model( 14 );
        const FrameField frame_field{ model.brep };
        FieldLines field_lines{ frame_field };
        // Capture records log messages, so the test can see that each call logs its trace message
        // once.
        ostrel::Logger::Capture capture;
        const auto first = field_lines.compute_lines();
        EXPECT_GT( first->nb_vertices(), 0u );
        // Entries only decrease, so every seed of this call was also a seed of the first call
        // whose two lines both failed; with at least as many blocked vertices, they fail again.
        const auto second = field_lines.compute_lines();
        expect_empty( *second );
        const std::vector< std::string > expected( 2, "[FieldLines] Computing field lines" );
        EXPECT_EQ( capture.messages( ostrel::Logger::Level::trace ), expected );
    }

    TEST( FieldLines, FollowTheSmoothedFramesOfATurnedBox )
    {
        // A rigid turn of the box, so the expected line directions are the rotated coordinate
        // axes.
        const auto transform = RigidTransform::rotation_about_axis( Vector3D{ { 1, -1, 2 } }, 0.8 );
        auto model = box_model( 14, transform );
        FrameField frame_field{ model.brep };
        // The field is initialized before FieldLines reads it, since the frames must be final when
        // lines are computed.
        ostrel::FrameFieldSmoother{ frame_field }.initialize_frame_field();
        const auto curve = FieldLines{ frame_field }.compute_lines();
        expect_lines_of_eleven_points( *curve );
        ASSERT_GT( curve->nb_edges(), 0u );
        Frame3D box_frame;
        for( local_index_t a = 0; a < 3; a++ )
        {
            Vector3D axis;
            axis.set_value( a, 1. );
            box_frame.set_direction( a, transform.rotate( axis ) );
        }
        for( index_t e = 0; e < curve->nb_edges(); e++ )
        {
            const auto& ends = curve->edge_vertices( e );
            const Vector3D move{ curve->point( ends[0] ), curve->point( ends[1] ) };
            // Every edge must align with the rotated box frame, with a best_alignment score above
            // 1 - 1e-6.
            EXPECT_GT( ostrel::fixtures::best_alignment( box_frame, move ), 1. - 1e-6 ) << e;
        }
    }

    // Every vertex of a lone tetrahedron is on the boundary: no seed.
    TEST( FieldLines, SingleTetrahedronGivesNoLine )
    {
        auto model = ostrel::fixtures::create_tetrahedron_model( {} );
        const FrameField frame_field{ model.brep };
        expect_empty( *FieldLines{ frame_field }.compute_lines() );
    }

    // Vertices but no tetrahedron: no edge to measure steps by, and no line.
    TEST( FieldLines, SolidWithoutTetrahedraGivesNoLine )
    {
        // With 0 or 4 unique vertices and no Block, the merged solid has those vertices and no
        // tetrahedron, so compute_lines returns before tracing.
        for( const index_t nb_vertices : { 0u, 4u } )
        {
            ostrel::BRep brep;
            ostrel::BRepBuilder{ brep }.create_unique_vertices( nb_vertices );
            const FrameField frame_field{ brep };
            expect_empty( *FieldLines{ frame_field }.compute_lines() );
        }
    }

    // A frame direction of zero length cannot be matched; one that is not finite, on the
    // first axis followed, sends the step nowhere.
    TEST( FieldLines, FramesThatCannotBeFollowedThrow )
    {
        // Holds one frame to set on every vertex, the axis it changes and the expected exception
        // message.
        struct Case
        {
            local_index_t axis;
            Vector3D direction;
            std::string message;
        };
        // Axis 1 is set to zero length while the other axes keep their defaults; axis 0 gets a NaN
        // component, so the first step's position is not finite.
        const std::vector< Case > cases{
            { 1, Vector3D{}, "[Point::operator/] Cannot divide Point by something close to zero" },
            { 0, Vector3D{ { 0, std::nan( "" ), 0 } },
                "[NNSearch::closest_neighbor] No point at a finite distance" },
        };
        for( const auto& c : cases )
        {
            // A fresh model is built for each case, since constructing a FrameField splits corner
            // edges of the model it is given.
            auto model = box_model( 4 );
            FrameField frame_field{ model.brep };
            Frame3D frame;
            frame.set_direction( c.axis, c.direction );
            for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
            {
                frame_field.set_frame( v, frame );
            }
            // Built after the frames are set; FieldLines reads frames only when lines are
            // computed, through frame().
            FieldLines field_lines{ frame_field };
            try
            {
                field_lines.compute_lines();
                // Reached only if compute_lines returned normally.
                ADD_FAILURE() << "no error for " << c.message;
            }
            catch( const ostrel::LumivarException& error )
            {
                EXPECT_EQ( std::string{ error.what() }, c.message );
            }
        }
    }
} // namespace
