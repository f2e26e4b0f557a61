/*
 * Tests a frame-field parameterization of a boundary-representation model. Each test builds a box
 * model with fixture helpers and a FrameField over it. It may then turn, permute or edit the
 * frames before calling compute_parameterization with a cell size. It reads back what was written:
 * four 3D corners per tetrahedron and a flag per facet on Blocks, three 2D corners and a flag per
 * triangle on Surfaces, two 1D corners and a flag per edge on Lines. The results are reached
 * either through each mesh's attribute manager by the shared names or through the impl's maps
 * keyed by component id, so several tests also check that both views hold the same attributes.
 */
#include "frame_field/frame_field_parameterization.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/grid_candidates.h"
#include "frame_field/detail/line_cells.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/detail/triangle_cells.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization_test_support.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/model/brep_builder.h"

namespace
{
    using namespace ostrel;
    using detail::parameterization_corners_attribute_name;
    using detail::parameterization_singularities_attribute_name;
    using fixtures::RigidTransform;
    // A parameterization with the state it keeps between its calls in sight.
    using ParameterizationState = detail::FrameFieldParameterizationImpl;
    using BlockCorners = std::array< Point3D, 4 >;
    using SurfaceCorners = std::array< Point2D, 3 >;
    using LineCorners = std::array< Point1D, 2 >;

    // Absolute tolerance for every comparison of parameter values, lengths and chart errors below.
    // It leaves room for the rounding of a linear solve but is far smaller than a wrong whole
    // shift or a wrong scale.
    constexpr double CHART_TOLERANCE{ 1e-4 };

    // Finds the Block's per-tetrahedron corner attribute by its shared name. Callers dereference
    // the result without a check, so a computation must have created the attribute first.
    std::shared_ptr< ReadOnlyAttribute< BlockCorners > > block_corners( const Block3D& block )
    {
        return block.get_mesh().polyhedron_attribute_manager().find_attribute< BlockCorners >(
            parameterization_corners_attribute_name );
    }

    // Reads the flags from the facets of the Block mesh itself, not from the frame-field solid.
    // Unlike held_attributes, this helper does not first check that the mesh has facets enabled.
    std::shared_ptr< ReadOnlyAttribute< bool > > block_flags( const Block3D& block )
    {
        return block.get_mesh().facets().facet_attribute_manager().find_attribute< bool >(
            parameterization_singularities_attribute_name );
    }

