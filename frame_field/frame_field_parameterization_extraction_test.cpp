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
#include <tuple>
#include <typeinfo>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <gtest/gtest.h>

#include "frame_field/detail/extraction_hash.h"
#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/parameterization_computation.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization_test_support.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/solid_fixtures.h"

namespace
{
    using namespace ostrel;
    using fixtures::RigidTransform;
    // A parameterization with the state it keeps between its calls in sight.
    using ParameterizationState = detail::FrameFieldParameterizationImpl;
    using GridKey = std::array< long, 3 >;
    // What an extraction gives: one mesh per component.
    template < typename Mesh >
    using Extracted = absl::flat_hash_map< uuid, std::unique_ptr< Mesh > >;

    constexpr const char* MISSING_ENTRY{ "absl::container_internal::raw_hash_map<>::at" };

    // Positions follow the solve, met to its tolerance; this is far below a grid step.
    constexpr double POSITION_TOLERANCE{ 1e-4 };

    std::shared_ptr< ReadOnlyAttribute< index_t > > element_attribute( const VertexSet& mesh )
    {
        return mesh.vertex_attribute_manager().find_attribute< index_t >(
            FrameFieldParameterization::mesh_element_attribute_name );
    }

    // A vector's coordinates along the box's own axes, those that the transform turns.
    std::array< double, 3 > box_coordinates(
        const RigidTransform& transform, const Vector3D& vector )
    {
        std::array< double, 3 > result;
        for( local_index_t j = 0; j < 3; j++ )
        {
            double value{ 0 };
            for( local_index_t i = 0; i < 3; i++ )
            {
                value += transform.rotation[i][j] * vector.value( i );
            }
            result[j] = value;
        }
        return result;
    }

    // The integer grid of a box in space: grid point g sits at transform(g × size).
    class Grid
    {
    public:
        Grid( const RigidTransform& transform, double size, long nb_steps )
            : transform_( transform ), size_( size ), nb_steps_( nb_steps )
        {
        }

        long nb_steps() const
        {
            return nb_steps_;
        }

        const RigidTransform& transform() const
        {
            return transform_;
        }

        // The point in grid steps, in the box's own axes.
        std::array< double, 3 > steps( const Point3D& point ) const
        {
            auto result = box_coordinates(
                transform_, Vector3D{ point - Point3D{ transform_.translation } } );
            for( auto& value : result )
            {
                value /= size_;
            }
            return result;
        }

        // The grid point at the point; records how far from it the point was.
        GridKey key( const Point3D& point )
        {
            const auto in_steps = steps( point );
            GridKey result;
            for( local_index_t d = 0; d < 3; d++ )
            {
                const auto rounded = std::round( in_steps[d] );
                worst_ = std::max( worst_, std::fabs( in_steps[d] - rounded ) );
                result[d] = static_cast< long >( rounded );
            }
            return result;
        }

        // How far from the grid points (in grid steps) the keyed points were, at worst.
        double worst() const
        {
            return worst_;
        }

        double size() const
        {
            return size_;
        }

    private:
        RigidTransform transform_;
        double size_;
        long nb_steps_;
        double worst_{ 0 };
    };

    GridKey difference( const GridKey& a, const GridKey& b )
    {
        return { { a[0] - b[0], a[1] - b[1], a[2] - b[2] } };
    }

    // The axis of a vector that is one step along an axis, either way; 3 otherwise.
    local_index_t step_axis( const GridKey& step )
    {
        local_index_t axis{ 3 };
        long length{ 0 };
        for( local_index_t d = 0; d < 3; d++ )
        {
            length += std::labs( step[d] );
            if( step[d] != 0 )
            {
                axis = d;
            }
        }
        return length == 1 ? axis : 3;
    }

    GridKey lowest( const std::vector< GridKey >& keys )
    {
        auto result = keys.front();
        for( const auto& key : keys )
        {
            for( local_index_t d = 0; d < 3; d++ )
            {
                result[d] = std::min( result[d], key[d] );
            }
        }
        return result;
    }

    // fixed + every key whose coordinate d lies in [0, counts[d]).
    std::set< GridKey > all_keys( const GridKey& counts, const GridKey& fixed )
    {
        std::set< GridKey > result;
        for( long i = 0; i < counts[0]; i++ )
        {
            for( long j = 0; j < counts[1]; j++ )
            {
                for( long k = 0; k < counts[2]; k++ )
                {
                    result.insert( { { i + fixed[0], j + fixed[1], k + fixed[2] } } );
                }
            }
        }
        return result;
    }

    // The new mesh's vertices are made cell by cell, nb_corners each, and every element
    // uses the ones made just before it.
    template < typename ElementVertex >
    void expect_fresh_vertices(
        index_t nb_vertices, index_t nb_elements, index_t nb_corners, ElementVertex vertex )
    {
        ASSERT_EQ( nb_vertices, nb_elements * nb_corners );
        for( index_t e = 0; e < nb_elements; e++ )
        {
            for( local_index_t k = 0; k < nb_corners; k++ )
            {
                ASSERT_EQ( vertex( e, k ), e * nb_corners + k );
            }
        }
    }

