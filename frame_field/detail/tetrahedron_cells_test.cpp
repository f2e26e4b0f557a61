/*
 * Checks the parameter-space helpers of the block cell search and the search itself on small
 * tetrahedral solids. Each test builds a Block, writes the stored corners of chosen tetrahedra,
 * then calls facet_frame, facet_local_indices, align_block_tetrahedron, has_singular_facet,
 * BoxFacetTest or find_block_cell and compares the result with values worked by hand or with an
 * independent computation. The box tests give every tetrahedron a random signed axis permutation
 * and integer shift as its chart and rebuild each expected corner through the seed's affine map,
 * so the search is checked against geometry rather than against itself. BoxFacetTest is compared
 * case by case with BoundingBox::intersects on random, grid-aligned and non-finite corners.
 */
#include "frame_field/detail/tetrahedron_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <absl/types/optional.h>
#include <gtest/gtest.h>

#include "frame_field/detail/grid_candidates.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/testing/solid_fixtures.h"
#include "lumivar/testing/surface_fixtures.h"

namespace
{
    using namespace ostrel;
    using detail::align_block_tetrahedron;
    using detail::facet_frame;
    using detail::facet_local_indices;
    using detail::find_block_cell;
    using detail::has_singular_facet;
    using Corners = detail::ParameterizationAttributes< 3 >::Corners;

    Point3D p3( double x, double y, double z )
    {
        return Point3D{ { x, y, z } };
    }

    // Compares with inexact_equal rather than exact equality; most callers pass 1e-9 because their
    // expected points come through frames, unit vectors or an affine solve.
    void expect_point( const Point3D& actual,
        const Point3D& expected,
        const std::string& name,
        double tolerance = 1e-12 )
    {
        EXPECT_TRUE( actual.inexact_equal( expected, tolerance ) )
            << name << ": " << actual.string() << " instead of " << expected.string();
    }

    // mesh must stay declared before attributes: the attributes are created from *mesh in the
    // initializer list, and members are initialized in declaration order.
    struct Block
    {
        explicit Block( std::unique_ptr< TetrahedralSolid3D > solid )
            : mesh{ std::move( solid ) },
              attributes{ detail::create_block_parameterization_attributes( *mesh ) }
        {
        }

        Block( const std::vector< Point3D >& points,
            const std::vector< std::array< index_t, 4 > >& tetrahedra )
            : Block{ build( points, tetrahedra ) }
        {
        }

        // Points are created in the given order, so a vertex index in tetrahedra is the position
        // of its point in points; adjacencies are computed so that polyhedron_adjacent finds the
        // tetrahedron across a shared facet when a search steps over it.
        static std::unique_ptr< TetrahedralSolid3D > build( const std::vector< Point3D >& points,
            const std::vector< std::array< index_t, 4 > >& tetrahedra )
        {
            auto solid = TetrahedralSolid3D::create();
            auto builder = TetrahedralSolidBuilder3D::create( *solid );
            for( const auto& point : points )
            {
                builder->create_point( point );
            }
            for( const auto& tetrahedron : tetrahedra )
            {
                builder->create_tetrahedron( tetrahedron );
            }
            builder->compute_polyhedron_adjacencies();
            return solid;
        }

        const Corners& corners( index_t tetrahedron ) const
        {
            return attributes.corners->value( tetrahedron );
        }

        std::unique_ptr< TetrahedralSolid3D > mesh;
        detail::ParameterizationAttributes< 3 > attributes;
    };

    TEST( FacetFrame, RightHandedFrameOfTheTriangle )
    {
        const Corners corners{ { p3( 0., 0., 0. ), p3( 0., 2., 0. ), p3( 0., 0., 3. ),
            p3( 5., 5., 5. ) } };
        // Worked: direction 0 is unit((0, 2, 0)) = (0, 1, 0), the unit vector towards corner 2 is
        // (0, 0, 1), their cross product (1, 0, 0) is direction 2, and (1, 0, 0) x (0, 1, 0) = (0,
        // 0, 1) is direction 1; all components are 0 or 1, so exact equality holds.
        const auto frame = facet_frame( corners, 0, 1, 2 );
        EXPECT_EQ( frame.direction( 0 ), ( Vector3D{ { 0., 1., 0. } } ) );
        EXPECT_EQ( frame.direction( 1 ), ( Vector3D{ { 0., 0., 1. } } ) );
        EXPECT_EQ( frame.direction( 2 ), ( Vector3D{ { 1., 0., 0. } } ) );
    }