    // Corners of every Block tetrahedron in the chart of its vertex 0's frame, and no flag
    // anywhere; Surface triangles and Line edges keep their lengths in parameter units.
    void expect_regular_parameterization(
        const BRep& brep, const FrameField& frame_field, double size )
    {
        // ASSERT_* inside this void helper returns only from the helper. The failure is still
        // recorded, and the calling test goes on to its next case.
        for( const auto& block : brep.blocks() )
        {
            const auto corners = block_corners( block );
            const auto flags = block_flags( block );
            const auto& mesh = block.get_mesh();
            // A flag marks a singular facet. The regular fixtures passed here must have none on
            // any Block facet.
            for( index_t g = 0; g < mesh.facets().nb_facets(); g++ )
            {
                ASSERT_FALSE( flags->value( g ) ) << "Block facet " << g;
            }
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                // The chart error of each tetrahedron must fall below the tolerance, and the first
                // that does not stops the check.
                ASSERT_LT(
                    fixtures::chart_error( brep, block, frame_field, corners->value( t ), t, size ),
                    CHART_TOLERANCE )
                    << "tetrahedron " << t;
            }
        }
        for( const auto& surface : brep.surfaces() )
        {
            const auto& mesh = surface.get_mesh();
            const auto& manager = mesh.polygon_attribute_manager();
            const auto corners =
                manager.find_attribute< SurfaceCorners >( parameterization_corners_attribute_name );
            const auto flags =
                manager.find_attribute< bool >( parameterization_singularities_attribute_name );
            for( index_t p = 0; p < mesh.nb_polygons(); p++ )
            {
                ASSERT_FALSE( flags->value( p ) ) << "Surface triangle " << p;
                // Checks the three edges of the triangle, corner k to corner l. Only lengths are
                // compared, so a chart that is turned, mirrored or shifted still passes.
                for( local_index_t k = 0; k < 3; k++ )
                {
                    // The modulo closes the loop: k = 2 gives l = 0, so the third edge runs from
                    // corner 2 back to corner 0.
                    const auto l = static_cast< local_index_t >( ( k + 1 ) % 3 );
                    const Vector3D in_space{ mesh.point( mesh.polygon_vertex( { p, k } ) ),
                        mesh.point( mesh.polygon_vertex( { p, l } ) ) };
                    const Vector2D in_parameters{ corners->value( p )[k], corners->value( p )[l] };
                    // The parameter length must equal the space length divided by size. For
                    // example, an edge of 0.5 at size 0.5 must span exactly one unit.
                    ASSERT_NEAR(
                        in_parameters.length(), in_space.length() / size, CHART_TOLERANCE );
                }
            }
        }
        for( const auto& line : brep.lines() )
        {
            const auto& mesh = line.mesh();
            const auto& manager = mesh.edge_attribute_manager();
            const auto corners =
                manager.find_attribute< LineCorners >( parameterization_corners_attribute_name );
            const auto flags =
                manager.find_attribute< bool >( parameterization_singularities_attribute_name );
            for( index_t e = 0; e < mesh.nb_edges(); e++ )
            {
                ASSERT_FALSE( flags->value( e ) ) << "Line edge " << e;
                const Vector3D in_space{ mesh.point( mesh.edge_vertex( { e, 0 } ) ),
                    mesh.point( mesh.edge_vertex( { e, 1 } ) ) };
                // A Line chart has one coordinate. The absolute difference of the two ends is
                // compared, so an edge whose chart runs backwards also passes.
                ASSERT_NEAR( std::fabs( corners->value( e )[1].value( 0 )
                                 - corners->value( e )[0].value( 0 ) ),
                    in_space.length() / size, CHART_TOLERANCE );
            }
        }
    }

    // One variation of the box test, run under its name as a trace.
    struct BoxCase
    {
        std::string name;
        RigidTransform transform;
        // Passed to the box fixture so the mesh numbering is shuffled; false keeps the fixture's
        // own order.
        bool shuffle;
        // Each frame replaced by a random signed permutation of itself (seed), or not (0).
        std::uint32_t permutation_seed;
    };

    // The box turned and its frames with it, the numbering shuffled, the frames permuted:
    // the parameterization follows the frames, and the positions up to whole shifts.
    TEST( FrameFieldParameterization, FollowsTheFramesOfABox )
    {
        // One rigid turn, about an axis that is none of the coordinate axes. It is used for both
        // the box geometry and its frames, so the frames stay aligned with the box faces in space.
        const auto turn = RigidTransform::rotation_about_axis( Vector3D{ { 1, 2, 3 } }, 0.7 );
        // The first four cases each vary one thing; the last combines the turn, the shuffle and a
        // permutation.
        const std::vector< BoxCase > cases{
            { "identity frames", RigidTransform{}, false, 0 },
            { "permuted frames", RigidTransform{}, false, 3 },
            { "turned box, turned frames", turn, false, 0 },
            { "shuffled numbering", RigidTransform{}, true, 0 },
            { "all of them", turn, true, 7 },
        };
        constexpr double size{ 0.5 };
        for( const auto& box_case : cases )
        {
            SCOPED_TRACE( box_case.name );
            // A box of 3 by 2 by 2 cells of edge size, moved by the case's transform and
            // optionally renumbered.
            auto model = fixtures::parameterization_box(
                { { 3, 2, 2 } }, size, box_case.transform, box_case.shuffle );
            FrameField frame_field{ model.brep };
            // The frames get the same transform as the geometry, so each frame still points along
            // the turned box edges.
            fixtures::rotate_frames( frame_field, box_case.transform );
            if( box_case.permutation_seed != 0 )
            {
                // A seed of 0 means no permutation, as the field's comment states.
                fixtures::permute_frames( frame_field, box_case.permutation_seed );
            }
            // The same size is used to compute and to check, so each cell edge of 0.5 must come
            // out as one parameter unit.
            FrameFieldParameterization parameterization{ frame_field };
            parameterization.compute_parameterization( size );
            expect_regular_parameterization( model.brep, frame_field, size );
        }
    }

    struct ModelCase
    {
        std::string name;
        // Fixture factory that builds the model from the options below.
        std::function< fixtures::BoxModel( const fixtures::BoxModelOptions& ) > create;
    };

    // A Surface between two Blocks, and a Surface inside a Block (bounded by Lines that lie
    // inside the Block too): both lie on whole levels and take them from either side.
    TEST( FrameFieldParameterization, FollowsTheFramesAcrossInnerSurfaces )
    {
        const std::vector< ModelCase > cases{
            { "two boxes", fixtures::create_two_box_model },
            { "embedded surface", fixtures::create_embedded_surface_model },
        };
        constexpr double size{ 0.5 };
        for( const auto& model_case : cases )
        {
            SCOPED_TRACE( model_case.name );
            fixtures::BoxModelOptions options;
            // A 2 by 3 by 3 grid of cells of edge 0.5, which with size 0.5 gives one unit per
            // cell.
            options.nb_cells = { { 2, 3, 3 } };
            options.cell_size = size;
            auto model = model_case.create( options );
            FrameField frame_field{ model.brep };
            // Each frame gets its own random signed permutation, so the vertices on the two sides
            // of an inner Surface name their axes differently. The fixed seed makes failures
            // reproduce.
            fixtures::permute_frames( frame_field, 13 );
            FrameFieldParameterization parameterization{ frame_field };
            parameterization.compute_parameterization( size );
            expect_regular_parameterization( model.brep, frame_field, size );
        }
    }

    // Smoothed frames of an axis-aligned box are its axes: the result is that of the
    // identity frames on the same box, up to whole shifts.
    TEST( FrameFieldParameterization, FollowsSmoothedFrames )
    {
        // Size 1 with the fixture's cells of size 1: one unit per cell.
        constexpr double size{ 1. };
        auto smoothed_model = fixtures::parameterization_box( { { 3, 3, 2 } }, size );
        FrameField smoothed{ smoothed_model.brep };
        // The smoother rewrites the frames of this field before the parameterization reads them.
        FrameFieldSmoother{ smoothed }.initialize_frame_field();
        // A temporary object. The attributes it writes stay on the meshes after it is destroyed,
        // which is why the helpers below still find them.
        FrameFieldParameterization{ smoothed }.compute_parameterization( size );
        expect_regular_parameterization( smoothed_model.brep, smoothed, size );

        // A second, separate box, so the two results do not share attributes. It is built by the
        // same fixture call, so tetrahedron t means the same cell in both boxes.
        auto identity_model = fixtures::parameterization_box( { { 3, 3, 2 } }, size );
        const FrameField identity{ identity_model.brep };
        // Frames left as the FrameField constructor made them: the identity frames that the
        // smoothed result is compared against.
        FrameFieldParameterization{ identity }.compute_parameterization( size );

        const auto smoothed_corners =
            block_corners( smoothed_model.brep.block( smoothed_model.blocks[0] ) );
        const auto identity_corners =
            block_corners( identity_model.brep.block( identity_model.blocks[0] ) );
        const auto nb_tetrahedra =
            smoothed_model.brep.block( smoothed_model.blocks[0] ).get_mesh().nb_polyhedra();
        // For each tetrahedron and each axis, the shift between the two results at corner 0 must
        // be a whole number; 2.00003, for example, rounds to 2 within the tolerance. The other
        // three corners must show that same shift, so the two charts differ only by a whole
        // translation, with no turn or scale.
        for( index_t t = 0; t < nb_tetrahedra; t++ )
        {
            for( local_index_t i = 0; i < 3; i++ )
            {
                const auto shift = smoothed_corners->value( t )[0].value( i )
                    - identity_corners->value( t )[0].value( i );
                EXPECT_NEAR( shift, std::round( shift ), CHART_TOLERANCE );
                for( local_index_t k = 1; k < 4; k++ )
                {
                    EXPECT_NEAR( smoothed_corners->value( t )[k].value( i )
                            - identity_corners->value( t )[k].value( i ),
                        shift, CHART_TOLERANCE )
                        << "tetrahedron " << t;
                }
            }
        }
    }

    // One cell of the box is two parameter units: the corners scale with 1 / size.
    TEST( FrameFieldParameterization, CountsInUnitsOfSize )
    {
        // Cells of length 1 computed at size 0.5: each cell edge must span 2 parameter units.
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 0.5 );
        // The check divides the space lengths by 0.5, so a cell edge of 1 must measure 2 in the
        // chart.
        expect_regular_parameterization( model.brep, frame_field, 0.5 );
    }

    TEST( FrameFieldParameterization, ConstructionEnablesTheSolidEdgesAndFacets )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        // The frame field has not enabled edges or facets on its solid before the parameterization
        // exists.
        ASSERT_FALSE( frame_field.solid().are_edges_enabled() );
        ASSERT_FALSE( frame_field.solid().are_facets_enabled() );
        // Only construction happens here, with no computation. The constructor alone turns on
        // edges and facets of the shared solid, even though the frame field is held as const.
        const ParameterizationState parameterization{ frame_field };
        EXPECT_TRUE( frame_field.solid().are_edges_enabled() );
        EXPECT_TRUE( frame_field.solid().are_facets_enabled() );
        // The per-component maps fill only during a computation, so they are all empty after
        // construction.
        EXPECT_TRUE( parameterization.block_attributes.empty() );
        EXPECT_TRUE( parameterization.surface_attributes.empty() );
        EXPECT_TRUE( parameterization.line_attributes.empty() );
        // The public name constant holds this exact text.
        EXPECT_STREQ( FrameFieldParameterization::mesh_element_attribute_name,
            "mesh_element_attribute_name" );
    }

    TEST( FrameFieldParameterization, HoldsTheAttributesOfEveryComponent )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        ParameterizationState parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        // Exactly one map entry per component of each kind in the model.
        ASSERT_EQ( parameterization.block_attributes.size(), model.blocks.size() );
        ASSERT_EQ( parameterization.surface_attributes.size(), model.surfaces.size() );
        ASSERT_EQ( parameterization.line_attributes.size(), model.lines.size() );
        for( const auto& block : model.brep.blocks() )
        {
            // shared_ptr equality compares the pointed-to objects. The entry held by the object
            // and the attribute found on the mesh by name must be the same attribute, not equal
            // copies.
            EXPECT_EQ( parameterization.block_attributes.at( block.id() ).corners,
                block_corners( block ) );
            EXPECT_EQ( parameterization.block_attributes.at( block.id() ).singularities,
                block_flags( block ) );
        }
        for( const auto& surface : model.brep.surfaces() )
        {
            EXPECT_EQ( parameterization.surface_attributes.at( surface.id() ).corners,
                surface.get_mesh().polygon_attribute_manager().find_attribute< SurfaceCorners >(
                    parameterization_corners_attribute_name ) );
        }
        for( const auto& line : model.brep.lines() )
        {
            EXPECT_EQ( parameterization.line_attributes.at( line.id() ).singularities,
                line.mesh().edge_attribute_manager().find_attribute< bool >(
                    parameterization_singularities_attribute_name ) );
        }
    }

    TEST( FrameFieldParameterization, RejectsASizeThatIsNotPositiveAndFinite )
    {
        // The smallest subnormal size has no finite inverse: as good as zero.
        const std::vector< double > sizes{ 0., -0., -1.,
            std::numeric_limits< double >::denorm_min(), std::numeric_limits< double >::infinity(),
            -std::numeric_limits< double >::infinity(),
            std::numeric_limits< double >::quiet_NaN() };
        // A regular box, so a size that passed the check would lead to a normal computation
        // instead of an exception.
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        // One object serves every size, so each rejection must leave it able to reject again.
        ParameterizationState parameterization{ frame_field };
        // The sizes are zero of both signs, a negative number, the smallest subnormal, both
        // infinities and NaN; each must be refused.
        for( const auto size : sizes )
        {
            SCOPED_TRACE( size );
            try
            {
                // Any other exception type would escape the catch below and fail the whole test
                // rather than this one case.
                parameterization.compute_parameterization( size );
                ADD_FAILURE() << "no exception";
            }
            catch( const LumivarException& exception )
            {
                EXPECT_STREQ( exception.what(),
                    "[FrameFieldParameterization::compute_parameterization] The size must be a "
                    "positive finite number" );
            }
        }
        // Refused before anything was created: the object has no Block entry and the Block mesh
        // has no corner attribute.
        EXPECT_TRUE( parameterization.block_attributes.empty() );
        const auto& block_mesh = model.brep.blocks().begin()->get_mesh();
        EXPECT_FALSE( block_mesh.polyhedron_attribute_manager().attribute_exists(
            parameterization_corners_attribute_name ) );
    }

    // Coordinates that are not numbers reach the system's coefficients: the solve says so,
    // rather than that they are too large.
    TEST( FrameFieldParameterization, SaysWhenCoordinatesAreNotFinite )
    {
        // Each offset moves every point's x coordinate to a value that is not finite.
        for( const auto offset : { std::numeric_limits< double >::quiet_NaN(),
                 std::numeric_limits< double >::infinity() } )
        {
            SCOPED_TRACE( offset );
            fixtures::BoxModelOptions options;
            options.nb_cells = { 2, 2, 2 };
            // A translation by NaN or infinity makes every x coordinate of the box NaN or
            // infinite.
            options.transform.translation = Vector3D{ { offset, 0., 0. } };
            auto model = fixtures::create_box_model( options );
            const FrameField frame_field{ model.brep };
            FrameFieldParameterization parameterization{ frame_field };
            try
            {
                // Size 1 passes the argument check, so assembly runs with these coordinates. The
                // error must come from the solve step, naming the coefficients that are not
                // finite.
                parameterization.compute_parameterization( 1. );
                ADD_FAILURE() << "no exception";
            }
            catch( const LumivarException& exception )
            {
                EXPECT_STREQ( exception.what(),
                    "[FrameFieldParameterization::solve] Solving failed: the system has "
                    "coefficients that are not finite" );
            }
        }
    }

    // One way to break the model's vertex links, with the exact message expected for it.
    struct UnlinkedCase
    {
        std::string name;
        // Breaks the model once its frame field is built.
        std::function< void( fixtures::BoxModel& ) > unlink;
        std::string message;
    };

    // A component vertex without a vertex of the frame field is refused before anything is
    // written.
    TEST( FrameFieldParameterization, RefusesComponentVerticesOutsideTheFrameField )
    {
        // Block vertex faults are reported by compute_parameterization; Surface and Corner faults
        // are reported by fix_aligned_components.
        const std::vector< UnlinkedCase > cases{
            { "unlinked Block vertex",
                []( fixtures::BoxModel& model ) {
                    // Vertex 4 of the first Block loses its unique-vertex link.
                    BRepBuilder{ model.brep }.unset_unique_vertex(
                        { model.brep.block( model.blocks[0] ).component_id(), 4 } );
                },
                "[FrameFieldParameterization::compute_parameterization] Every Block vertex "
                "must be linked to a vertex of the frame field" },
            { "Block vertex beyond the solid",
                []( fixtures::BoxModel& model ) {
                    // The unique vertex is created after the frame field was built, so the
                    // frame-field solid has no vertex for it. This must give the same message as
                    // an unset link.
                    BRepBuilder builder{ model.brep };
                    builder.set_unique_vertex(
                        { model.brep.block( model.blocks[0] ).component_id(), 4 },
                        builder.create_unique_vertex() );
                },
                "[FrameFieldParameterization::compute_parameterization] Every Block vertex "
                "must be linked to a vertex of the frame field" },
            { "unlinked Surface vertex",
                []( fixtures::BoxModel& model ) {
                    // Vertex 2 of Surface 3 loses its link.
                    BRepBuilder{ model.brep }.unset_unique_vertex(
                        { model.brep.surface( model.surfaces[3] ).component_id(), 2 } );
                },
                "[FrameFieldParameterization::fix_aligned_components] Every Surface vertex "
                "must be linked to a vertex of the frame field" },
            { "Corner without vertex",
                []( fixtures::BoxModel& model ) { BRepBuilder{ model.brep }.add_corner(); },
                "[FrameFieldParameterization::fix_aligned_components] Every Corner vertex "
                "must be linked to a vertex of the frame field" },
            { "unlinked Corner vertex",
                []( fixtures::BoxModel& model ) {
                    // The only vertex of Corner 5 loses its link.
                    BRepBuilder{ model.brep }.unset_unique_vertex(
                        { model.brep.corner( model.corners[5] ).component_id(), 0 } );
                },
                "[FrameFieldParameterization::fix_aligned_components] Every Corner vertex "
                "must be linked to a vertex of the frame field" },
        };
        for( const auto& unlinked : cases )
        {
            SCOPED_TRACE( unlinked.name );
            auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
            // The frame field is built from the intact model, so its solid keeps every vertex;
            // only the model's links are broken afterwards.
            const FrameField frame_field{ model.brep };
            unlinked.unlink( model );
            // Constructed after the break, on the already broken model.
            ParameterizationState parameterization{ frame_field };
            try
            {
                parameterization.compute_parameterization( 1. );
                ADD_FAILURE() << "no exception";
            }
            catch( const LumivarException& exception )
            {
                // Compares the text of the C string from what() with the expected std::string.
                EXPECT_EQ( exception.what(), unlinked.message );
            }
            // Even the faults found in fix_aligned_components leave no Block entry and no Block
            // corner attribute. Every link check therefore runs before any attribute is written.
            EXPECT_TRUE( parameterization.block_attributes.empty() );
            for( const auto& block : model.brep.blocks() )
            {
                EXPECT_FALSE( block.get_mesh().polyhedron_attribute_manager().attribute_exists(
                    parameterization_corners_attribute_name ) );
            }
        }
    }
    // A box that is not a whole number of units long: the values are stretched, yet every
    // face lies on a whole level of the axis across it, whichever way that axis points.
    TEST( FrameFieldParameterization, KeepsFacesOnWholeLevelsOfAStretchedBox )
    {
        // 3 by 4 by 5 cells of 0.45 computed at size 1 give sides of 1.35, 1.8 and 2.25 units,
        // none of them whole.
        auto model = fixtures::parameterization_box( { { 3, 4, 5 } }, 0.45 );
        const FrameField frame_field{ model.brep };
        ParameterizationState parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        // Only the flags are checked: lengths cannot match space lengths once the values are
        // stretched onto whole levels.
        for( const auto& surface : model.brep.surfaces() )
        {
            const auto& flags =
                *parameterization.surface_attributes.at( surface.id() ).singularities;
            for( index_t p = 0; p < surface.get_mesh().nb_polygons(); p++ )
            {
                ASSERT_FALSE( flags.value( p ) ) << "Surface triangle " << p;
            }
        }
        for( const auto& line : model.brep.lines() )
        {
            const auto& flags = *parameterization.line_attributes.at( line.id() ).singularities;
            for( index_t e = 0; e < line.mesh().nb_edges(); e++ )
            {
                ASSERT_FALSE( flags.value( e ) ) << "Line edge " << e;
            }
        }
    }

    // A facet of the solid none of whose vertices is on the box's boundary.
    std::array< index_t, 3 > inner_facet( const FrameField& frame_field, double box_length )
    {
        // Enables facets on the solid, through const access, before walking them. The same
        // box_length bounds all three axes, so this helper fits a cube only.
        const auto& solid = frame_field.solid();
        solid.enable_facets();
        for( index_t f = 0; f < solid.facets().nb_facets(); f++ )
        {
            const auto vertices = solid.facets().facet_vertices( f );
            bool inner{ true };
            for( const auto v : vertices )
            {
                for( local_index_t i = 0; i < 3; i++ )
                {
                    const auto x = solid.point( v ).value( i );
                    // A vertex counts as inner when each coordinate lies more than 0.5 inside both
                    // ends. Once inner is false, it stays false for the rest of the facet.
                    inner = inner && x > 0.5 && x < box_length - 0.5;
                }
            }
            if( inner )
            {
                return { { vertices[0], vertices[1], vertices[2] } };
            }
        }
        // Returns a triple of NO_ID when no facet qualifies; the caller asserts on the first
        // entry.
        return { { NO_ID, NO_ID, NO_ID } };
    }

    // Directions 0 and 1 are turned by the angle in the xy plane; direction 2 is left as Frame3D's
    // default has it.
    Frame3D turned_about_z( double degrees )
    {
        // Degrees converted to radians for cos and sin.
        const auto angle = degrees * 3.14159265358979323846 / 180.;
        Frame3D frame;
        frame.set_direction( 0, Vector3D{ { std::cos( angle ), std::sin( angle ), 0 } } );
        frame.set_direction( 1, Vector3D{ { -std::sin( angle ), std::cos( angle ), 0 } } );
        return frame;
    }

    // Frames turned by 0, 30 and 60 degrees around one inner facet: the field turns a
    // quarter around it.
    void turn_frames_around_a_facet( FrameField& frame_field, double box_length )
    {
        // Vertex 0 keeps its frame, the axes in these boxes. Around the facet the frames go 0, 30,
        // 60 degrees and back to 0, which a frame's quarter-turn symmetry reads as 90. That makes
        // three steps of 30 degrees, adding up to the quarter turn.
        const auto facet = inner_facet( frame_field, box_length );
        // On failure the ASSERT returns from this helper only, and the test then runs with the
        // frames unturned.
        ASSERT_NE( facet[0], NO_ID );
        frame_field.set_frame( facet[1], turned_about_z( 30 ) );
        frame_field.set_frame( facet[2], turned_about_z( 60 ) );
    }

    // True when any facet of the tetrahedron is flagged. The value() call expects each facet,
    // looked up by its vertices, to exist in the mesh.
    bool has_flagged_facet(
        const SolidMesh3D& mesh, const ReadOnlyAttribute< bool >& flags, index_t tetrahedron )
    {
        for( const auto& vertices : mesh.polyhedron_facets_vertices( tetrahedron ) )
        {
            if( flags.value( mesh.facets().facet_from_vertices( vertices ).value() ) )
            {
                return true;
            }
        }
        return false;
    }

    // Tetrahedra with a singular facet are not written: in a new attribute they keep four
    // zero points; the others hold their chart.
    TEST( FrameFieldParameterization, LeavesTetrahedraWithASingularFacetUnwritten )
    {
        // A 4 by 4 by 4 box of unit cells, so box_length is 4 and inner facets lie between 0.5 and
        // 3.5 on every axis.
        auto model = fixtures::parameterization_box( { { 4, 4, 4 } }, 1. );
        FrameField frame_field{ model.brep };
        turn_frames_around_a_facet( frame_field, 4. );
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        const auto flags = block_flags( block );
        const auto corners = block_corners( block );
        index_t nb_flagged{ 0 };
        for( index_t g = 0; g < mesh.facets().nb_facets(); g++ )
        {
            // Counts the flagged facets; at least one must come from the turned frames.
            nb_flagged += flags->value( g ) ? 1 : 0;
        }
        EXPECT_GT( nb_flagged, 0u );
        index_t nb_unwritten{ 0 };
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            if( has_flagged_facet( mesh, *flags, t ) )
            {
                nb_unwritten++;
                // BlockCorners{} is four zero points, the value a newly created attribute holds
                // for a tetrahedron nothing wrote.
                EXPECT_EQ( corners->value( t ), BlockCorners{} ) << "tetrahedron " << t;
            }
        }
        EXPECT_GT( nb_unwritten, 0u );
        // Some tetrahedra are left unwritten but not all, so the effect of the turned frames stays
        // near the facet.
        EXPECT_LT( nb_unwritten, mesh.nb_polyhedra() );
    }

    // A second parameterization object finds the attributes of the first on the meshes and
    // writes into them; tetrahedra it leaves out keep the first one's corners. Destroying
    // both leaves the attributes and their values on the meshes.
    TEST( FrameFieldParameterization, ReusesTheAttributesOfAnEarlierObject )
    {
        // Regular frames on the first run, so every tetrahedron gets a chart.
        auto model = fixtures::parameterization_box( { { 4, 4, 4 } }, 1. );
        FrameField frame_field{ model.brep };
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        // The values are copied out, because the second run writes into the same attribute.
        std::vector< BlockCorners > first_corners;
        {
            // This object is destroyed at the end of the block, before the second one exists.
            FrameFieldParameterization first{ frame_field };
            first.compute_parameterization( 1. );
            const auto corners = block_corners( block );
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                first_corners.push_back( corners->value( t ) );
            }
        }
        // The first object is gone; its attributes stay.
        ASSERT_TRUE( mesh.polyhedron_attribute_manager().attribute_exists(
            parameterization_corners_attribute_name ) );
        // The frames are turned only after the first run, so the second run leaves some tetrahedra
        // unwritten.
        turn_frames_around_a_facet( frame_field, 4. );
        // Shared ownership keeps the attribute reachable after the second object is gone.
        std::shared_ptr< VariableAttribute< BlockCorners > > held;
        {
            ParameterizationState second{ frame_field };
            second.compute_parameterization( 1. );
            held = second.block_attributes.at( block.id() ).corners;
            // The cast serves only to compare with the read-only pointer found on the mesh; both
            // must be the same attribute.
            EXPECT_EQ( std::static_pointer_cast< ReadOnlyAttribute< BlockCorners > >( held ),
                block_corners( block ) );
        }
        const auto flags = block_flags( block );
        const auto corners = block_corners( block );
        index_t nb_kept{ 0 };
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            if( has_flagged_facet( mesh, *flags, t ) )
            {
                nb_kept++;
                // The tetrahedra left out still hold the first run's corners, not zeros. The
                // second object therefore found and reused the existing attribute instead of
                // creating a fresh one.
                EXPECT_EQ( corners->value( t ), first_corners[t] ) << "tetrahedron " << t;
                EXPECT_NE( corners->value( t ), BlockCorners{} ) << "tetrahedron " << t;
            }
        }
        EXPECT_GT( nb_kept, 0u );
    }
    // Whether the meshes hold the corner attribute and the flag attribute.
    struct HeldAttributes
    {
        bool corners;
        bool flags;
    };

    // Whether every Block, Surface and Line mesh holds each attribute; throws when the
    // meshes disagree.
    HeldAttributes held_attributes( const BRep& brep )
    {
        // One entry per Block, Surface and Line mesh, compared below against the first entry.
        std::vector< HeldAttributes > held;
        for( const auto& block : brep.blocks() )
        {
            const auto& mesh = block.get_mesh();
            // A Block mesh's facets are read only when they are enabled; the && skips the facets()
            // call otherwise.
            held.push_back( { mesh.polyhedron_attribute_manager().attribute_exists(
                                  parameterization_corners_attribute_name ),
                mesh.are_facets_enabled()
                    && mesh.facets().facet_attribute_manager().attribute_exists(
                        parameterization_singularities_attribute_name ) } );
        }
        for( const auto& surface : brep.surfaces() )
        {
            const auto& manager = surface.get_mesh().polygon_attribute_manager();
            held.push_back( { manager.attribute_exists( parameterization_corners_attribute_name ),
                manager.attribute_exists( parameterization_singularities_attribute_name ) } );
        }
        for( const auto& line : brep.lines() )
        {
            const auto& manager = line.mesh().edge_attribute_manager();
            held.push_back( { manager.attribute_exists( parameterization_corners_attribute_name ),
                manager.attribute_exists( parameterization_singularities_attribute_name ) } );
        }
        for( const auto& other : held )
        {
            // All meshes must agree on both attributes; a mix is an error, not a result.
            if( other.corners != held.front().corners || other.flags != held.front().flags )
            {
                throw std::logic_error{ "component meshes disagree" };
            }
        }
        return held.front();
    }

    // One kind of deletion, with the attributes the meshes must still hold after it.
    struct DeleteCase
    {
        std::string name;
        std::function< void( ParameterizationState& ) > remove;
        // Which of the two attributes stay on the meshes after the deletion.
        HeldAttributes left;
    };

    // Deleting takes the attributes off every component mesh, and only those asked for; the
    // object keeps its own references, with their values, and a later computation writes
    // into them without putting them back on the meshes.
    TEST( FrameFieldParameterization, DeletesTheAttributesFromTheMeshesOnly )
    {
        // Deleting both attributes, only the corners, or only the flags.
        const std::vector< DeleteCase > cases{
            { "both", []( ParameterizationState& p ) { p.delete_attributes(); }, { false, false } },
            { "corners", []( ParameterizationState& p ) { p.delete_parameterization_attribute(); },
                { false, true } },
            { "flags", []( ParameterizationState& p ) { p.delete_singularity_attribute(); },
                { true, false } },
        };
        for( const auto& delete_case : cases )
        {
            SCOPED_TRACE( delete_case.name );
            auto model = fixtures::parameterization_box( { { 2, 3, 2 } }, 1. );
            const FrameField frame_field{ model.brep };
            ParameterizationState parameterization{ frame_field };
            parameterization.compute_parameterization( 1. );
            ASSERT_TRUE( held_attributes( model.brep ).corners );
            ASSERT_TRUE( held_attributes( model.brep ).flags );
            const auto& block = model.brep.block( model.blocks[0] );
            // Corners of tetrahedron 5 before the deletion, used to show that the object's copy
            // keeps its values.
            const auto before = block_corners( block )->value( 5 );

            delete_case.remove( parameterization );
            auto held = held_attributes( model.brep );
            EXPECT_EQ( held.corners, delete_case.left.corners );
            EXPECT_EQ( held.flags, delete_case.left.flags );
            // Map sizes do not change: a deletion removes the attributes from the meshes only, not
            // from the object.
            EXPECT_EQ( parameterization.block_attributes.size(), 1u );
            EXPECT_EQ( parameterization.surface_attributes.size(), model.surfaces.size() );
            EXPECT_EQ( parameterization.line_attributes.size(), model.lines.size() );
            const auto& entry = parameterization.block_attributes.at( block.id() );
            EXPECT_EQ( entry.corners->value( 5 ), before );

            // Twice in a row asks again for names that are gone.
            delete_case.remove( parameterization );
            // Recomputing at 0.5 on a box of unit cells gives 2 units per cell. The values go into
            // the held attributes, and the meshes still lack the deleted names.
            parameterization.compute_parameterization( 0.5 );
            held = held_attributes( model.brep );
            EXPECT_EQ( held.corners, delete_case.left.corners );
            EXPECT_EQ( held.flags, delete_case.left.flags );
            // The held attribute has the new result: two units per cell.
            EXPECT_LT( fixtures::chart_error(
                           model.brep, block, frame_field, entry.corners->value( 5 ), 5, 0.5 ),
                CHART_TOLERANCE );
            // Doubled units make the new corners differ from those computed at size 1.
            EXPECT_NE( entry.corners->value( 5 ), before );
        }
    }

    TEST( FrameFieldParameterization, DeletesBeforeAnyComputation )
    {
        // Nothing has been computed, so neither attribute exists on any mesh yet.
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        // Deleting names that were never created, twice in a row, must not throw.
        parameterization.delete_attributes();
        parameterization.delete_attributes();
        EXPECT_FALSE( held_attributes( model.brep ).corners );
        EXPECT_FALSE( held_attributes( model.brep ).flags );
    }

    // The attributes the object keeps after a delete no longer follow their meshes: a
    // computation after the meshes have grown covers their new elements too. The new
    // elements copy old ones (same vertices), so they get the same results.
    TEST( FrameFieldParameterization, ComputesOnMeshesGrownAfterADelete )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        ParameterizationState parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        // After the delete, the object's attributes are detached from the meshes and do not grow
        // with them.
        parameterization.delete_attributes();
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& block_mesh = block.get_mesh();
        const auto& surface = model.brep.surface( model.surfaces[0] );
        const auto& surface_mesh = surface.get_mesh();
        const auto& line = model.brep.line( model.lines[0] );
        const auto& line_mesh = line.mesh();
        // The last tetrahedron, triangle and edge serve as templates for 40 copies each.
        const auto old_tetrahedron = block_mesh.nb_polyhedra() - 1;
        const auto old_triangle = surface_mesh.nb_polygons() - 1;
        const auto old_edge = line_mesh.nb_edges() - 1;
        {
            // The builder and its mesh builders live only in this block, so they are released
            // before the computation runs.
            BRepBuilder builder{ model.brep };
            const auto block_builder = builder.block_mesh_builder( block.id() );
            // A reference dynamic_cast throws std::bad_cast if the Block mesh is not tetrahedral.
            auto& tetrahedra = dynamic_cast< TetrahedralSolidBuilder3D& >( *block_builder );
            for( index_t copy = 0; copy < 40; copy++ )
            {
                // A new tetrahedron over the same four vertices as the template, so its chart must
                // equal the template's.
                tetrahedra.create_tetrahedron(
                    { { block_mesh.polyhedron_vertex( { old_tetrahedron, 0 } ),
                        block_mesh.polyhedron_vertex( { old_tetrahedron, 1 } ),
                        block_mesh.polyhedron_vertex( { old_tetrahedron, 2 } ),
                        block_mesh.polyhedron_vertex( { old_tetrahedron, 3 } ) } } );
                builder.surface_mesh_builder( surface.id() )
                    ->create_polygon( { surface_mesh.polygon_vertex( { old_triangle, 0 } ),
                        surface_mesh.polygon_vertex( { old_triangle, 1 } ),
                        surface_mesh.polygon_vertex( { old_triangle, 2 } ) } );
                builder.line_mesh_builder( line.id() )
                    ->create_edge( line_mesh.edge_vertex( { old_edge, 0 } ),
                        line_mesh.edge_vertex( { old_edge, 1 } ) );
            }
        }
        // The computation must size the detached attributes to the grown meshes before writing
        // into them.
        parameterization.compute_parameterization( 1. );
        // Computing did not put the deleted corner attribute back on the meshes.
        EXPECT_FALSE( held_attributes( model.brep ).corners );
        const auto& block_entry = parameterization.block_attributes.at( block.id() );
        const auto& surface_entry = parameterization.surface_attributes.at( surface.id() );
        const auto& line_entry = parameterization.line_attributes.at( line.id() );
        // Each count must equal the current mesh size: the old count plus 40 for the tetrahedra,
        // triangles and edges.
        ASSERT_EQ( block_entry.corners->nb_elements(), block_mesh.nb_polyhedra() );
        ASSERT_EQ( block_entry.singularities->nb_elements(), block_mesh.facets().nb_facets() );
        ASSERT_EQ( surface_entry.corners->nb_elements(), surface_mesh.nb_polygons() );
        ASSERT_EQ( surface_entry.singularities->nb_elements(), surface_mesh.nb_polygons() );
        ASSERT_EQ( line_entry.corners->nb_elements(), line_mesh.nb_edges() );
        ASSERT_EQ( line_entry.singularities->nb_elements(), line_mesh.nb_edges() );
        // The copies sit at template index plus 1 to 40. Each must hold the same corners as its
        // template, and no copied triangle or edge may be flagged.
        for( index_t copy = 1; copy <= 40; copy++ )
        {
            EXPECT_EQ( block_entry.corners->value( old_tetrahedron + copy ),
                block_entry.corners->value( old_tetrahedron ) );
            EXPECT_FALSE( surface_entry.singularities->value( old_triangle + copy ) );
            EXPECT_EQ( surface_entry.corners->value( old_triangle + copy ),
                surface_entry.corners->value( old_triangle ) );
            EXPECT_FALSE( line_entry.singularities->value( old_edge + copy ) );
            EXPECT_EQ( line_entry.corners->value( old_edge + copy ),
                line_entry.corners->value( old_edge ) );
        }
    }

    // A Surface that bounds no Block has no tetrahedron to take levels from, and a Line
    // that bounds only that Surface has no triangle: both stay singular.
    TEST( FrameFieldParameterization, LeavesComponentsWithoutNeighboursSingular )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        // Surface 4 of the box supplies the three vertices of its first triangle.
        const auto& face = model.brep.surface( model.surfaces[4] );
        const auto& face_mesh = face.get_mesh();
        std::array< index_t, 3 > unique_vertices;
        for( local_index_t k = 0; k < 3; k++ )
        {
            // Unique vertex ids also index the frame-field solid's vertices, as the point lookup
            // below uses them.
            unique_vertices[k] = model.brep.unique_vertex(
                { face.component_id(), face_mesh.polygon_vertex( { 0, k } ) } );
        }
        BRepBuilder builder{ model.brep };
        // A new Surface bounding no Block, and a new Line that will bound only that Surface.
        const auto surface_id = builder.add_surface();
        const auto line_id = builder.add_line();
        {
            auto surface_builder = builder.surface_mesh_builder( surface_id );
            auto line_builder = builder.line_mesh_builder( line_id );
            // Three points for the Surface, and the first two of them for the Line.
            for( local_index_t k = 0; k < 3; k++ )
            {
                const auto& point = frame_field.solid().point( unique_vertices[k] );
                surface_builder->create_point( point );
                if( k < 2 )
                {
                    line_builder->create_point( point );
                }
            }
            surface_builder->create_polygon( { 0, 1, 2 } );
            line_builder->create_edge( 0, 1 );
        }
        for( local_index_t k = 0; k < 3; k++ )
        {
            // The new components link to the same unique vertices, so they pass the link checks
            // and reach the computation.
            builder.set_unique_vertex(
                { model.brep.surface( surface_id ).component_id(), k }, unique_vertices[k] );
            if( k < 2 )
            {
                builder.set_unique_vertex(
                    { model.brep.line( line_id ).component_id(), k }, unique_vertices[k] );
            }
        }
        // Without this relation the Line would bound nothing at all.
        builder.add_boundary_relation( line_id, surface_id );

        ParameterizationState parameterization{ frame_field };
        // The computation must succeed while leaving the new components singular.
        parameterization.compute_parameterization( 1. );
        EXPECT_TRUE(
            parameterization.surface_attributes.at( surface_id ).singularities->value( 0 ) );
        // The new Surface's triangle keeps zero corners, so nothing was written to it.
        EXPECT_EQ( parameterization.surface_attributes.at( surface_id ).corners->value( 0 ),
            SurfaceCorners{} );
        EXPECT_TRUE( parameterization.line_attributes.at( line_id ).singularities->value( 0 ) );
        // The face's own triangle, on the Block, is regular.
        EXPECT_FALSE(
            parameterization.surface_attributes.at( face.id() ).singularities->value( 0 ) );
    }

    // An attribute of one of the names but of another type, held elsewhere, stops the
    // computation at that component: the components before it have their pair, it has none.
    TEST( FrameFieldParameterization, StopsAtAnAttributeOfAnotherType )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        const auto& surface = model.brep.surface( model.surfaces[2] );
        // A double attribute under the corners name on Surface 2's triangles. The computation asks
        // for a corner-typed attribute of that name, and the attribute manager throws.
        const auto other = surface.get_mesh()
                               .polygon_attribute_manager()
                               .find_or_create_attribute< VariableAttribute, double >(
                                   parameterization_corners_attribute_name, 0. );
        ParameterizationState parameterization{ frame_field };
        try
        {
            parameterization.compute_parameterization( 1. );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& exception )
        {
            EXPECT_STREQ( exception.what(),
                "[AttributeManager::find_or_create_attribute] Do not instantiate an attribute if "
                "an instantiated attribute of the same name with different storage already "
                "exists." );
        }
        // Blocks are handled first and then Surfaces one after another. The two Surfaces handled
        // before Surface 2 keep their entries, Surface 2 has none, and no Line was reached.
        EXPECT_EQ( parameterization.block_attributes.size(), 1u );
        EXPECT_EQ( parameterization.surface_attributes.size(), 2u );
        EXPECT_FALSE( parameterization.surface_attributes.contains( surface.id() ) );
        EXPECT_TRUE( parameterization.line_attributes.empty() );
    }
    // Whether the point is a grid point of the box: whole coordinates in cells of one unit.
    bool is_grid_point( const Point3D& point )
    {
        // A coordinate off its nearest whole number by more than the tolerance rules the point
        // out.
        for( local_index_t i = 0; i < 3; i++ )
        {
            if( std::fabs( point.value( i ) - std::round( point.value( i ) ) ) > CHART_TOLERANCE )
            {
                return false;
            }
        }
        return true;
    }

    // The face z = 0 of a box whose frames point axis 2 down (axis 1 turned with it, so
    // that they stay right-handed) where x < 1.5, and up elsewhere: its triangles get charts
    // of both orientations. The cell searches of the extraction unfold the mirrored ones:
    // every square they build on the face, and every segment on the Lines, is a unit cell
    // of the grid in space, and together they cover the face and the Lines.
    TEST( FrameFieldParameterization, GridCellsAcrossMirroredSurfaceCharts )
    {
        constexpr double size{ 1. };
        auto model = fixtures::parameterization_box( { { 4, 3, 2 } }, size );
        FrameField frame_field{ model.brep };
        // Keeps the axis order and negates axes 1 and 2: axis 2 points down, and the determinant
        // (1)(−1)(−1) = 1 keeps the frame right-handed.
        const auto down =
            fixtures::signed_permutation( Frame3D{}, { { 0, 1, 2 } }, { { 1., -1., -1. } } );
        for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
        {
            // With unit cells, x < 1.5 selects the vertices at x = 0 and x = 1.
            if( frame_field.solid().point( v ).value( 0 ) < 1.5 )
            {
                frame_field.set_frame( v, down );
            }
        }
        ParameterizationState parameterization{ frame_field };
        parameterization.compute_parameterization( size );
        // Mirrored charts still meet the regular checks: right lengths and no flags.
        expect_regular_parameterization( model.brep, frame_field, size );

        const auto& face = model.brep.surface( model.surfaces[4] );
        // The cell search needs a TriangulatedSurface3D; the reference cast throws if the face
        // mesh is another kind.
        const auto& mesh = dynamic_cast< const TriangulatedSurface3D& >( face.get_mesh() );
        const auto& attributes = parameterization.surface_attributes.at( face.id() );
        // The searches rewrite the charts they reach: each one starts from the computed ones.
        std::vector< SurfaceCorners > computed;
        // Orientation of each computed chart, used to tell whether a search crossed into a
        // mirrored triangle.
        std::vector< bool > clockwise;
        for( index_t p = 0; p < mesh.nb_polygons(); p++ )
        {
            const auto& corners = attributes.corners->value( p );
            computed.push_back( corners );
            // The sign of the cross product of edges 0→1 and 0→2 gives the chart's turning sense.
            // For example, corners (0,0), (1,0), (0,1) give 1·1 − 0·0 = 1, which is
            // counter-clockwise.
            const Vector2D first{ corners[0], corners[1] };
            const Vector2D second{ corners[0], corners[2] };
            clockwise.push_back(
                first.value( 0 ) * second.value( 1 ) - first.value( 1 ) * second.value( 0 ) < 0 );
        }
        index_t nb_across{ 0 };
        // Each square is keyed by its lowest rounded x and y, so a square found from several
        // triangles is counted once.
        std::set< std::array< double, 2 > > squares;
        for( index_t p = 0; p < mesh.nb_polygons(); p++ )
        {
            // Candidate cell centres are taken from triangle p's computed chart, not from charts
            // already rewritten by earlier searches.
            for( const auto& centre : detail::cell_centre_candidates( computed[p] ) )
            {
                // Every chart is restored before each search, because a search rewrites the charts
                // it reaches.
                for( index_t q = 0; q < mesh.nb_polygons(); q++ )
                {
                    attributes.corners->set_value( q, computed[q] );
                }
                // Searches from triangle p. The result lists the triangles visited and the four
                // corners of the square in space.
                const auto cell = detail::find_surface_cell( mesh, attributes, centre, p );
                ASSERT_TRUE( cell ) << "triangle " << p;
                bool across{ false };
                for( const auto visited : cell->visited )
                {
                    // A square counts as built across when any visited triangle has the opposite
                    // orientation to p.
                    across = across || clockwise[visited] != clockwise[p];
                }
                nb_across += across ? 1 : 0;
                // Each corner lies on the grid in the plane z = 0, with sides of 1 and diagonals
                // of √2: a unit square of the space grid.
                for( local_index_t k = 0; k < 4; k++ )
                {
                    const auto& point = cell->points[k];
                    ASSERT_TRUE( is_grid_point( point ) ) << point.string();
                    ASSERT_NEAR( point.value( 2 ), 0., CHART_TOLERANCE );
                    const auto& next = cell->points[( k + 1 ) % 4];
                    const auto& opposite = cell->points[( k + 2 ) % 4];
                    ASSERT_NEAR( Vector3D( point, next ).length(), size, CHART_TOLERANCE );
                    ASSERT_NEAR( Vector3D( point, opposite ).length(), std::sqrt( 2. ) * size,
                        CHART_TOLERANCE );
                }
                // Starts from the first corner's raw x and y. Those are within the tolerance of
                // whole numbers, so the mins below give rounded values.
                std::array< double, 2 > lowest{ { cell->points[0].value( 0 ),
                    cell->points[0].value( 1 ) } };
                for( const auto& point : cell->points )
                {
                    lowest[0] = std::min( lowest[0], std::round( point.value( 0 ) ) );
                    lowest[1] = std::min( lowest[1], std::round( point.value( 1 ) ) );
                }
                squares.insert( lowest );
            }
        }
        // A face of 4 by 3 unit cells has 12 squares, so the searches found every one.
        EXPECT_EQ( squares.size(), 12u );
        // Some squares were built across triangles of both chart orientations.
        EXPECT_GT( nb_across, 0u );

        for( const auto& line : model.brep.lines() )
        {
            SCOPED_TRACE( "Line" );
            const auto& line_mesh = line.mesh();
            const auto& line_attributes = parameterization.line_attributes.at( line.id() );
            // Segments are keyed by their sorted, rounded ends, so the same segment found from
            // either direction gives one key.
            std::set< std::array< double, 6 > > segments;
            for( index_t e = 0; e < line_mesh.nb_edges(); e++ )
            {
                for( const auto& centre :
                    detail::cell_centre_candidates( line_attributes.corners->value( e ) ) )
                {
                    const auto cell =
                        detail::find_line_cell( line_mesh, line_attributes, centre, e );
                    ASSERT_TRUE( cell ) << "edge " << e;
                    ASSERT_TRUE( is_grid_point( cell->points[0] ) );
                    ASSERT_TRUE( is_grid_point( cell->points[1] ) );
                    ASSERT_NEAR( Vector3D( cell->points[0], cell->points[1] ).length(), size,
                        CHART_TOLERANCE );
                    auto ends = cell->points;
                    std::sort( ends.begin(), ends.end() );
                    segments.insert( { { std::round( ends[0].value( 0 ) ),
                        std::round( ends[0].value( 1 ) ), std::round( ends[0].value( 2 ) ),
                        std::round( ends[1].value( 0 ) ), std::round( ends[1].value( 1 ) ),
                        std::round( ends[1].value( 2 ) ) } } );
                }
            }
            // The test expects exactly one distinct unit segment per Line edge.
            EXPECT_EQ( segments.size(), line_mesh.nb_edges() );
        }
    }
    TEST( FrameFieldParameterization, TracesItsSteps )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        // The capture must exist before the computation to collect its messages.
        const Logger::Capture capture;
        parameterization.compute_parameterization( 1. );
        // The trace messages must be exactly these three, in this order, with no others at trace
        // level.
        EXPECT_EQ( capture.messages( Logger::Level::trace ),
            ( std::vector< std::string >{ "[FrameFieldParameterization] Assembling matrix",
                "[FrameFieldParameterization] Solving",
                "[FrameFieldParameterization] Saving result" } ) );
    }
} // namespace