    // Every vertex carries the element of the component mesh it lies in (or on); the
    // distance gives how far a point is from an element.
    template < typename Mesh, typename Distance >
    void expect_vertices_in_their_elements(
        const Mesh& mesh, index_t nb_component_elements, double size, Distance distance )
    {
        const auto elements = element_attribute( mesh );
        ASSERT_TRUE( elements );
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            const auto element = elements->value( v );
            ASSERT_LT( element, nb_component_elements ) << "vertex " << v;
            ASSERT_LE( distance( mesh.point( v ), element ), POSITION_TOLERANCE * size )
                << "vertex " << v;
        }
    }

    std::function< double( const Point3D&, index_t ) > tetrahedron_distance(
        const TetrahedralSolid3D& mesh )
    {
        return [&mesh]( const Point3D& point, index_t tetrahedron ) {
            return std::get< 0 >(
                point_tetrahedron_distance( point, mesh.tetrahedron( tetrahedron ) ) );
        };
    }

    void expect_hexahedra( const BRep& brep,
        const Extracted< HybridSolid3D >& hexahedra,
        Grid& grid,
        bool axes_in_order )
    {
        ASSERT_EQ( hexahedra.size(), brep.nb_blocks() );
        for( const auto& block : brep.blocks() )
        {
            const auto& solid = *hexahedra.at( block.id() );
            const auto& tetrahedra = dynamic_cast< const TetrahedralSolid3D& >( block.get_mesh() );
            expect_fresh_vertices( solid.nb_vertices(), solid.nb_polyhedra(), 8,
                [&solid]( index_t h, local_index_t k ) {
                    return solid.polyhedron_vertex( { h, k } );
                } );
            expect_vertices_in_their_elements(
                solid, tetrahedra.nb_polyhedra(), grid.size(), tetrahedron_distance( tetrahedra ) );
            // Corner k lies at corner 0 plus the edges from corner 0 (to corners 1, 3 and 4)
            // that its bits select: the lower face counter-clockwise, then the upper face.
            constexpr std::array< std::array< long, 3 >, 8 > bits{ { { { 0, 0, 0 } },
                { { 1, 0, 0 } }, { { 1, 1, 0 } }, { { 0, 1, 0 } }, { { 0, 0, 1 } }, { { 1, 0, 1 } },
                { { 1, 1, 1 } }, { { 0, 1, 1 } } } };
            std::set< GridKey > cells;
            for( index_t h = 0; h < solid.nb_polyhedra(); h++ )
            {
                std::vector< GridKey > keys;
                for( local_index_t k = 0; k < 8; k++ )
                {
                    keys.push_back(
                        grid.key( solid.point( solid.polyhedron_vertex( { h, k } ) ) ) );
                }
                const std::array< GridKey, 3 > edges{ { difference( keys[1], keys[0] ),
                    difference( keys[3], keys[0] ), difference( keys[4], keys[0] ) } };
                std::array< local_index_t, 3 > axes;
                for( local_index_t a = 0; a < 3; a++ )
                {
                    axes[a] = step_axis( edges[a] );
                    ASSERT_LT( axes[a], 3 ) << "hexahedron " << h;
                    if( axes_in_order )
                    {
                        ASSERT_EQ( edges[a][a], 1 )
                            << "hexahedron " << h << " edge " << static_cast< int >( a );
                    }
                }
                ASSERT_NE( axes[0], axes[1] );
                ASSERT_NE( axes[0], axes[2] );
                ASSERT_NE( axes[1], axes[2] );
                for( local_index_t k = 0; k < 8; k++ )
                {
                    for( local_index_t d = 0; d < 3; d++ )
                    {
                        ASSERT_EQ( keys[k][d],
                            keys[0][d] + bits[k][0] * edges[0][d] + bits[k][1] * edges[1][d]
                                + bits[k][2] * edges[2][d] )
                            << "hexahedron " << h << " corner " << static_cast< int >( k );
                    }
                }
                cells.insert( lowest( keys ) );
            }
            const auto n = grid.nb_steps();
            EXPECT_EQ( cells, all_keys( { { n, n, n } }, { { 0, 0, 0 } } ) );
        }
    }

    // Surface 2a + s of the box fixture is its face normal to axis a, on side s. With the
    // frames along the box's axes in order, a square runs first along axis a + 1, then
    // along axis a + 2 (modulo 3), the face's two parameter axes.
    void expect_quadrangles( const BRep& brep,
        const Extracted< PolygonalSurface3D >& quadrangles,
        Grid& grid,
        bool axes_in_order )
    {
        ASSERT_EQ( quadrangles.size(), brep.nb_surfaces() );
        const auto n = grid.nb_steps();
        index_t index{ 0 };
        for( const auto& surface : brep.surfaces() )
        {
            const local_index_t axis = index / 2;
            const long side = index % 2;
            index++;
            SCOPED_TRACE( "Surface " + std::to_string( index - 1 ) );
            const auto& quads = *quadrangles.at( surface.id() );
            const auto& triangles =
                dynamic_cast< const TriangulatedSurface3D& >( surface.get_mesh() );
            expect_fresh_vertices( quads.nb_vertices(), quads.nb_polygons(), 4,
                [&quads]( index_t q, local_index_t k ) {
                    return quads.polygon_vertex( { q, k } );
                } );
            expect_vertices_in_their_elements( quads, triangles.nb_polygons(), grid.size(),
                [&triangles]( const Point3D& point, index_t triangle ) {
                    return std::get< 0 >(
                        point_triangle_distance( point, triangles.triangle( triangle ) ) );
                } );
            std::set< GridKey > squares;
            for( index_t q = 0; q < quads.nb_polygons(); q++ )
            {
                ASSERT_EQ( quads.nb_polygon_vertices( q ), 4 );
                std::vector< GridKey > keys;
                for( local_index_t k = 0; k < 4; k++ )
                {
                    keys.push_back( grid.key( quads.point( quads.polygon_vertex( { q, k } ) ) ) );
                    ASSERT_EQ( keys.back()[axis], side * n ) << "quadrangle " << q;
                }
                // A square: four unit steps in the face, turning a right angle each time.
                for( local_index_t k = 0; k < 4; k++ )
                {
                    const auto step = difference( keys[( k + 1 ) % 4], keys[k] );
                    const auto next = difference( keys[( k + 2 ) % 4], keys[( k + 1 ) % 4] );
                    const auto step_along = step_axis( step );
                    ASSERT_LT( step_along, 3 ) << "quadrangle " << q;
                    ASSERT_NE( step_along, axis );
                    ASSERT_NE( step_along, step_axis( next ) ) << "quadrangle " << q;
                }
                if( axes_in_order )
                {
                    ASSERT_EQ( difference( keys[1], keys[0] )[( axis + 1 ) % 3], 1 )
                        << "quadrangle " << q;
                    ASSERT_EQ( difference( keys[3], keys[0] )[( axis + 2 ) % 3], 1 )
                        << "quadrangle " << q;
                }
                squares.insert( lowest( keys ) );
            }
            GridKey counts{ { n, n, n } };
            GridKey fixed{ { 0, 0, 0 } };
            counts[axis] = 1;
            fixed[axis] = side * n;
            EXPECT_EQ( squares, all_keys( counts, fixed ) );
        }
    }

    // Line 4a + b of the box fixture runs along axis a, on sides b % 2 and b / 2 of the two
    // other axes (in increasing order). With the frames along the box's axes in order, a
    // segment runs up axis a.
    void expect_segments(
        const BRep& brep, const Extracted< EdgedCurve3D >& curves, Grid& grid, bool axes_in_order )
    {
        ASSERT_EQ( curves.size(), brep.nb_lines() );
        const auto n = grid.nb_steps();
        index_t index{ 0 };
        for( const auto& line : brep.lines() )
        {
            const local_index_t axis = index / 4;
            const long sides = index % 4;
            index++;
            SCOPED_TRACE( "Line " + std::to_string( index - 1 ) );
            const auto& curve = *curves.at( line.id() );
            const auto& edges = line.mesh();
            expect_fresh_vertices(
                curve.nb_vertices(), curve.nb_edges(), 2, [&curve]( index_t e, local_index_t k ) {
                    return curve.edge_vertex( { e, k } );
                } );
            expect_vertices_in_their_elements( curve, edges.nb_edges(), grid.size(),
                [&edges]( const Point3D& point, index_t edge ) {
                    return std::get< 0 >( point_segment_distance( point, edges.segment( edge ) ) );
                } );
            GridKey counts{ { 1, 1, 1 } };
            GridKey fixed;
            local_index_t other{ 0 };
            for( local_index_t d = 0; d < 3; d++ )
            {
                if( d == axis )
                {
                    counts[d] = n;
                    fixed[d] = 0;
                    continue;
                }
                fixed[d] = ( other == 0 ? sides % 2 : sides / 2 ) * n;
                other++;
            }
            std::set< GridKey > segments;
            for( index_t e = 0; e < curve.nb_edges(); e++ )
            {
                const std::vector< GridKey > keys{ grid.key( curve.point(
                                                       curve.edge_vertex( { e, 0 } ) ) ),
                    grid.key( curve.point( curve.edge_vertex( { e, 1 } ) ) ) };
                ASSERT_EQ( step_axis( difference( keys[1], keys[0] ) ), axis ) << "segment " << e;
                if( axes_in_order )
                {
                    ASSERT_EQ( difference( keys[1], keys[0] )[axis], 1 ) << "segment " << e;
                }
                segments.insert( lowest( keys ) );
            }
            EXPECT_EQ( segments, all_keys( counts, fixed ) );
        }
    }

    void expect_points( const BRep& brep, const Extracted< PointSet3D >& point_sets, Grid& grid )
    {
        ASSERT_EQ( point_sets.size(), brep.nb_blocks() );
        const auto n = grid.nb_steps();
        for( const auto& block : brep.blocks() )
        {
            const auto& points = *point_sets.at( block.id() );
            const auto& tetrahedra = dynamic_cast< const TetrahedralSolid3D& >( block.get_mesh() );
            expect_vertices_in_their_elements( points, tetrahedra.nb_polyhedra(), grid.size(),
                tetrahedron_distance( tetrahedra ) );
            std::set< GridKey > keys;
            for( index_t v = 0; v < points.nb_vertices(); v++ )
            {
                keys.insert( grid.key( points.point( v ) ) );
            }
            EXPECT_EQ( keys, all_keys( { { n + 1, n + 1, n + 1 } }, { { 0, 0, 0 } } ) );
        }
    }

    struct GridCase
    {
        std::string name;
        index_t nb_cells;
        double cell_size;
        // Parameter unit, a whole number of cells.
        double size;
        RigidTransform transform;
        bool shuffle;
        // Each frame replaced by a random signed permutation of itself (seed), or not (0).
        std::uint32_t permutation_seed;
        bool smooth;
        // Whether the frames are the box's axes in order, so that the cells' corners turn
        // along them.
        bool axes_in_order;
    };

    // The integer grid of a box whose parameterization follows its frames: every kind of
    // extracted cell, each cell of the grid found (maybe more than once) and nothing else.
    TEST( FrameFieldParameterizationExtraction, ExtractsTheGridOfABox )
    {
        const auto turn = RigidTransform::rotation_about_axis(
            Vector3D{ { 1, 2, 3 } }, 0.7, Vector3D{ { 3, -1, 2 } } );
        const std::vector< GridCase > cases{
            { "identity frames", 3, 1., 1., RigidTransform{}, false, 0, false, true },
            { "permuted frames", 3, 1., 1., RigidTransform{}, false, 5, false, false },
            { "size of two cells", 4, 0.5, 1., RigidTransform{}, false, 0, false, true },
            { "shuffled numbering", 3, 1., 1., RigidTransform{}, true, 0, false, true },
            { "turned box, turned frames", 3, 1., 1., turn, false, 0, false, true },
            { "smoothed frames", 3, 0.5, 0.5, RigidTransform{}, false, 0, true, false },
            { "all of them", 4, 0.25, 0.5, turn, true, 9, false, false },
        };
        for( const auto& grid_case : cases )
        {
            SCOPED_TRACE( grid_case.name );
            auto model = fixtures::parameterization_box(
                { { grid_case.nb_cells, grid_case.nb_cells, grid_case.nb_cells } },
                grid_case.cell_size, grid_case.transform, grid_case.shuffle );
            FrameField frame_field{ model.brep };
            fixtures::rotate_frames( frame_field, grid_case.transform );
            if( grid_case.permutation_seed != 0 )
            {
                fixtures::permute_frames( frame_field, grid_case.permutation_seed );
            }
            if( grid_case.smooth )
            {
                FrameFieldSmoother{ frame_field }.initialize_frame_field();
            }
            FrameFieldParameterization parameterization{ frame_field };
            parameterization.compute_parameterization( grid_case.size );
            const auto nb_steps = static_cast< long >(
                std::lround( grid_case.nb_cells * grid_case.cell_size / grid_case.size ) );
            Grid grid{ grid_case.transform, grid_case.size, nb_steps };
            {
                SCOPED_TRACE( "hexahedra" );
                expect_hexahedra( model.brep, parameterization.extract_hexahedra(), grid,
                    grid_case.axes_in_order );
            }
            {
                SCOPED_TRACE( "quadrangles" );
                expect_quadrangles( model.brep, parameterization.extract_quadrangles(), grid,
                    grid_case.axes_in_order );
            }
            {
                SCOPED_TRACE( "segments" );
                expect_segments(
                    model.brep, parameterization.extract_edges(), grid, grid_case.axes_in_order );
            }
            {
                SCOPED_TRACE( "points" );
                expect_points( model.brep, parameterization.extract_points(), grid );
            }
            EXPECT_LT( grid.worst(), POSITION_TOLERANCE );
        }
    }

    // Triangles of the face z = 0 turned the other way where x < 1: across the seam the
    // neighbouring triangles run their shared edge the same way. The searches pair the
    // edge's ends by vertex, so the face's squares (and the Lines' segments) come out
    // whole and, with the identity frames, turning along the parameter axes; also with
    // frames permuted so that neighbouring charts differ.
    TEST( FrameFieldParameterizationExtraction, ExtractsTheSquaresOfAnInconsistentlyOrientedFace )
    {
        for( const std::uint32_t seed : { 0u, 2u, 5u } )
        {
            SCOPED_TRACE( "permutation seed " + std::to_string( seed ) );
            auto model = fixtures::parameterization_box( { { 3, 3, 3 } }, 1. );
            {
                BRepBuilder builder{ model.brep };
                const auto& face = model.brep.surface( model.surfaces[4] ).get_mesh();
                auto face_builder = builder.surface_mesh_builder( model.surfaces[4] );
                index_t nb_turned{ 0 };
                for( index_t p = 0; p < face.nb_polygons(); p++ )
                {
                    for( local_index_t e = 0; e < 3; e++ )
                    {
                        face_builder->unset_polygon_adjacent( { p, e } );
                    }
                    const auto v1 = face.polygon_vertex( { p, 1 } );
                    const auto v2 = face.polygon_vertex( { p, 2 } );
                    const auto centre = ( face.point( face.polygon_vertex( { p, 0 } ) )
                                            + face.point( v1 ) + face.point( v2 ) )
                        / 3.;
                    if( centre.value( 0 ) < 1. )
                    {
                        face_builder->set_polygon_vertex( { p, 1 }, v2 );
                        face_builder->set_polygon_vertex( { p, 2 }, v1 );
                        nb_turned++;
                    }
                }
                face_builder->compute_polygon_adjacencies();
                ASSERT_GT( nb_turned, 0u );
                ASSERT_LT( nb_turned, face.nb_polygons() );
            }
            FrameField frame_field{ model.brep };
            if( seed != 0 )
            {
                fixtures::permute_frames( frame_field, seed );
            }
            FrameFieldParameterization parameterization{ frame_field };
            parameterization.compute_parameterization( 1. );
            Grid grid{ RigidTransform{}, 1., 3 };
            expect_quadrangles(
                model.brep, parameterization.extract_quadrangles(), grid, seed == 0 );
            expect_segments( model.brep, parameterization.extract_edges(), grid, seed == 0 );
            EXPECT_LT( grid.worst(), POSITION_TOLERANCE );
        }
    }

    // Nothing is merged: with one unit per cell, a cube comes from each of the six
    // tetrahedra around its cell's diagonal (all hold its centre), a square from each of
    // the two triangles of its face cell, a segment from its one edge, and every
    // tetrahedron gives its four vertices as integer points.
    TEST( FrameFieldParameterizationExtraction, BuildsEachCellOncePerSeed )
    {
        constexpr index_t nb_cells{ 2 };
        auto model = fixtures::parameterization_box( { { nb_cells, nb_cells, nb_cells } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        const auto& block = model.brep.block( model.blocks[0] );
        const auto nb_tetrahedra = block.get_mesh().nb_polyhedra();
        EXPECT_EQ(
            parameterization.extract_hexahedra().at( block.id() )->nb_polyhedra(), nb_tetrahedra );
        EXPECT_EQ(
            parameterization.extract_points().at( block.id() )->nb_vertices(), 4 * nb_tetrahedra );
        const auto quadrangles = parameterization.extract_quadrangles();
        for( const auto& surface : model.brep.surfaces() )
        {
            EXPECT_EQ( quadrangles.at( surface.id() )->nb_polygons(), 2 * nb_cells * nb_cells );
        }
        const auto curves = parameterization.extract_edges();
        for( const auto& line : model.brep.lines() )
        {
            EXPECT_EQ( curves.at( line.id() )->nb_edges(), nb_cells );
        }
    }

    // Parameter values standing in for a solve on a box of cells.nb_steps() cells per side,
    // grid point (i, j, k) of the Grid 'cells' at each solid vertex, with nb_steps grid
    // steps across the box. Along each of the box's axes the value is nb_steps × i over the
    // number of cells: whole on the box's faces, as the components that a solve fixes
    // there, and inside off by a fixed pattern below 1e-6, as a solve stopped at its
    // tolerance leaves it, so that cell centres and grid points are not put exactly on the
    // mesh's vertices, edges and facets by construction. Per solid vertex, one value per
    // axis of its frame: that of the box's axis the frame's axis lies along, with its sign,
    // reduced to [-0.5, 0.5] as a solve gives it; neighbouring charts differ as the frames
    // do. Only the grid points and the frames' axis order and signs go in.
    std::vector< std::array< double, 3 > > box_parameter_values(
        const FrameField& frame_field, Grid& cells, long nb_steps )
    {
        const auto& solid = frame_field.solid();
        const auto nb_cells = cells.nb_steps();
        std::vector< std::array< double, 3 > > values( solid.nb_vertices() );
        for( index_t v = 0; v < solid.nb_vertices(); v++ )
        {
            const auto key = cells.key( solid.point( v ) );
            std::array< double, 3 > along_box;
            for( local_index_t a = 0; a < 3; a++ )
            {
                along_box[a] =
                    static_cast< double >( nb_steps * key[a] ) / static_cast< double >( nb_cells );
                if( key[a] > 0 && key[a] < nb_cells )
                {
                    const auto pattern = ( 5 * key[0] + 11 * key[1] + 17 * key[2] + 7 * a ) % 13;
                    along_box[a] += 1e-7 * static_cast< double >( pattern - 6 );
                }
            }
            for( local_index_t d = 0; d < 3; d++ )
            {
                const auto direction =
                    box_coordinates( cells.transform(), frame_field.frame( v ).direction( d ) );
                local_index_t axis{ 0 };
                for( local_index_t a = 1; a < 3; a++ )
                {
                    if( std::fabs( direction[a] ) > std::fabs( direction[axis] ) )
                    {
                        axis = a;
                    }
                }
                EXPECT_GT( std::fabs( direction[axis] ), 1 - 1e-12 ) << "vertex " << v;
                const auto value = direction[axis] > 0 ? along_box[axis] : -along_box[axis];
                values[v][d] = value - std::round( value );
            }
        }
        return values;
    }

    // The corner parameters stored on the components of one dimension, hashed.
    template < index_t dimension, typename Components >
    std::uint64_t corners_hash( const Components& components )
    {
        detail::ExtractionHash hash;
        detail::add_corners< dimension >( hash, components );
        return hash.value();
    }

    // A turned box with shuffled numbering, frames permuted at random (neighbouring charts
    // differ, so the searches unfold tetrahedra, triangles and edges) and a grid that does
    // not follow the cells (3 steps across 4 cells): the four extractions, and the corner
    // parameters that the searches leave, are pinned bit for bit so that any change to
    // them shows. They are also checked to be the box's grid.
    //
    // The parameter values are given rather than solved for: the solve runs Eigen's
    // vectorised products and reductions, which add in another order with wider vectors
    // and fuse with FMA, and it stops at a tolerance, so its values depend on the
    // instruction set. The values here stand in for it; from them on, everything is the
    // library's scalar arithmetic (singular flags, corner parameters, candidates, searches,
    // points in space), built with contraction off: each operation is rounded once, the
    // same way with any instruction set, and the hash is the same in every build. The
    // model itself takes the turn's cosine and sine from the C library and the shuffles
    // from the C++ one, which every build on one system shares.
    TEST( FrameFieldParameterizationExtraction, KeepsItsOutputFromGivenParametersBitForBit )
    {
        const auto turn = RigidTransform::rotation_about_axis(
            Vector3D{ { 1, 2, 3 } }, 0.7, Vector3D{ { 3, -1, 2 } } );
        auto model = fixtures::parameterization_box( { { 4, 4, 4 } }, 0.25, turn, true );
        FrameField frame_field{ model.brep };
        fixtures::rotate_frames( frame_field, turn );
        fixtures::permute_frames( frame_field, 9 );
        Grid cells{ turn, 0.25, 4 };
        const auto values = box_parameter_values( frame_field, cells, 3 );
        ASSERT_LT( cells.worst(), 1e-12 );
        ParameterizationState parameterization{ frame_field };
        detail::ParameterizationComputation{ parameterization, 0.3 }.save_values( values );
        const auto& brep = model.brep;
        const std::array< std::uint64_t, 3 > given{ { corners_hash< 3 >( brep.blocks() ),
            corners_hash< 2 >( brep.surfaces() ), corners_hash< 1 >( brep.lines() ) } };

        const auto hexahedra = parameterization.extract_hexahedra();
        const auto quadrangles = parameterization.extract_quadrangles();
        const auto curves = parameterization.extract_edges();
        const auto points = parameterization.extract_points();
        detail::ExtractionHash hash;
        detail::add_extracted_meshes( hash, brep.blocks(), hexahedra );
        detail::add_extracted_meshes( hash, brep.surfaces(), quadrangles );
        detail::add_extracted_meshes( hash, brep.lines(), curves );
        detail::add_extracted_meshes( hash, brep.blocks(), points );
        detail::add_corners< 3 >( hash, brep.blocks() );
        detail::add_corners< 2 >( hash, brep.surfaces() );
        detail::add_corners< 1 >( hash, brep.lines() );
        EXPECT_EQ( hash.value(), 0x59eee5c24e65c6caull );
        // The searches unfolded elements of every dimension into their neighbours' charts.
        EXPECT_NE( corners_hash< 3 >( brep.blocks() ), given[0] );
        EXPECT_NE( corners_hash< 2 >( brep.surfaces() ), given[1] );
        EXPECT_NE( corners_hash< 1 >( brep.lines() ), given[2] );
        Grid grid{ turn, 1. / 3, 3 };
        {
            SCOPED_TRACE( "hexahedra" );
            expect_hexahedra( brep, hexahedra, grid, false );
        }
        {
            SCOPED_TRACE( "quadrangles" );
            expect_quadrangles( brep, quadrangles, grid, false );
        }
        {
            SCOPED_TRACE( "segments" );
            expect_segments( brep, curves, grid, false );
        }
        {
            SCOPED_TRACE( "points" );
            expect_points( brep, points, grid );
        }
        EXPECT_LT( grid.worst(), POSITION_TOLERANCE );
    }

    // Every extraction names its step at trace level and fills a map without stopping.
    TEST( FrameFieldParameterizationExtraction, LogsEachExtraction )
    {
        auto model = fixtures::parameterization_box( { { 1, 1, 1 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        const std::vector< std::pair< std::string, std::function< std::size_t() > > > cases{
            { "[FrameFieldParameterization] Extracting points",
                [&] {
                    return parameterization.extract_points().size();
                } },
            { "[FrameFieldParameterization] Extracting edges",
                [&] {
                    return parameterization.extract_edges().size();
                } },
            { "[FrameFieldParameterization] Extracting quadrangles",
                [&] {
                    return parameterization.extract_quadrangles().size();
                } },
            { "[FrameFieldParameterization] Extracting hexahedra",
                [&] {
                    return parameterization.extract_hexahedra().size();
                } },
        };
        for( const auto& extraction : cases )
        {
            Logger::Capture capture;
            EXPECT_GT( extraction.second(), 0u );
            EXPECT_EQ( capture.messages( Logger::Level::trace ),
                std::vector< std::string >{ extraction.first } );
        }
    }

    // A parameterized tetrahedron model (split into several tetrahedra by the frame field)
    // whose tetrahedron 0 gets the given corners, its facets regular, and every other
    // tetrahedron corners near no integer point and no cube centre. Built in place: the
    // frame field and parameterization refer to the model.
    struct OneTetrahedron
    {
        explicit OneTetrahedron( const std::array< Point3D, 4 >& corners )
            : model( tetrahedron_model() ),
              frame_field( model.brep ),
              parameterization( frame_field )
        {
            parameterization.compute_parameterization( 1. );
            const auto& block = model.brep.block( model.blocks[0] );
            const auto& attributes = parameterization.block_attributes.at( block.id() );
            const Point3D aside{ { 0.3, 0.3, 0.3 } };
            attributes.corners->set_value( 0, corners );
            for( index_t t = 1; t < block.get_mesh().nb_polyhedra(); t++ )
            {
                attributes.corners->set_value( t, { { aside, aside, aside, aside } } );
            }
            for( index_t f = 0; f < block.get_mesh().facets().nb_facets(); f++ )
            {
                attributes.singularities->set_value( f, false );
            }
        }

        static fixtures::BoxModel tetrahedron_model()
        {
            fixtures::BoxModelOptions options;
            options.cell_size = 2.;
            options.origin = Point3D{ { 1, 0, -1 } };
            return fixtures::create_tetrahedron_model( options );
        }

        fixtures::BoxModel model;
        FrameField frame_field;
        ParameterizationState parameterization;
    };

    // Its integer points in enumeration order (axis 0 outermost) at its vertices, and no
    // cube centre near it.
    TEST( FrameFieldParameterizationExtraction, ExtractsTheIntegerPointsOfOneTetrahedron )
    {
        const OneTetrahedron setup{ { { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } },
            Point3D{ { 0, 1, 0 } }, Point3D{ { 0, 0, 1 } } } } };
        const auto& block = setup.model.brep.block( setup.model.blocks[0] );
        const auto point_sets = setup.parameterization.extract_points();
        const auto& points = *point_sets.at( block.id() );
        const auto& mesh = block.get_mesh();
        const std::array< local_index_t, 4 > at_vertex{ { 0, 3, 2, 1 } };
        ASSERT_EQ( points.nb_vertices(), 4u );
        const auto elements = element_attribute( points );
        for( index_t v = 0; v < 4; v++ )
        {
            const auto& expected = mesh.point( mesh.polyhedron_vertex( { 0, at_vertex[v] } ) );
            EXPECT_LT( point_point_distance( points.point( v ), expected ), 1e-12 ) << v;
            EXPECT_EQ( elements->value( v ), 0u );
        }
        const auto hexahedra = setup.parameterization.extract_hexahedra();
        EXPECT_EQ( hexahedra.at( block.id() )->nb_polyhedra(), 0u );
        EXPECT_EQ( hexahedra.at( block.id() )->nb_vertices(), 0u );
    }

    // Corners that are not numbers, infinite, or spanning more candidates than can be
    // enumerated make their tetrahedron propose nothing, promptly.
    TEST( FrameFieldParameterizationExtraction, SkipsCornersThatCannotBeEnumerated )
    {
        constexpr double nan = std::numeric_limits< double >::quiet_NaN();
        constexpr double inf = std::numeric_limits< double >::infinity();
        const std::vector< std::pair< std::string, std::array< Point3D, 4 > > > cases{
            { "not a number",
                { { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, nan, 0 } }, Point3D{ { 0, 1, 0 } },
                    Point3D{ { 0, 0, 1 } } } } },
            { "infinite",
                { { Point3D{ { 0, 0, -inf } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 0, 1, 0 } },
                    Point3D{ { 0, 0, 1 } } } } },
            { "too many candidates",
                { { Point3D{ { 0, 0, 0 } }, Point3D{ { 1e6, 0, 0 } }, Point3D{ { 0, 1e6, 0 } },
                    Point3D{ { 0, 0, 1e6 } } } } },
            { "beyond whole doubles",
                { { Point3D{ { 1e300, 0, 0 } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 0, 1, 0 } },
                    Point3D{ { 0, 0, 1 } } } } },
        };
        for( const auto& corners : cases )
        {
            SCOPED_TRACE( corners.first );
            const OneTetrahedron setup{ corners.second };
            const auto& id = setup.model.blocks[0];
            EXPECT_EQ( setup.parameterization.extract_points().at( id )->nb_vertices(), 0u );
            EXPECT_EQ( setup.parameterization.extract_hexahedra().at( id )->nb_vertices(), 0u );
        }
    }

    // Elements flagged singular propose nothing: every component still has its (empty)
    // mesh, with its element attribute.
    TEST( FrameFieldParameterizationExtraction, SkipsSingularElements )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        ParameterizationState parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        const auto flag_all = []( VariableAttribute< bool >& flags, index_t nb ) {
            for( index_t e = 0; e < nb; e++ )
            {
                flags.set_value( e, true );
            }
        };
        for( const auto& block : model.brep.blocks() )
        {
            flag_all( *parameterization.block_attributes.at( block.id() ).singularities,
                block.get_mesh().facets().nb_facets() );
        }
        for( const auto& surface : model.brep.surfaces() )
        {
            flag_all( *parameterization.surface_attributes.at( surface.id() ).singularities,
                surface.get_mesh().nb_polygons() );
        }
        for( const auto& line : model.brep.lines() )
        {
            flag_all( *parameterization.line_attributes.at( line.id() ).singularities,
                line.mesh().nb_edges() );
        }
        const auto points = parameterization.extract_points();
        const auto hexahedra = parameterization.extract_hexahedra();
        const auto quadrangles = parameterization.extract_quadrangles();
        const auto curves = parameterization.extract_edges();
        ASSERT_EQ( points.size(), model.blocks.size() );
        ASSERT_EQ( hexahedra.size(), model.blocks.size() );
        ASSERT_EQ( quadrangles.size(), model.surfaces.size() );
        ASSERT_EQ( curves.size(), model.lines.size() );
        for( const auto& id : model.blocks )
        {
            EXPECT_EQ( points.at( id )->nb_vertices(), 0u );
            EXPECT_TRUE( element_attribute( *points.at( id ) ) );
            EXPECT_EQ( hexahedra.at( id )->nb_vertices(), 0u );
            EXPECT_TRUE( element_attribute( *hexahedra.at( id ) ) );
        }
        for( const auto& id : model.surfaces )
        {
            EXPECT_EQ( quadrangles.at( id )->nb_vertices(), 0u );
            EXPECT_TRUE( element_attribute( *quadrangles.at( id ) ) );
        }
        for( const auto& id : model.lines )
        {
            EXPECT_EQ( curves.at( id )->nb_vertices(), 0u );
            EXPECT_TRUE( element_attribute( *curves.at( id ) ) );
        }
    }

    // A singular facet inside the box: tetrahedra around it propose nothing, and no cube
    // whose search reaches them is built; the points of the other tetrahedra remain.
    TEST( FrameFieldParameterizationExtraction, StopsCellsAtASingularFacet )
    {
        auto model = fixtures::parameterization_box( { { 3, 3, 3 } }, 1. );
        const FrameField frame_field{ model.brep };
        ParameterizationState parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = block.get_mesh();
        const auto count_cells = [&] {
            const auto hexahedra = parameterization.extract_hexahedra();
            std::set< GridKey > cells;
            const auto& solid = *hexahedra.at( block.id() );
            Grid grid{ RigidTransform{}, 1., 3 };
            for( index_t h = 0; h < solid.nb_polyhedra(); h++ )
            {
                std::vector< GridKey > keys;
                for( local_index_t k = 0; k < 8; k++ )
                {
                    keys.push_back(
                        grid.key( solid.point( solid.polyhedron_vertex( { h, k } ) ) ) );
                }
                cells.insert( lowest( keys ) );
            }
            return cells;
        };
        ASSERT_EQ( count_cells().size(), 27u );
        // A facet of the middle cell's first tetrahedron: only cubes whose searches keep
        // clear of its two tetrahedra survive, the middle cube not among them.
        const index_t middle_cell{ 1 + 3 * ( 1 + 3 * 1 ) };
        const auto facet =
            mesh.facets()
                .facet_from_vertices( mesh.polyhedron_facet_vertices( { 6 * middle_cell, 0 } ) )
                .value();
        parameterization.block_attributes.at( block.id() ).singularities->set_value( facet, true );
        const auto cells = count_cells();
        EXPECT_LT( cells.size(), 27u );
        EXPECT_EQ( cells.count( { { 1, 1, 1 } } ), 0u );

        const auto point_sets = parameterization.extract_points();
        const auto& points = *point_sets.at( block.id() );
        const auto elements = element_attribute( points );
        for( index_t v = 0; v < points.nb_vertices(); v++ )
        {
            EXPECT_NE( elements->value( v ), 6 * middle_cell );
        }
        Grid grid{ RigidTransform{}, 1., 3 };
        std::set< GridKey > keys;
        for( index_t v = 0; v < points.nb_vertices(); v++ )
        {
            keys.insert( grid.key( points.point( v ) ) );
        }
        // Every grid point lies in some tetrahedron away from the facet.
        EXPECT_EQ( keys.size(), 64u );
    }

    using Extraction = std::function< void( const FrameFieldParameterization& ) >;

    std::vector< std::pair< std::string, Extraction > > extractions()
    {
        return {
            { "points",
                []( const FrameFieldParameterization& p ) {
                    p.extract_points();
                } },
            { "edges",
                []( const FrameFieldParameterization& p ) {
                    p.extract_edges();
                } },
            { "quadrangles",
                []( const FrameFieldParameterization& p ) {
                    p.extract_quadrangles();
                } },
            { "hexahedra",
                []( const FrameFieldParameterization& p ) {
                    p.extract_hexahedra();
                } },
        };
    }

    void expect_missing_entry(
        const Extraction& extraction, const FrameFieldParameterization& parameterization )
    {
        try
        {
            extraction( parameterization );
            ADD_FAILURE() << "no exception";
        }
        catch( const std::out_of_range& exception )
        {
            EXPECT_STREQ( exception.what(), MISSING_ENTRY );
        }
    }

    TEST( FrameFieldParameterizationExtraction, NeedsAComputationFirst )
    {
        auto model = fixtures::parameterization_box( { { 1, 1, 1 } }, 1. );
        const FrameField frame_field{ model.brep };
        const FrameFieldParameterization parameterization{ frame_field };
        for( const auto& extraction : extractions() )
        {
            SCOPED_TRACE( extraction.first );
            expect_missing_entry( extraction.second, parameterization );
        }
    }

    // A component added after the computation has no entry, whatever came before it.
    TEST( FrameFieldParameterizationExtraction, NeedsAComputationAfterNewComponents )
    {
        auto model = fixtures::parameterization_box( { { 1, 1, 1 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        BRepBuilder builder{ model.brep };
        builder.add_block();
        builder.add_surface();
        builder.add_line();
        for( const auto& extraction : extractions() )
        {
            SCOPED_TRACE( extraction.first );
            expect_missing_entry( extraction.second, parameterization );
        }
    }

    // One Block of tetrahedra and nothing else.
    fixtures::BoxModel block_only_model( index_t nb_cells )
    {
        fixtures::BoxModel model;
        BRepBuilder builder{ model.brep };
        const auto block = builder.add_block( fixtures::create_tetrahedral_box( nb_cells ) );
        model.blocks.push_back( block );
        const auto& mesh = model.brep.block( block ).get_mesh();
        builder.create_unique_vertices( mesh.nb_vertices() );
        for( index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            builder.set_unique_vertex( { model.brep.block( block ).component_id(), v }, v );
        }
        return model;
    }

    // Without Lines (or Surfaces) there is nothing to look up: empty maps, before and after
    // a computation.
    TEST( FrameFieldParameterizationExtraction, ModelWithoutLinesHasNoEdges )
    {
        auto model = block_only_model( 2 );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        EXPECT_TRUE( parameterization.extract_edges().empty() );
        EXPECT_TRUE( parameterization.extract_quadrangles().empty() );
        expect_missing_entry( []( const FrameFieldParameterization& p ) { p.extract_hexahedra(); },
            parameterization );
        parameterization.compute_parameterization( 1. );
        EXPECT_TRUE( parameterization.extract_edges().empty() );
        EXPECT_TRUE( parameterization.extract_quadrangles().empty() );
        EXPECT_EQ( parameterization.extract_hexahedra().size(), 1u );
    }

    // The parameterization's own references outlive the attributes' removal from the
    // meshes: the grid comes out the same.
    TEST( FrameFieldParameterizationExtraction, ExtractsAfterTheAttributesAreDeleted )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        parameterization.delete_attributes();
        Grid grid{ RigidTransform{}, 1., 2 };
        expect_hexahedra( model.brep, parameterization.extract_hexahedra(), grid, true );
        expect_quadrangles( model.brep, parameterization.extract_quadrangles(), grid, true );
        expect_segments( model.brep, parameterization.extract_edges(), grid, true );
        expect_points( model.brep, parameterization.extract_points(), grid );
    }

    // Deleted attributes no longer follow their meshes: once a mesh has grown, extracting
    // from them is refused until the parameterization is computed again.
    TEST( FrameFieldParameterizationExtraction, RefusesMeshesGrownAfterADelete )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        parameterization.delete_attributes();
        const auto& block_mesh = model.brep.block( model.blocks[0] ).get_mesh();
        const auto& surface_mesh = model.brep.surface( model.surfaces[0] ).get_mesh();
        const auto& line_mesh = model.brep.line( model.lines[0] ).mesh();
        {
            BRepBuilder builder{ model.brep };
            auto block_builder = builder.block_mesh_builder( model.blocks[0] );
            dynamic_cast< TetrahedralSolidBuilder3D& >( *block_builder )
                .create_tetrahedron( { { block_mesh.polyhedron_vertex( { 0, 0 } ),
                    block_mesh.polyhedron_vertex( { 0, 1 } ),
                    block_mesh.polyhedron_vertex( { 0, 2 } ),
                    block_mesh.polyhedron_vertex( { 0, 3 } ) } } );
            builder.surface_mesh_builder( model.surfaces[0] )
                ->create_polygon( { surface_mesh.polygon_vertex( { 0, 0 } ),
                    surface_mesh.polygon_vertex( { 0, 1 } ),
                    surface_mesh.polygon_vertex( { 0, 2 } ) } );
            builder.line_mesh_builder( model.lines[0] )
                ->create_edge(
                    line_mesh.edge_vertex( { 0, 0 } ), line_mesh.edge_vertex( { 0, 1 } ) );
        }
        for( const auto& extraction : extractions() )
        {
            SCOPED_TRACE( extraction.first );
            try
            {
                extraction.second( parameterization );
                ADD_FAILURE() << "no exception";
            }
            catch( const LumivarException& error )
            {
                EXPECT_STREQ( error.what(),
                    "[FrameFieldParameterization] A component mesh has more elements than "
                    "its parameterization attributes: compute the parameterization again" );
            }
        }
        parameterization.compute_parameterization( 1. );
        for( const auto& extraction : extractions() )
        {
            SCOPED_TRACE( extraction.first );
            EXPECT_NO_THROW( extraction.second( parameterization ) );
        }
    }

    // A Surface or Block mesh of another kind than triangles or tetrahedra cannot be
    // searched.
    TEST( FrameFieldParameterizationExtraction, RefusesMeshesOfAnotherKind )
    {
        auto model = fixtures::parameterization_box( { { 1, 1, 1 } }, 1. );
        const FrameField frame_field{ model.brep };
        BRepBuilder builder{ model.brep };
        builder.add_surface( PolygonalSurface3D::create() );
        builder.add_block( HybridSolid3D::create() );
        FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( 1. );
        for( const auto& extraction : extractions() )
        {
            SCOPED_TRACE( extraction.first );
            if( extraction.first == "edges" )
            {
                EXPECT_NO_THROW( extraction.second( parameterization ) );
                continue;
            }
            EXPECT_THROW( extraction.second( parameterization ), std::bad_cast );
        }
    }
} // namespace