    TEST( FacetFrame, DegenerateTriangleThrows )
    {
        // Collinear corners, corner 1 equal to corner 0, and corner 2 equal to corner 0: in each,
        // an edge or the cross product is the zero vector, whose unit vector divides by zero; the
        // fourth corner is never read.
        const std::vector< Corners > cases{
            { { p3( 0., 0., 0. ), p3( 1., 1., 1. ), p3( 2., 2., 2. ), p3( 0., 0., 1. ) } },
            { { p3( 1., 0., 0. ), p3( 1., 0., 0. ), p3( 2., 3., 2. ), p3( 0., 0., 1. ) } },
            { { p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 1., 0., 0. ), p3( 0., 0., 1. ) } },
        };
        for( const auto& corners : cases )
        {
            try
            {
                facet_frame( corners, 0, 1, 2 );
                // FAIL returns from the test body, so a case that does not throw ends the loop
                // there and later cases are not run.
                FAIL() << "no exception";
            }
            catch( const LumivarException& exception )
            {
                EXPECT_STREQ( exception.what(),
                    "[Point::operator/] Cannot divide Point by something close to zero" );
            }
        }
    }

    TEST( FacetLocalIndices, InTheFacetOrder )
    {
        // The single tetrahedron lists vertices 4, 1, 2, 3 as locals 0 to 3, so facet (3, 4, 2)
        // maps to locals (3, 0, 2), kept in the facet's order rather than sorted.
        const Block block{ { p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0., 0., 1. ),
                               p3( 1., 1., 1. ) },
            { { { 4, 1, 2, 3 } } } };
        const std::array< index_t, 3 > facet{ { 3, 4, 2 } };
        EXPECT_EQ( facet_local_indices( facet, *block.mesh, 0 ),
            ( std::array< local_index_t, 3 >{ { 3, 0, 2 } } ) );
        // Vertex 0 is not in the tetrahedron, so local_vertex runs past its four vertices and
        // throws.
        const std::array< index_t, 3 > outside{ { 3, 0, 2 } };
        EXPECT_THROW( facet_local_indices( outside, *block.mesh, 0 ), absl::bad_optional_access );
    }

    // neighbour is the vertex list of tetrahedron 1, stored its corners before alignment and
    // expected its corners after.
    struct AlignmentCase
    {
        std::string name;
        std::array< index_t, 4 > neighbour;
        Corners stored;
        Corners expected;
    };

    // The current tetrahedron (0, 1, 2, 3) stores (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1);
    // the shared facet lists its vertices 0, 1, 2; the neighbour's other vertex is 4.
    TEST( AlignBlockTetrahedron, SharedVerticesTakeTheTetrahedronValues )
    {
        // Worked example: the shared vertices 0, 1, 2 are stored at (0, 0, 7), (0, 1, 7), (-1, 0,
        // 7), giving a neighbour frame of (0, 1, 0), (-1, 0, 0), (0, 0, 1); the offset (-0.3, 0.2,
        // -1) of vertex 4 has coordinates 0.2, 0.3, -1, and in the current frame (1, 0, 0), (0, 1,
        // 0), (0, 0, 1) they place vertex 4 at (0.2, 0.3, -1), below the facet while the current
        // tetrahedron's own vertex 3 lies above it.
        const std::vector< AlignmentCase > cases{
            { "worked example", { { 4, 0, 1, 2 } },
                { { p3( -0.3, 0.2, 6. ), p3( 0., 0., 7. ), p3( 0., 1., 7. ), p3( -1., 0., 7. ) } },
                { { p3( 0.2, 0.3, -1. ), p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ) } } },
            { "neighbour numbered otherwise", { { 1, 4, 2, 0 } },
                { { p3( 0., 1., 7. ), p3( -0.3, 0.2, 6. ), p3( -1., 0., 7. ), p3( 0., 0., 7. ) } },
                { { p3( 1., 0., 0. ), p3( 0.2, 0.3, -1. ), p3( 0., 1., 0. ), p3( 0., 0., 0. ) } } },
            // A mirrored chart is reflected back across the shared facet.
            { "mirrored chart", { { 4, 0, 1, 2 } },
                { { p3( 0.3, 0.2, 6. ), p3( 0., 0., 7. ), p3( 0., 1., 7. ), p3( 1., 0., 7. ) } },
                { { p3( 0.2, 0.3, -1. ), p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ) } } },
        };
        const Corners current{ { p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ),
            p3( 0., 0., 1. ) } };
        const std::array< index_t, 3 > facet{ { 0, 1, 2 } };
        for( const auto& test : cases )
        {
            Block block{ { p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0., 0., 1. ),
                             p3( 0.2, 0.3, -1. ) },
                { { { 0, 1, 2, 3 } }, test.neighbour } };
            block.attributes.corners->set_value( 0, current );
            block.attributes.corners->set_value( 1, test.stored );
            // Tetrahedron 0 is aligned to, tetrahedron 1 is rewritten, and 4 is the neighbour's
            // vertex off the shared facet.
            align_block_tetrahedron( facet, *block.mesh, *block.attributes.corners, 0, 1, 4 );
            for( std::size_t k = 0; k < 4; k++ )
            {
                expect_point( block.corners( 1 )[k], test.expected[k], test.name, 1e-9 );
            }
            // Only the neighbour's corners may change; the tetrahedron being aligned to keeps its
            // own.
            EXPECT_EQ( block.corners( 0 ), current ) << test.name;
        }
    }

    TEST( AlignBlockTetrahedron, CollinearSharedFacetThrows )
    {
        Block block{ { p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0., 0., 1. ),
                         p3( 0.2, 0.3, -1. ) },
            { { { 0, 1, 2, 3 } }, { { 4, 0, 1, 2 } } } };
        block.attributes.corners->set_value(
            0, { { p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0., 1., 0. ), p3( 0., 0., 1. ) } } );
        const Corners collinear{ { p3( 0., 0., 0. ), p3( 1., 1., 1. ), p3( 2., 2., 2. ),
            p3( 3., 3., 3. ) } };
        // Collinear corners make the neighbour's facet frame throw; that happens before set_value,
        // so the stored corners must come back unchanged.
        block.attributes.corners->set_value( 1, collinear );
        const std::array< index_t, 3 > facet{ { 0, 1, 2 } };
        EXPECT_THROW(
            align_block_tetrahedron( facet, *block.mesh, *block.attributes.corners, 0, 1, 4 ),
            LumivarException );
        EXPECT_EQ( block.corners( 1 ), collinear );
    }

    TEST( FindBlockCell, CubeInsideTheSeedVisitsNothingElse )
    {
        // The seed's chart equals its spatial positions, so points must equal corners; cube [1,
        // 2]^3 has its farthest corner at coordinate sum 6, below the slanted facet's 7, and no
        // facet of the seed meets it.
        Block block{ { p3( 0., 0., 0. ), p3( 7., 0., 0. ), p3( 0., 7., 0. ), p3( 0., 0., 7. ),
                         p3( 7., 7., 7. ) },
            { { { 0, 1, 2, 3 } }, { { 4, 1, 3, 2 } } } };
        block.attributes.corners->set_value(
            0, { { p3( 0., 0., 0. ), p3( 7., 0., 0. ), p3( 0., 7., 0. ), p3( 0., 0., 7. ) } } );
        const Corners other{ { p3( 9., 9., 9. ), p3( 1., 2., 3. ), p3( 5., 1., 0. ),
            p3( 2., 2., 2. ) } };
        // Arbitrary corners that would change if the search rewrote tetrahedron 1, which it never
        // reaches.
        block.attributes.corners->set_value( 1, other );
        const auto cell = find_block_cell( *block.mesh, block.attributes, p3( 1.5, 1.5, 1.5 ), 0 );
        ASSERT_TRUE( cell );
        for( std::size_t k = 0; k < 8; k++ )
        {
            EXPECT_EQ( cell->elements[k], 0u );
            expect_point( cell->points[k], cell->corners[k], "identity chart" );
        }
        EXPECT_EQ( cell->visited.size(), 1u );
        EXPECT_EQ( block.corners( 1 ), other );
    }

    TEST( FindBlockCell, MissingCornerRejectsBorderDoesNot )
    {
        Block block{ { p3( 0., 0., 0. ), p3( 2., 0., 0. ), p3( 0., 2., 0. ), p3( 0., 0., 2. ) },
            { { { 0, 1, 2, 3 } } } };
        // Cube [0, 1]^3 needs corner (1, 1, 1), whose coordinate sum 3 exceeds the facet plane's
        // 2; its distance 1 / sqrt(3) from that plane leaves it outside every tetrahedron.
        block.attributes.corners->set_value(
            0, { { p3( 0., 0., 0. ), p3( 2., 0., 0. ), p3( 0., 2., 0. ), p3( 0., 0., 2. ) } } );
        // Corner (1, 1, 1) lies 0.577 from the only tetrahedron.
        EXPECT_FALSE( find_block_cell( *block.mesh, block.attributes, p3( 0.5, 0.5, 0.5 ), 0 ) );
        // In a larger one every corner is found; the facets that meet the cube on the border
        // do not reject it.
        Block bigger{ { p3( 0., 0., 0. ), p3( 3., 0., 0. ), p3( 0., 3., 0. ), p3( 0., 0., 3. ) },
            { { { 0, 1, 2, 3 } } } };
        // With side 3, corner (1, 1, 1) lies on the slanted facet and three cube faces lie on the
        // axis facets, which have no neighbour to step to.
        bigger.attributes.corners->set_value(
            0, { { p3( 0., 0., 0. ), p3( 3., 0., 0. ), p3( 0., 3., 0. ), p3( 0., 0., 3. ) } } );
        EXPECT_TRUE( find_block_cell( *bigger.mesh, bigger.attributes, p3( 0.5, 0.5, 0.5 ), 0 ) );
    }

    // Solves the 3 x 3 system [e1 e2 e3] x = r by Cramer's rule.
    std::array< double, 3 > solve( const std::array< Vector3D, 3 >& columns, const Vector3D& r )
    {
        // The triple product of the columns; each unknown below replaces one column by r in the
        // same product.
        const auto det = columns[0].dot( columns[1].cross( columns[2] ) );
        return { { r.dot( columns[1].cross( columns[2] ) ) / det,
            columns[0].dot( r.cross( columns[2] ) ) / det,
            columns[0].dot( columns[1].cross( r ) ) / det } };
    }

    // The affine map taking the four parameter corners to the four points.
    Point3D chart_to_space(
        const Point3D& point, const Corners& corners, const std::array< Point3D, 4 >& points )
    {
        std::array< Vector3D, 3 > edges;
        for( std::size_t k = 0; k < 3; k++ )
        {
            edges[k] = Vector3D{ corners[0], corners[k + 1] };
        }
        // Weights are the coordinates of point along the three corner edges from corner 0; the
        // same weights applied to the point edges give the affine image, exact for any
        // non-degenerate corners.
        const auto weights = solve( edges, Vector3D{ corners[0], point } );
        auto result = points[0];
        for( std::size_t k = 0; k < 3; k++ )
        {
            result += ( points[k + 1] - points[0] ) * weights[k];
        }
        return result;
    }

    // One of the 48 signed permutations of the axes (half of them mirrors), and a whole shift.
    struct Chart
    {
        // Output axis d takes input axis axes[d], times signs[d], plus shift[d]; with integer
        // shifts every integer point maps to an integer point, so unit cells of one chart are unit
        // cells of another.
        Point3D apply( const Point3D& point ) const
        {
            Point3D result;
            for( local_index_t d = 0; d < 3; d++ )
            {
                result.set_value( d, signs[d] * point.value( axes[d] ) + shift[d] );
            }
            return result;
        }

        std::array< local_index_t, 3 > axes{ { 0, 1, 2 } };
        std::array< double, 3 > signs{ { 1., 1., 1. } };
        std::array< double, 3 > shift{ { 0., 0., 0. } };
    };

    Chart random_chart( std::mt19937& random )
    {
        static const std::array< std::array< local_index_t, 3 >, 6 > permutations{
            { { { 0, 1, 2 } }, { { 0, 2, 1 } }, { { 1, 0, 2 } }, { { 1, 2, 0 } }, { { 2, 0, 1 } },
                { { 2, 1, 0 } } }
        };
        // Shifts are whole numbers from -3 to 3, so charts differ by integer translations.
        std::uniform_int_distribution< int > shift{ -3, 3 };
        Chart chart;
        chart.axes = permutations[random() % 6];
        for( local_index_t d = 0; d < 3; d++ )
        {
            chart.signs[d] = random() % 2 == 0 ? 1. : -1.;
            chart.shift[d] = shift( random );
        }
        return chart;
    }

    // nb_cells is passed to create_tetrahedral_box, size is the side of the expected cubes in
    // space, own_charts gives each tetrahedron a random chart, and moved applies motion to the
    // mesh points after the corners are stored.
    struct BoxCase
    {
        std::string name;
        index_t nb_cells;
        double size;
        bool own_charts;
        bool moved;
    };

    // The box fixture (unit cells) whose tetrahedra store the vertex positions divided by
    // size, each through its own chart when asked, and optionally moved in space afterwards.
    // Searching every candidate of every tetrahedron, as the extraction does, gives exactly
    // the cubes of side size, each corner where the seed's chart puts it.
    TEST( FindBlockCell, EveryCandidateOfABoxFindsItsCubes )
    {
        const std::vector< BoxCase > cases{
            { "identity charts", 2, 1., false, false },
            { "own charts", 2, 1., true, false },
            { "own charts, cubes of two cells", 4, 2., true, false },
            { "own charts, box moved", 3, 1., true, true },
        };
        const auto motion = ostrel::fixtures::RigidTransform::rotation_about_axis(
            Vector3D{ { -1., 2., 0.5 } }, 1.1, Vector3D{ { 3., 0., -2. } } );
        for( const auto& test : cases )
        {
            Block block{ ostrel::fixtures::create_tetrahedral_box( test.nb_cells ) };
            const auto& mesh = *block.mesh;
            std::vector< Point3D > grid;
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                grid.push_back( mesh.point( v ) );
            }
            // A fixed seed makes every run draw the same charts.
            std::mt19937 random{ 3 };
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                const auto chart = test.own_charts ? random_chart( random ) : Chart{};
                Corners corners;
                for( local_index_t k = 0; k < 4; k++ )
                {
                    const auto& point = grid[mesh.polyhedron_vertex( { t, k } )];
                    // Dividing by size makes one chart unit span size space units, so size 2
                    // expects cubes of two cells.
                    corners[k] = chart.apply( point / test.size );
                }
                block.attributes.corners->set_value( t, corners );
            }
            // Only the mesh moves; grid keeps the unmoved positions, which the expectations use
            // before motion is applied to them.
            if( test.moved )
            {
                auto builder = TetrahedralSolidBuilder3D::create( *block.mesh );
                for( index_t v = 0; v < mesh.nb_vertices(); v++ )
                {
                    builder->set_point( v, motion.apply( grid[v] ) );
                }
            }

            // Each found cube is recorded by its lowest integer corner, in units of size; 1000
            // starts above any index this box can produce.
            std::set< std::array< long, 3 > > cubes;
            index_t nb_cells{ 0 };
            for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
            {
                ASSERT_FALSE( has_singular_facet( mesh, *block.attributes.singularities, t ) );
                const auto seed = block.corners( t );
                std::array< Point3D, 4 > seed_grid;
                for( local_index_t k = 0; k < 4; k++ )
                {
                    seed_grid[k] = grid[mesh.polyhedron_vertex( { t, k } )];
                }
                for( const auto& centre : detail::cell_centre_candidates( seed ) )
                {
                    const auto cell = find_block_cell( mesh, block.attributes, centre, t );
                    ASSERT_TRUE( cell ) << test.name << ": tetrahedron " << t;
                    nb_cells++;
                    std::array< long, 3 > lowest{ { 1000, 1000, 1000 } };
                    for( std::size_t k = 0; k < 8; k++ )
                    {
                        // The seed's affine map from its stored corners to its unmoved points
                        // predicts where each parameter corner lies in space.
                        const auto expected = chart_to_space( cell->corners[k], seed, seed_grid );
                        if( !test.own_charts )
                        {
                            expect_point( expected, cell->corners[k] * test.size, test.name, 1e-9 );
                        }
                        expect_point( cell->points[k],
                            test.moved ? motion.apply( expected ) : expected, test.name, 1e-9 );
                        // Each corner must lie within 1e-9 of the tetrahedron it was assigned to,
                        // checked on the mesh as it stands, moved or not.
                        EXPECT_LE( std::get< 0 >( point_tetrahedron_distance(
                                       cell->points[k], mesh.tetrahedron( cell->elements[k] ) ) ),
                            1e-9 )
                            << test.name;
                        for( local_index_t d = 0; d < 3; d++ )
                        {
                            // A corner must sit on the grid of side size: for size 2, an expected
                            // x of 2 gives index 1, and 1 x 2 must match within 1e-9.
                            const auto index = std::lround( expected.value( d ) / test.size );
                            EXPECT_NEAR( expected.value( d ), index * test.size, 1e-9 );
                            lowest[d] = std::min( lowest[d], index );
                        }
                    }
                    // The corner order: corner 1 one side away from corner 0, corner 6 the
                    // opposite corner of the cube.
                    EXPECT_NEAR(
                        point_point_distance( cell->points[0], cell->points[1] ), test.size, 1e-9 );
                    EXPECT_NEAR( point_point_distance( cell->points[0], cell->points[6] ),
                        test.size * std::sqrt( 3. ), 1e-9 );
                    cubes.insert( lowest );
                }
            }
            // Worked: 4 cells with size 2 give 2 cubes per axis, 8 in all; 3 cells with size 1
            // give 27.
            const auto nb_cubes = static_cast< long >( test.nb_cells / test.size );
            std::set< std::array< long, 3 > > expected;
            for( long i = 0; i < nb_cubes; i++ )
            {
                for( long j = 0; j < nb_cubes; j++ )
                {
                    for( long k = 0; k < nb_cubes; k++ )
                    {
                        expected.insert( { { i, j, k } } );
                    }
                }
            }
            EXPECT_EQ( cubes, expected ) << test.name;
            // Several candidates of several seeds find the same cube, so the count of successful
            // searches only bounds the distinct cubes from below.
            EXPECT_GE( nb_cells, expected.size() ) << test.name;
        }
    }

    TEST( FindBlockCell, TetrahedronWithASingularFacetRejectsTheCubesThatReachIt )
    {
        Block block{ ostrel::fixtures::create_tetrahedral_box( 3 ) };
        const auto& mesh = *block.mesh;
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            Corners corners;
            for( local_index_t k = 0; k < 4; k++ )
            {
                // Corners equal spatial positions, so every chart is the identity and no search
                // rewrites a tetrahedron's corners to other values.
                corners[k] = mesh.point( mesh.polyhedron_vertex( { t, k } ) );
            }
            block.attributes.corners->set_value( t, corners );
        }
        // The facet shared by tetrahedra 0 and 1, inside cell (0, 0, 0).
        absl::optional< index_t > shared;
        for( local_index_t f = 0; f < 4; f++ )
        {
            if( mesh.polyhedron_adjacent( { 0, f } ) == absl::optional< index_t >{ 1 } )
            {
                shared =
                    mesh.facets().facet_from_vertices( mesh.polyhedron_facet_vertices( { 0, f } ) );
            }
        }
        ASSERT_TRUE( shared );
        // A facet belongs to both tetrahedra beside it, so flagging it makes tetrahedra 0 and 1
        // singular and, as checked next, no others.
        block.attributes.singularities->set_value( shared.value(), true );
        const auto& singularities = *block.attributes.singularities;
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            EXPECT_EQ( has_singular_facet( mesh, singularities, t ), t < 2 ) << t;
        }

        // Cube (0, 0, 0): its remaining seeds all reach tetrahedron 0 or 1. Cube (2, 2, 2)
        // lies away from them.
        for( index_t t = 2; t < 6; t++ )
        {
            EXPECT_FALSE( find_block_cell( mesh, block.attributes, p3( 0.5, 0.5, 0.5 ), t ) );
        }
        const index_t far_cell = 26;
        // Tetrahedra 6 * 26 to 6 * 26 + 5 are taken as the six of cell 26, the one of centre (2.5,
        // 2.5, 2.5); from them the search stays away from tetrahedra 0 and 1 and succeeds.
        for( index_t t = 6 * far_cell; t < 6 * far_cell + 6; t++ )
        {
            EXPECT_TRUE( find_block_cell( mesh, block.attributes, p3( 2.5, 2.5, 2.5 ), t ) );
        }
    }

    struct BoxFacetCase
    {
        std::string name;
        // Corner coordinates drawn from this, per tetrahedron.
        std::function< Point3D( std::mt19937& ) > corner;
    };

    // The cube of the cell around (0.5, 0.5, 0.5), and also an empty box and a flat one,
    // met by the facets of many tetrahedra: on the grid, the grid give or take rounding, on
    // the cube's faces, anywhere near, or with coordinates that are not numbers, infinite
    // or huge. The shortcuts give the box's own answer every time.
    TEST( BoxFacetTest, AnswersAsTheBox )
    {
        constexpr double nan = std::numeric_limits< double >::quiet_NaN();
        constexpr double inf = std::numeric_limits< double >::infinity();
        // boxes[1] gets no points and stays empty; boxes[2] has no thickness on z, at z = 0.5.
        std::vector< BoundingBox3D > boxes( 3 );
        boxes[0].add_point( p3( 0, 0, 0 ) );
        boxes[0].add_point( p3( 1, 1, 1 ) );
        boxes[2].add_point( p3( 0, 0, 0.5 ) );
        boxes[2].add_point( p3( 1, 1, 0.5 ) );
        // Lattice values -1 to 2 put grid points on, inside and one step around the unit cube.
        std::uniform_int_distribution< int > lattice{ -1, 2 };
        std::uniform_real_distribution< double > near{ -0.7, 1.7 };
        // Offsets of at most 1e-10 move grid points just off the faces and edges, where rounding
        // decides the shortcut tests.
        std::uniform_real_distribution< double > noise{ -1e-10, 1e-10 };
        std::bernoulli_distribution rare{ 0.1 };
        const auto on_grid = [&]( std::mt19937& random ) {
            return p3( lattice( random ), lattice( random ), lattice( random ) );
        };
        const std::vector< BoxFacetCase > cases{
            { "grid points", on_grid },
            { "grid points off by rounding",
                [&]( std::mt19937& random ) {
                    const auto point = on_grid( random );
                    return p3( point.value( 0 ) + noise( random ),
                        point.value( 1 ) + noise( random ), point.value( 2 ) + noise( random ) );
                } },
            { "points on the cube's faces",
                [&]( std::mt19937& random ) {
                    auto point = p3( near( random ), near( random ), near( random ) );
                    // One coordinate is forced to exactly 0 or 1, so the point lies on the plane
                    // of a cube face.
                    point.set_value( random() % 3, static_cast< double >( random() % 2 ) );
                    return point;
                } },
            { "points near the cube",
                [&]( std::mt19937& random ) {
                    return p3( near( random ), near( random ), near( random ) );
                } },
            { "some not numbers, infinite or huge",
                [&]( std::mt19937& random ) {
                    auto point = p3( near( random ), near( random ), near( random ) );
                    if( rare( random ) )
                    {
                        // Non-finite values and magnitudes beyond the 1e100 bound must skip the
                        // inside-vertex shortcut and still agree with the box.
                        const std::array< double, 5 > odd{ { nan, inf, -inf, 1e200, -3e101 } };
                        point.set_value( random() % 3, odd[random() % odd.size()] );
                    }
                    return point;
                } },
        };
        std::mt19937 random{ 3 };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            // Each of the 3000 draws checks four facets against each of the three boxes.
            for( int t = 0; t < 3000; t++ )
            {
                Corners corners;
                for( auto& corner : corners )
                {
                    corner = test.corner( random );
                }
                for( const auto& box : boxes )
                {
                    const detail::BoxFacetTest facets{ box, corners };
                    for( local_index_t f = 0; f < 4; f++ )
                    {
                        // The local vertices of facet f as the tetrahedron kind lists them, so the
                        // triangles are the same facets a search tests.
                        const auto& local = ostrel::detail::tetrahedron_kind.facet_vertices[f];
                        const std::array< local_index_t, 3 > triangle{ { local[0], local[1],
                            local[2] } };
                        // ASSERT stops at the first disagreement, reporting all four corners and
                        // the facet number.
                        ASSERT_EQ( facets.meets( triangle ),
                            box.intersects( Triangle3D{
                                corners[local[0]], corners[local[1]], corners[local[2]] } ) )
                            << corners[0].string() << ", " << corners[1].string() << ", "
                            << corners[2].string() << ", " << corners[3].string() << " facet "
                            << static_cast< int >( f );
                    }
                }
            }
        }
    }
} // namespace
