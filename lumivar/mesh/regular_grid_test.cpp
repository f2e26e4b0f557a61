/*
 * Tests regular grids and their scalar functions. It covers creation checks on counts, lengths and
 * coordinates, vertex numbering with axis 0 fastest, and cell corners numbered by bits. It also
 * covers point-to-cell lookup on shared faces, inexact vertex coordinates and non-finite points,
 * plus shape functions, border vertices, and the create and find rules of scalar functions. A
 * helper derives the expected cells around a vertex from its indices, and the lookup tests compare
 * against it.
 */
#include "lumivar/mesh/regular_grid.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/regular_grid_scalar_function.h"
#include "lumivar/testing/grid_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::Point2D;
    using ostrel::Point3D;
    using ostrel::RegularGrid2D;
    using ostrel::RegularGrid3D;

    using Cells2 = std::vector< std::array< index_t, 2 > >;
    using Cells3 = std::vector< std::array< index_t, 3 > >;

    // Quiet NaN and infinity feed the creation and lookup cases that must reject non-finite
    // values.
    constexpr double NaN = std::numeric_limits< double >::quiet_NaN();
    constexpr double INF = std::numeric_limits< double >::infinity();

    // Cells of length 1 along x and 0.5 along y from the origin, so vertex (i, j) sits at (i, 0.5
    // j).
    std::unique_ptr< RegularGrid2D > grid_2d( const std::array< index_t, 2 >& nb_vertices )
    {
        return RegularGrid2D::create( Point2D{ { 0, 0 } }, nb_vertices, { { 1, 0.5 } } );
    }

    // Unit cells from the origin, so each vertex's position equals its indices.
    std::unique_ptr< RegularGrid3D > unit_grid_3d( const std::array< index_t, 3 >& nb_vertices )
    {
        return RegularGrid3D::create( Point3D{}, nb_vertices, { { 1, 1, 1 } } );
    }

    // The cells whose corners include the vertex, in increasing cell index, axis 0 fastest.
    template < index_t D >
    std::vector< std::array< index_t, D > > cells_around_vertex(
        const ostrel::RegularGrid< D >& grid, index_t vertex )
    {
        // Throws for a vertex outside the grid, through indices_of_vertex.
        const auto indices = grid.indices_of_vertex( vertex );
        std::vector< std::array< index_t, D > > result;
        // Tries all 2^D choices of lower or upper cell per axis; for D = 2, combinations 0 to 3
        // give (lower, lower), (upper, lower), (lower, upper), (upper, upper).
        for( index_t combination = 0; combination < ( 1u << D ); combination++ )
        {
            std::array< index_t, D > cell;
            bool valid{ true };
            for( local_index_t d = 0; d < D; d++ )
            {
                // Bit d clear: the cell below the vertex along d.
                const bool upper = ( combination >> d ) & 1u;
                // A vertex on the lower face along d has no cell below it.
                if( !upper && indices[d] == 0 )
                {
                    valid = false;
                }
                // A vertex on the upper face, where its index equals the cell count, has no cell
                // above it; with 4 vertices there are 3 cells, so index 3 is excluded.
                if( upper && indices[d] == grid.nb_cells_in_direction( d ) )
                {
                    valid = false;
                }
                // Computed even for dropped choices, where indices[d] - 1 may wrap around; such
                // cells never reach the result because valid is false.
                cell[d] = upper ? indices[d] : indices[d] - 1;
            }
            if( valid )
            {
                result.push_back( cell );
            }
        }
        return result;
    }

    TEST( RegularGrid, CreationRejectsInvalidGrids )
    {
        struct Case
        {
            const char* what;
            Point2D origin;
            std::array< index_t, 2 > nb_vertices;
            std::array< double, 2 > lengths;
        };
        // Each case breaks one rule: 65535 * 65537 = 2^32 - 1 reaches NO_ID, 100000 squared is
        // 10^10, 1e308 + 3 * 1e308 is infinite, and near 1e17 doubles are 16 apart, so unit steps
        // do not move the coordinate.
        const Case cases[] = {
            { "one vertex along an axis", Point2D{}, { { 1, 4 } }, { { 1, 1 } } },
            { "no vertex along an axis", Point2D{}, { { 4, 0 } }, { { 1, 1 } } },
            { "zero length", Point2D{}, { { 4, 4 } }, { { 0, 1 } } },
            { "negative length", Point2D{}, { { 4, 4 } }, { { 1, -1 } } },
            { "NaN length", Point2D{}, { { 4, 4 } }, { { NaN, 1 } } },
            { "infinite length", Point2D{}, { { 4, 4 } }, { { 1, INF } } },
            { "vertex count reaching NO_ID", Point2D{}, { { 65535, 65537 } }, { { 1, 1 } } },
            { "vertex count over 32 bits", Point2D{}, { { 100000, 100000 } }, { { 1, 1 } } },
            { "NaN origin", Point2D{ { NaN, 0 } }, { { 4, 4 } }, { { 1, 1 } } },
            { "infinite origin", Point2D{ { 0, -INF } }, { { 4, 4 } }, { { 1, 1 } } },
            { "far corner overflows", Point2D{ { 1e308, 0 } }, { { 4, 4 } }, { { 1e308, 1 } } },
            { "cells too small for the coordinates", Point2D{ { 1e17, 0 } }, { { 4, 4 } },
                { { 1, 1 } } },
        };
        // Each case's name is printed when it fails to throw.
        for( const auto& test : cases )
        {
            EXPECT_THROW( RegularGrid2D::create( test.origin, test.nb_vertices, test.lengths ),
                ostrel::LumivarException )
                << test.what;
        }
        // 2000^3 = 8 * 10^9 vertices also exceed 32-bit numbering in 3D.
        EXPECT_THROW( RegularGrid3D::create( Point3D{}, { { 2000, 2000, 2000 } }, { { 1, 1, 1 } } ),
            ostrel::LumivarException );
    }

    TEST( RegularGrid, LargestGridStillNumbersItsVertices )
    {
        // 65535 * 65536 = NO_ID - 65535: the positions are not stored, so this is cheap.
        const auto grid = grid_2d( { { 65535, 65536 } } );
        EXPECT_EQ( grid->nb_vertices(), 4294901760u );
        const auto last = grid->nb_vertices() - 1;
        // The last vertex has the top index on each axis: 65535 * 65535 + 65534 equals the count
        // minus one.
        EXPECT_EQ( grid->vertex_of_indices( { { 65534, 65535 } } ), last );
        EXPECT_EQ(
            grid->indices_of_vertex( last ), ( std::array< index_t, 2 >{ { 65534, 65535 } } ) );
        // Even for this grid no positions attribute exists; point computes positions from indices.
        EXPECT_FALSE( grid->vertex_attribute_manager().attribute_exists( "points" ) );
    }

    TEST( RegularGrid, DescribesItsLattice )
    {
        const auto grid = RegularGrid3D::create(
            Point3D{ { 1, -2, 0.5 } }, { { 3, 4, 5 } }, { { 0.5, 2, 0.25 } } );
        // Each dimension reports the name set by its own type_name_static.
        EXPECT_EQ( grid->mesh_type_name(), "RegularGrid3D" );
        EXPECT_EQ( grid_2d( { { 2, 2 } } )->mesh_type_name(), "RegularGrid2D" );
        // 3 * 4 * 5 = 60 vertices and 2 * 3 * 4 = 24 cells.
        EXPECT_EQ( grid->nb_vertices(), 60u );
        EXPECT_EQ( grid->nb_cells(), 24u );
        EXPECT_EQ( grid->nb_vertices_in_direction( 1 ), 4u );
        EXPECT_EQ( grid->nb_cells_in_direction( 2 ), 4u );
        EXPECT_EQ( grid->cell_length_in_direction( 1 ), 2. );
        EXPECT_EQ( grid->cell_size(), 0.25 );
        EXPECT_EQ( grid->origin(), Point3D( { 1, -2, 0.5 } ) );
        // Origin plus indices times lengths: (1 + 2 * 0.5, -2 + 3 * 2, 0.5 + 4 * 0.25) = (2, 4,
        // 1.5).
        EXPECT_EQ( grid->grid_point( { { 2, 3, 4 } } ), Point3D( { 2, 4, 1.5 } ) );
    }

    TEST( RegularGrid, IndexConversionsRoundTripWithAxisZeroFastest )
    {
        const auto grid = unit_grid_3d( { { 3, 4, 5 } } );
        // Strides are 1, 3 and 3 * 4 = 12 for the three axes of a 3 x 4 x 5 grid.
        EXPECT_EQ( grid->vertex_of_indices( { { 1, 0, 0 } } ), 1u );
        EXPECT_EQ( grid->vertex_of_indices( { { 0, 1, 0 } } ), 3u );
        EXPECT_EQ( grid->vertex_of_indices( { { 0, 0, 1 } } ), 12u );
        // Every vertex round-trips, and its position equals its indices because the grid has unit
        // cells at the origin.
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            const auto indices = grid->indices_of_vertex( v );
            EXPECT_EQ( grid->vertex_of_indices( indices ), v );
            EXPECT_EQ( grid->point( v ), grid->grid_point( indices ) );
            EXPECT_EQ( grid->point( v ),
                Point3D( { static_cast< double >( indices[0] ), static_cast< double >( indices[1] ),
                    static_cast< double >( indices[2] ) } ) );
        }
        // 60 is one past the last vertex, and NO_ID is rejected like any other out-of-range
        // vertex.
        EXPECT_THROW( grid->indices_of_vertex( 60 ), ostrel::LumivarException );
        EXPECT_THROW( grid->indices_of_vertex( ostrel::NO_ID ), ostrel::LumivarException );
        EXPECT_THROW( grid->point( 60 ), ostrel::LumivarException );
        // An index equal to the vertex count on each axis, or NO_ID, must be rejected by both
        // index-taking calls.
        for( const auto& outside : { std::array< index_t, 3 >{ { 3, 0, 0 } },
                 std::array< index_t, 3 >{ { 0, 4, 0 } }, std::array< index_t, 3 >{ { 0, 0, 5 } },
                 std::array< index_t, 3 >{ { ostrel::NO_ID, 0, 0 } } } )
        {
            EXPECT_THROW( grid->vertex_of_indices( outside ), ostrel::LumivarException );
            EXPECT_THROW( grid->grid_point( outside ), ostrel::LumivarException );
        }
    }

    TEST( RegularGrid, CellCornersFollowTheBitsOfTheirNumber )
    {
        // 4 x 3 vertices make 3 x 2 cells; cell (1, 0) has corners in vertex columns 1 and 2 and
        // rows 0 and 1.
        const auto grid = grid_2d( { { 4, 3 } } );
        const std::array< index_t, 2 > cell{ { 1, 0 } };
        // Corner k takes the upper vertex along axis d when bit d of k is set: k = 1 steps in x, k
        // = 2 in y, k = 3 in both.
        const std::array< std::array< index_t, 2 >, 4 > expected{ { { { 1, 0 } }, { { 2, 0 } },
            { { 1, 1 } }, { { 2, 1 } } } };
        for( local_index_t k = 0; k < 4; k++ )
        {
            EXPECT_EQ( grid->cell_vertex_indices( cell, k ), expected[k] );
            EXPECT_EQ( grid->cell_vertex( cell, k ), grid->vertex_of_indices( expected[k] ) );
        }
        // Corner 4 would need a third bit, absent in 2D; cells (3, 0) and (0, 2) lie past the 3 x
        // 2 cells.
        EXPECT_THROW( grid->cell_vertex_indices( cell, 4 ), ostrel::LumivarException );
        EXPECT_THROW( grid->cell_vertex_indices( { { 3, 0 } }, 0 ), ostrel::LumivarException );
        EXPECT_THROW( grid->cell_vertex_indices( { { 0, 2 } }, 0 ), ostrel::LumivarException );

        const auto grid3 = unit_grid_3d( { { 3, 3, 3 } } );
        // Corner 6 is binary 110: lower along x and upper along y and z, so cell (1, 0, 1) gives
        // vertex (1, 1, 2).
        EXPECT_EQ( grid3->cell_vertex_indices( { { 1, 0, 1 } }, 6 ),
            ( std::array< index_t, 3 >{ { 1, 1, 2 } } ) );
        EXPECT_THROW( grid3->cell_vertex_indices( { { 0, 0, 0 } }, 8 ), ostrel::LumivarException );
    }

    TEST( RegularGrid, CellsOfPointsIn2D )
    {
        // Vertices at x = 0, 1, 2, 3 and y = 0, 0.5, 1: 3 x 2 cells.
        const auto grid = grid_2d( { { 4, 3 } } );
        using Cells = std::vector< std::array< index_t, 2 > >;
        struct Case
        {
            const char* what;
            Point2D point;
            Cells cells;
        };
        // A point on a shared face or vertex belongs to every cell touching it, listed axis 0
        // fastest; points just past the border, or with a non-finite coordinate, belong to none.
        const std::vector< Case > cases = {
            { "interior", Point2D{ { 1.5, 0.25 } }, { { { 1, 0 } } } },
            { "shared face", Point2D{ { 1, 0.25 } }, { { { 0, 0 } }, { { 1, 0 } } } },
            { "shared horizontal face", Point2D{ { 2.5, 0.5 } }, { { { 2, 0 } }, { { 2, 1 } } } },
            { "shared vertex", Point2D{ { 1, 0.5 } },
                { { { 0, 0 } }, { { 1, 0 } }, { { 0, 1 } }, { { 1, 1 } } } },
            { "outer face", Point2D{ { 0, 0.7 } }, { { { 0, 1 } } } },
            { "outer corner", Point2D{ { 3, 1 } }, { { { 2, 1 } } } },
            { "vertex on the outer face", Point2D{ { 2, 0 } }, { { { 1, 0 } }, { { 2, 0 } } } },
            { "just outside below", Point2D{ { -1e-300, 0.5 } }, {} },
            { "just outside above", Point2D{ { std::nextafter( 3., 4. ), 0.2 } }, {} },
            { "outside along y", Point2D{ { 1, 1.5 } }, {} },
            { "NaN", Point2D{ { NaN, 0.2 } }, {} },
            { "NaN second", Point2D{ { 0.5, NaN } }, {} },
            { "infinite", Point2D{ { INF, 0.2 } }, {} },
        };
        for( const auto& test : cases )
        {
            // The returned range is copied into a vector to compare it with the expected list.
            const auto cells = grid->cells( test.point );
            EXPECT_EQ( Cells( cells.begin(), cells.end() ), test.cells ) << test.what;
        }
    }

    TEST( RegularGrid, CellsOfPointsOnSharedEdgesAndCornersIn3D )
    {
        const auto grid = unit_grid_3d( { { 3, 3, 3 } } );
        using Cells = std::vector< std::array< index_t, 3 > >;
        // A point on the edge x = 1, y = 1 inside the first z layer touches the four cells around
        // that edge.
        auto edge = grid->cells( Point3D{ { 1, 1, 0.5 } } );
        EXPECT_EQ( Cells( edge.begin(), edge.end() ),
            ( Cells{ { { 0, 0, 0 } }, { { 1, 0, 0 } }, { { 0, 1, 0 } }, { { 1, 1, 0 } } } ) );
        // The interior vertex (1, 1, 1) touches all eight cells around it, expected in the order
        // built below with i fastest.
        auto corner = grid->cells( Point3D{ { 1, 1, 1 } } );
        Cells all;
        for( index_t k = 0; k < 2; k++ )
        {
            for( index_t j = 0; j < 2; j++ )
            {
                for( index_t i = 0; i < 2; i++ )
                {
                    all.push_back( { { i, j, k } } );
                }
            }
        }
        EXPECT_EQ( Cells( corner.begin(), corner.end() ), all );
        // z = 2.5 is beyond the top vertex layer at z = 2.
        EXPECT_TRUE( grid->cells( Point3D{ { 1, 1, 2.5 } } ).empty() );
    }

    TEST( RegularGrid, PointsOnVertexCoordinatesAreInEveryAdjacentCell )
    {
        // 0.1 steps are not exact: 0.1 + 2 * 0.1 is not 0.3, and the test must follow the
        // computed vertex coordinates, not the decimal ones.
        const auto grid =
            RegularGrid2D::create( Point2D{ { 0.1, -0.7 } }, { { 7, 5 } }, { { 0.1, 0.3 } } );
        // Each vertex's computed position must fall in exactly the cells the helper derives from
        // its indices, so the lookup must agree with the positions as computed, not as decimals.
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            const auto cells = grid->cells( grid->point( v ) );
            const auto expected = cells_around_vertex( *grid, v );
            EXPECT_EQ( Cells2( cells.begin(), cells.end() ), expected ) << "vertex " << v;
        }
        const auto vertex_x = grid->grid_point( { { 2, 0 } } ).value( 0 );
        // The largest double below the x of vertex column 2 must lie only in cell column 1.
        const auto below = std::nextafter( vertex_x, 0. );
        const auto cells = grid->cells( Point2D{ { below, -0.5 } } );
        ASSERT_EQ( cells.size(), 1u );
        EXPECT_EQ( cells[0], ( std::array< index_t, 2 >{ { 1, 0 } } ) );

        // Repeats the vertex check on a 3D grid from the fixtures.
        const auto grid3 = ostrel::fixtures::create_anisotropic_grid< 3 >( { { 4, 3, 3 } } );
        for( index_t v = 0; v < grid3->nb_vertices(); v++ )
        {
            const auto cells3 = grid3->cells( grid3->point( v ) );
            EXPECT_EQ( Cells3( cells3.begin(), cells3.end() ), cells_around_vertex( *grid3, v ) );
        }
    }

    template < index_t D >
    void check_shape_functions( const ostrel::RegularGrid< D >& grid )
    {
        // Only samples.points is read below.
        const auto samples = ostrel::fixtures::scattered_constraint_samples< D >(
            grid, 50, []( const ostrel::Point< D >& ) { return 0.; }, 7 );
        // A D-linear function: constant, linear and product terms.
        const auto multilinear = []( const ostrel::Point< D >& p ) {
            double value{ 0.5 };
            double product{ 1 };
            for( local_index_t d = 0; d < D; d++ )
            {
                // For D = 2 this is 0.5 + 1.5 x + 2.5 y - 0.75 x y, which D-linear interpolation
                // on a cell reproduces up to rounding.
                value += ( d + 1.5 ) * p.value( d );
                product *= p.value( d );
            }
            return value - 0.75 * product;
        };
        for( const auto& point : samples.points )
        {
            const auto cells = grid.cells( point );
            // Every sample lies in the grid, so it must belong to at least one cell.
            ASSERT_FALSE( cells.empty() );
            for( const auto& cell : cells )
            {
                double sum{ 0 };
                double interpolated{ 0 };
                // The 2^D corner weights must lie in [0, 1], sum to 1, and rebuild the function
                // from its corner values.
                for( local_index_t k = 0; k < ( 1u << D ); k++ )
                {
                    const auto weight =
                        ostrel::detail::shape_function_value( grid, cell, k, point );
                    EXPECT_GE( weight, 0. );
                    EXPECT_LE( weight, 1. );
                    sum += weight;
                    interpolated += weight
                        * multilinear( grid.grid_point( grid.cell_vertex_indices( cell, k ) ) );
                }
                EXPECT_NEAR( sum, 1., 1e-14 );
                EXPECT_NEAR( interpolated, multilinear( point ), 1e-12 );
            }
        }
        // Exactly 1 at its own corner and 0 at the others, on every cell.
        for( index_t c = 0; c < grid.nb_cells(); c++ )
        {
            // Splits the flat cell number into per-axis cell indices, axis 0 fastest; with 3 x 2
            // cells, c = 4 gives (4 % 3, 1 % 2) = (1, 1).
            std::array< index_t, D > cell;
            auto rest = c;
            for( local_index_t d = 0; d < D; d++ )
            {
                cell[d] = rest % grid.nb_cells_in_direction( d );
                rest /= grid.nb_cells_in_direction( d );
            }
            for( local_index_t k = 0; k < ( 1u << D ); k++ )
            {
                for( local_index_t corner = 0; corner < ( 1u << D ); corner++ )
                {
                    const auto at_corner =
                        grid.grid_point( grid.cell_vertex_indices( cell, corner ) );
                    // Compared exactly: at the corners the shape functions must be exactly 1 or 0,
                    // with no rounding.
                    EXPECT_EQ( ostrel::detail::shape_function_value( grid, cell, k, at_corner ),
                        k == corner ? 1. : 0. );
                }
            }
        }
    }

    TEST( RegularGrid, ShapeFunctionsInterpolateMultilinearFunctions )
    {
        // Covers two fixture grids and the grid with inexact 0.1 steps.
        check_shape_functions( *ostrel::fixtures::create_anisotropic_grid< 2 >( { { 6, 4 } } ) );
        check_shape_functions( *ostrel::fixtures::create_anisotropic_grid< 3 >( { { 4, 3, 5 } } ) );
        check_shape_functions(
            *RegularGrid2D::create( Point2D{ { 0.1, -0.7 } }, { { 7, 5 } }, { { 0.1, 0.3 } } ) );

        const auto grid = grid_2d( { { 4, 3 } } );
        const Point2D point{ { 0.5, 0.25 } };
        // Corner 4 does not exist in 2D, and cell (3, 0) is past the 3 cells along x; both throw.
        EXPECT_THROW( ostrel::detail::shape_function_value( *grid, { { 0, 0 } }, 4, point ),
            ostrel::LumivarException );
        EXPECT_THROW( ostrel::detail::shape_function_value( *grid, { { 3, 0 } }, 0, point ),
            ostrel::LumivarException );
    }

    TEST( RegularGrid, BorderVertices )
    {
        const auto square = grid_2d( { { 3, 3 } } );
        // A 3 x 3 square has 9 vertices, all but the middle one, vertex 4, on the border.
        EXPECT_EQ( square->nb_vertices_on_borders(), 8u );
        for( index_t v = 0; v < 9; v++ )
        {
            EXPECT_EQ( square->is_vertex_on_border( v ), v != 4 ) << v;
        }

        const auto grid = unit_grid_3d( { { 3, 4, 5 } } );
        // The interior vertices form a 1 x 2 x 3 block, so 60 - 6 = 54 lie on the border.
        EXPECT_EQ( grid->nb_vertices_on_borders(), 60u - 1 * 2 * 3 );
        index_t nb_border{ 0 };
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            const auto i = grid->indices_of_vertex( v );
            // Interior means strictly between the first and last index on each axis: i0 = 1, i1 in
            // 1..2, i2 in 1..3.
            const bool interior = i[0] == 1 && i[1] >= 1 && i[1] <= 2 && i[2] >= 1 && i[2] <= 3;
            EXPECT_EQ( grid->is_vertex_on_border( v ), !interior ) << v;
            nb_border += grid->is_vertex_on_border( v ) ? 1 : 0;
        }
        EXPECT_EQ( nb_border, grid->nb_vertices_on_borders() );

        const auto thin = unit_grid_3d( { { 2, 5, 5 } } );
        // With only 2 vertices along x, every vertex lies on an x face.
        EXPECT_EQ( thin->nb_vertices_on_borders(), thin->nb_vertices() );
        // Vertex 60 is past the 60 vertices and throws.
        EXPECT_THROW( grid->is_vertex_on_border( 60 ), ostrel::LumivarException );
    }

    TEST( RegularGridScalarFunction, CreateFindAndNameClashes )
    {
        const auto grid = grid_2d( { { 4, 3 } } );
        // The grid has 4 * 3 = 12 vertices, so the new function holds 12 values, all 1.5.
        auto created = ostrel::RegularGridScalarFunction2D::create( *grid, "height", 1.5 );
        EXPECT_EQ( created.name(), "height" );
        ASSERT_EQ( created.nb_values(), 12u );
        EXPECT_EQ( created.value( 11 ), 1.5 );
        created.set_value( 5, -2. );

        // find wraps the same attribute, so writes through either handle are seen by both.
        auto found = ostrel::RegularGridScalarFunction2D::find( *grid, "height" );
        EXPECT_EQ( found.value( 5 ), -2. );
        found.set_value( 0, 3. );
        EXPECT_EQ( created.value( 0 ), 3. );
        EXPECT_EQ( &found.grid(), grid.get() );

        // A handle is moved out of computations.
        auto moved = std::move( found );
        // The moved-to handle keeps the shared attribute and its values.
        EXPECT_EQ( moved.value( 5 ), -2. );

        // Creating an existing name throws and leaves the existing values untouched.
        EXPECT_THROW( ostrel::RegularGridScalarFunction2D::create( *grid, "height", 0. ),
            ostrel::LumivarException );
        EXPECT_EQ( created.value( 5 ), -2. );
        // An index_t attribute makes a name both calls reject: create because the name exists,
        // find because its values are not doubles.
        grid->vertex_attribute_manager()
            .find_or_create_attribute< ostrel::VariableAttribute, index_t >( "ids", 0 );
        EXPECT_THROW( ostrel::RegularGridScalarFunction2D::create( *grid, "ids", 0. ),
            ostrel::LumivarException );
        EXPECT_THROW(
            ostrel::RegularGridScalarFunction2D::find( *grid, "ids" ), ostrel::LumivarException );
        EXPECT_THROW( ostrel::RegularGridScalarFunction2D::find( *grid, "missing" ),
            ostrel::LumivarException );
    }
} // namespace
