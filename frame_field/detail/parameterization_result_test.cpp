/*
 * Tests ParameterizationResult's helpers and what a full solve writes into the model's attributes.
 * Two table-driven tests check shared_integer_axis on triangles and on edges. A third builds
 * per-vertex values known only modulo 1 from a frame field with permuted frames, then checks that
 * the corners of every tetrahedron of the first Block fall into one chart. The last runs
 * compute_parameterization on a box with the default frames. It checks that Surface triangles and
 * Line edges store the axes after their level axis, each shifted by one whole number per element.
 */
#include "frame_field/detail/parameterization_result.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <absl/types/optional.h>
#include <gtest/gtest.h>

#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/frame_field_parameterization_test_support.h"
#include "lumivar/mesh/solid_facets.h"

namespace
{
    using namespace ostrel;
    using detail::shared_integer_axis;
    // A parameterization with the state it keeps between its calls in sight.
    using ParameterizationState = detail::FrameFieldParameterizationImpl;

    struct TriangleAxisCase
    {
        std::string name;
        std::array< Point3D, 3 > points;
        absl::optional< local_index_t > axis;
    };

    TEST( ParameterizationResult, FindsTheFirstAxisOfOneWholeLevel )
    {
        // Worked cases: 3.0000004 and 2.9999996 are each 4e-7 from 3, within 1e-6, so axis 0
        // counts; in "two axes" both axis 1 (4) and axis 2 (-2) are shared, and the first wins; in
        // "whole but different" axis 0 holds 1, 2 and 1, whole numbers but not one level; 3.000002
        // is 2e-6 off and fails.
        const std::vector< TriangleAxisCase > cases{
            { "axis 2",
                { { Point3D{ { 0.2, 1.5, 3 } }, Point3D{ { 1, 2, 3 } },
                    Point3D{ { 0.7, 0.1, 3 } } } },
                2 },
            { "within 1e-6",
                { { Point3D{ { 3.0000004, 0.1, 0 } }, Point3D{ { 2.9999996, 0.4, 1 } },
                    Point3D{ { 3., 0.9, 2 } } } },
                0 },
            { "two axes: the first",
                { { Point3D{ { 0.5, 4, -2 } }, Point3D{ { 0.1, 4, -2 } },
                    Point3D{ { 0.9, 4, -2 } } } },
                1 },
            { "whole but different",
                { { Point3D{ { 1, 0.5, 0.5 } }, Point3D{ { 2, 0.5, 0.5 } },
                    Point3D{ { 1, 0.5, 0.5 } } } },
                absl::nullopt },
            { "off by 2e-6",
                { { Point3D{ { 3, 0.2, 0.2 } }, Point3D{ { 3.000002, 0.3, 0.3 } },
                    Point3D{ { 3, 0.4, 0.4 } } } },
                absl::nullopt },
            { "not a number",
                { { Point3D{ { NAN, 0.2, 0.2 } }, Point3D{ { NAN, 0.3, 0.3 } },
                    Point3D{ { NAN, 0.4, 0.4 } } } },
                absl::nullopt },
        };
        for( const auto& axis_case : cases )
        {
            // The case name goes into the failure message, so a failing row is named.
            EXPECT_EQ( shared_integer_axis( axis_case.points ), axis_case.axis ) << axis_case.name;
        }
    }

    struct EdgeAxisCase
    {
        std::string name;
        std::array< Point2D, 2 > points;
        absl::optional< local_index_t > axis;
    };

    TEST( ParameterizationResult, FindsTheAxisOfAnEdgeOnAWholeLevel )
    {
        // With two identical whole points both axes qualify and the first, 0, is expected; in
        // "none" axis 0 holds 2 and 3, two different levels.
        const std::vector< EdgeAxisCase > cases{
            { "axis 1", { { Point2D{ { 0.5, -1 } }, Point2D{ { 1.5, -1 } } } }, 1 },
            { "axis 0", { { Point2D{ { 2, 0.3 } }, Point2D{ { 2, 1.3 } } } }, 0 },
            { "both", { { Point2D{ { 2, 1 } }, Point2D{ { 2, 1 } } } }, 0 },
            { "none", { { Point2D{ { 2, 0.3 } }, Point2D{ { 3, 1.3 } } } }, absl::nullopt },
            { "3.0 and 3.000002", { { Point2D{ { 3., 0.3 } }, Point2D{ { 3.000002, 1.3 } } } },
                absl::nullopt },
        };
        for( const auto& axis_case : cases )
        {
            EXPECT_EQ( shared_integer_axis( axis_case.points ), axis_case.axis ) << axis_case.name;
        }
    }

    // From values known modulo 1 (the coordinates of the positions along each vertex's
    // frame, reduced to [-0.5, 0.5]), the corners of every tetrahedron are its positions in
    // the chart of its vertex 0's frame, up to whole shifts, and corner 0 is that vertex's
    // values.
    TEST( ParameterizationResult, UnwrapsTetrahedronCornersIntoOneChart )
    {
        constexpr double size{ 0.9 };
        auto model = fixtures::parameterization_box( { { 3, 2, 2 } }, 0.6 );
        FrameField frame_field{ model.brep };
        // A fixed seed keeps the permutation, and so the test, repeatable.
        fixtures::permute_frames( frame_field, 21 );
        detail::FrameFieldParameterizationImpl impl{ frame_field };
        const auto& solid = frame_field.solid();
        std::vector< std::array< double, 3 > > values( solid.nb_vertices() );
        for( index_t v = 0; v < solid.nb_vertices(); v++ )
        {
            for( local_index_t d = 0; d < 3; d++ )
            {
                const Vector3D position{ solid.point( v ) };
                // Reduced to the remainder after rounding, e.g. 2.3 gives 0.3 and 2.7 gives -0.3,
                // so the corners can only agree up to whole shifts that the result must restore.
                const auto value = frame_field.frame( v ).direction( d ).dot( position ) / size;
                values[v][d] = value - std::round( value );
            }
        }
        // No facet is flagged singular.
        const std::vector< bool > singular_facets( solid.facets().nb_facets(), false );
        // Links each Block vertex to its solid vertex, the index into values; it throws if a Block
        // vertex has no such link.
        const auto block_vertices = detail::block_solid_vertices( model.brep, solid.nb_vertices() );
        const detail::ParameterizationResult result{ impl, values, singular_facets, block_vertices,
            1. / size };
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            const auto corners = result.tetrahedron_corner_parameters( block, mesh, t );
            // Corner 0 is expected to be exactly the values of the solid vertex behind local
            // vertex 0, hence the exact comparison.
            const auto vertex0 = model.brep.unique_vertex(
                { block.component_id(), mesh.polyhedron_vertex( { t, 0 } ) } );
            EXPECT_EQ( corners[0], Point3D{ values[vertex0] } );
            // chart_error measures how far the corners are from one chart of the tetrahedron's
            // positions; 1e-12 allows only rounding noise.
            EXPECT_LT(
                fixtures::chart_error( model.brep, block, frame_field, corners, t, size ), 1e-12 );
        }
    }

    // With the identity frames, the triangles of the box face across axis a store the axes
    // (a + 1, a + 2) of their positions, and the Line edges along axis a the axis a, each
    // up to one whole shift per element.
    TEST( ParameterizationResult, StoresTheAxesAfterTheLevelAxis )
    {
        auto model = fixtures::parameterization_box( { { 2, 3, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        ParameterizationState parameterization{ frame_field };
        // Runs the whole solve, which fills surface_attributes and line_attributes read below.
        parameterization.compute_parameterization( 1. );
        for( index_t s = 0; s < 6; s++ )
        {
            // The loop assumes the fixture orders the six box faces in pairs per axis: s / 2 gives
            // 0, 0, 1, 1, 2, 2; for level axis 1 the stored axes are (2, 0).
            const auto level_axis = s / 2;
            const std::array< local_index_t, 2 > stored{ { static_cast< local_index_t >(
                                                               ( level_axis + 1 ) % 3 ),
                static_cast< local_index_t >( ( level_axis + 2 ) % 3 ) } };
            const auto& surface = model.brep.surface( model.surfaces[s] );
            const auto& mesh = surface.get_mesh();
            // at() throws, failing the test, if the Surface got no attribute entry.
            const auto& attributes = parameterization.surface_attributes.at( surface.id() );
            for( index_t p = 0; p < mesh.nb_polygons(); p++ )
            {
                ASSERT_FALSE( attributes.singularities->value( p ) );
                const auto& corners = attributes.corners->value( p );
                for( local_index_t i = 0; i < 2; i++ )
                {
                    const auto position = mesh.point( mesh.polygon_vertex( { p, 0 } ) );
                    // The difference between stored parameter and position at corner 0 must be a
                    // whole number, e.g. stored 2.3 against position 1.3 gives shift 1; corners 1
                    // and 2 must then show that same shift.
                    const auto shift = corners[0].value( i ) - position.value( stored[i] );
                    EXPECT_NEAR( shift, std::round( shift ), 1e-6 );
                    for( local_index_t k = 1; k < 3; k++ )
                    {
                        const auto other = mesh.point( mesh.polygon_vertex( { p, k } ) );
                        EXPECT_NEAR( corners[k].value( i ) - other.value( stored[i] ), shift, 1e-6 )
                            << "Surface " << s << " triangle " << p;
                    }
                }
            }
        }
        for( index_t l = 0; l < 12; l++ )
        {
            // The twelve box edges are assumed grouped four per axis, so l / 4 is the axis the
            // Line runs along.
            const auto along = static_cast< local_index_t >( l / 4 );
            const auto& line = model.brep.line( model.lines[l] );
            const auto& mesh = line.mesh();
            const auto& attributes = parameterization.line_attributes.at( line.id() );
            for( index_t e = 0; e < mesh.nb_edges(); e++ )
            {
                ASSERT_FALSE( attributes.singularities->value( e ) );
                const auto& corners = attributes.corners->value( e );
                // A Line edge stores one parameter, read as value(0), compared with the position
                // along that axis.
                const auto shift = corners[0].value( 0 )
                    - mesh.point( mesh.edge_vertex( { e, 0 } ) ).value( along );
                EXPECT_NEAR( shift, std::round( shift ), 1e-6 );
                EXPECT_NEAR( corners[1].value( 0 )
                        - mesh.point( mesh.edge_vertex( { e, 1 } ) ).value( along ),
                    shift, 1e-6 )
                    << "Line " << l << " edge " << e;
            }
        }
    }
} // namespace
