/*
 * Tests for the least-squares conformal map. Each test builds a surface, constructs
 * ostrel::detail::LSCM on it and then reads the triangle coefficients, the plane directions, the
 * chosen pins or the map that solve writes to the vertex attribute. The map is judged in two ways.
 * First, it must lower the conformal energy and sit at a minimum under small moves. Second, it
 * must match, up to a similarity, a dense long-double QR solution of the same least-squares rows
 * with the same pins. The helpers build the surfaces and measure the energy and the distance to a
 * similar map.
 */
#include "surface/detail/lscm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "lumivar/testing/surface_fixtures.h"
#include "surface/fenric_surface.h"
#include "surface/lscm_parameterization.h"

namespace
{
    using ostrel::index_t;
    using ostrel::Point3D;
    using ostrel::fixtures::create_triangulated_surface;

    // Fixture named like the class under test: inside this namespace the bare name LSCM means the
    // fixture, so the tests spell out ostrel::detail::LSCM.
    class LSCM : public testing::Test
    {
    protected:
        // Runs once before the suite's first test, so FenricSurface::initialize has run before any
        // test builds a surface.
        static void SetUpTestSuite()
        {
            ostrel::FenricSurface::initialize();
        }
    };

    TEST_F( LSCM, TriangleCoefficients )
    {
        // One triangle and its expected coefficients. In every case the three coefficients sum to
        // zero, so adding the same (u, v) to all three vertices leaves both rows unchanged.
        struct Case
        {
            const char* name;
            std::array< Point3D, 3 > points;
            // W_0, W_1, W_2 as (real, imaginary).
            std::array< std::array< double, 2 >, 3 > expected;
        };
        // Three distinct points on a line: the cosine is clamped to 0.999999, so that
        // h = 2 sin(acos(0.999999)) and m = sqrt(f h) stay finite.
        const auto h = 2 * std::sin( std::acos( 0.999999 ) );
        // Worked numbers: acos(0.999999) is about 0.0014142, so h is about 0.0028284 and m =
        // sqrt(h) about 0.053183, the values pinned just below.
        const auto m = std::sqrt( h );
        // The first two cases differ by a move, a turn and a factor 2, and they share their
        // coefficients: the coefficients do not depend on where the triangle lies or on its size.
        const std::vector< Case > cases{
            { "right triangle",
                { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 0, 1, 0 } } },
                { { { -1, 1 }, { 0, -1 }, { 1, 0 } } } },
            { "the same triangle moved, turned and scaled by 2: the same coefficients",
                { Point3D{ { 5, 5, 5 } }, Point3D{ { 5, 5, 7 } }, Point3D{ { 5, 7, 5 } } },
                { { { -1, 1 }, { 0, -1 }, { 1, 0 } } } },
            { "collinear triangle",
                { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 2, 0, 0 } } },
                { { { ( 2 * 0.999999 - 1 ) / m, h / m }, { -2 * 0.999999 / m, -h / m },
                    { 1 / m, 0 } } } },
        };
        // Pins the derived constants, so a change to the clamp fails here as well as in the
        // collinear case.
        EXPECT_NEAR( h, 0.0028284264, 1e-10 );
        EXPECT_NEAR( m, 0.0531829523, 1e-10 );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            const auto surface = create_triangulated_surface(
                { test.points[0], test.points[1], test.points[2] }, { { 0, 1, 2 } } );
            // Construction alone is enough for triangle_coefficients; neither pin_vertices nor
            // build_system is needed.
            const ostrel::detail::LSCM lscm{ *surface, "uv" };
            const auto coefficients = lscm.triangle_coefficients( 0 );
            for( index_t k = 0; k < 3; k++ )
            {
                // Coefficient k belongs to local vertex k of triangle 0, in the triangle's own
                // order.
                EXPECT_EQ( coefficients[k].polygon_vertex, ostrel::PolygonVertex( 0, k ) );
                EXPECT_NEAR( coefficients[k].real, test.expected[k][0], 1e-9 );
                EXPECT_NEAR( coefficients[k].imaginary, test.expected[k][1], 1e-9 );
            }
        }
    }

    // The unit normals are (0, 0, 1) for each of the two triangles in z = 0 and (1, 0, 0) for the
    // one in x = 0; their sum is (1, 0, 2).
    TEST_F( LSCM, PlaneDirectionsAreOrthonormalInTheMeanPlane )
    {
        // Two triangles of the plane z = 0 and one of x = 0, both counter-clockwise about
        // their normal: the mean normal is (1, 0, 2) / sqrt(5).
        const auto surface = create_triangulated_surface(
            { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 0, 1, 0 } },
                Point3D{ { 1, 1, 0 } }, Point3D{ { 0, 0, 1 } } },
            { { 0, 1, 2 }, { 1, 3, 2 }, { 0, 2, 4 } } );
        const ostrel::detail::LSCM lscm{ *surface, "uv" };
        const auto directions = lscm.compute_plane_directions();
        const ostrel::Vector3D normal{ { 1 / std::sqrt( 5. ), 0, 2 / std::sqrt( 5. ) } };
        // Both directions are unit, orthogonal to each other and orthogonal to the mean normal, so
        // they span the mean plane.
        EXPECT_NEAR( directions[0].length(), 1, 1e-12 );
        EXPECT_NEAR( directions[1].length(), 1, 1e-12 );
        EXPECT_NEAR( directions[0].dot( directions[1] ), 0, 1e-12 );
        EXPECT_NEAR( directions[0].dot( normal ), 0, 1e-12 );
        // (u, w, normal) turns the right way.
        EXPECT_NEAR( directions[0].cross( directions[1] ).dot( normal ), 1, 1e-12 );
    }

    // Each case is worked in a and b. The first gives a = 0, 4, 2.5 and b = 0, 0, 0.5, in units of
    // 1/sqrt(2), so the a extent wins. The square has a and b extents both 2/sqrt(2), and the tie
    // goes to b: its smallest is vertex 1 and its largest vertex 3. In the third case vertices 0
    // and 1 both have a = 0, and vertices 2 and 4 both have a = 6/sqrt(2); the lower index is
    // taken at each end.
    TEST_F( LSCM, PinnedVertices )
    {
        // In the plane z = 0 the directions are u = (1, 1, 0) / sqrt(2) and
        // w = (-1, 1, 0) / sqrt(2): a = (x + y) / sqrt(2), b = (y - x) / sqrt(2).
        struct Case
        {
            const char* name;
            std::vector< Point3D > points;
            std::vector< std::array< index_t, 3 > > triangles;
            std::array< index_t, 2 > expected;
        };
        // In the last case, vertices 3, 4 and 5 would give the extreme a values (-20/sqrt(2) and
        // 20/sqrt(2)), but they belong to no triangle and are passed over.
        const std::vector< Case > cases{
            { "longer along a: smallest and largest a",
                { Point3D{ { 0, 0, 0 } }, Point3D{ { 2, 2, 0 } }, Point3D{ { 1, 1.5, 0 } } },
                { { 0, 1, 2 } }, { 0, 1 } },
            { "equal extents: smallest and largest b",
                { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 1, 1, 0 } },
                    Point3D{ { 0, 1, 0 } } },
                { { 0, 1, 2 }, { 0, 2, 3 } }, { 1, 3 } },
            { "ties at both ends: the lowest vertex wins",
                { Point3D{ { 1, -1, 0 } }, Point3D{ { 0, 0, 0 } }, Point3D{ { 3, 3, 0 } },
                    Point3D{ { 1, 2, 0 } }, Point3D{ { 4, 2, 0 } } },
                { { 1, 0, 2 }, { 1, 2, 3 }, { 0, 4, 2 } }, { 0, 2 } },
            { "vertices of no triangle are never pinned",
                { Point3D{ { 0, 0, 0 } }, Point3D{ { 2, 2, 0 } }, Point3D{ { 1, 1.5, 0 } },
                    Point3D{ { -10, -10, 0 } }, Point3D{ { 10, 10, 0 } },
                    Point3D{ { 10, -10, 0 } } },
                { { 0, 1, 2 } }, { 0, 1 } },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            const auto surface = create_triangulated_surface( test.points, test.triangles );
            ostrel::detail::LSCM lscm{ *surface, "uv" };
            // Construction alone chooses no pins.
            EXPECT_EQ( lscm.pinned_vertices(),
                ( std::array< index_t, 2 >{ ostrel::NO_ID, ostrel::NO_ID } ) );
            lscm.pin_vertices();
            EXPECT_EQ( lscm.pinned_vertices(), test.expected );

            // Every vertex, pinned or not, holds its projection after pinning.
            const auto uv =
                surface->vertex_attribute_manager().find_attribute< ostrel::Point2D >( "uv" );
            // The values are in the surface's units, with the placement's centre and power of two
            // already undone, so they equal the plain projections. This holds even for vertices 3
            // to 5 of the last case, which are outside the system.
            for( index_t v = 0; v < surface->nb_vertices(); v++ )
            {
                const auto& point = surface->point( v );
                EXPECT_NEAR( uv->value( v ).value( 0 ),
                    ( point.value( 0 ) + point.value( 1 ) ) / std::sqrt( 2. ), 1e-12 );
                EXPECT_NEAR( uv->value( v ).value( 1 ),
                    ( point.value( 1 ) - point.value( 0 ) ) / std::sqrt( 2. ), 1e-12 );
            }
        }
    }

    // The least-squares energy sum_t |sum_k W_k (u_k + i v_k)|^2 of the coordinates.
    double conformal_energy( const ostrel::TriangulatedSurface3D& surface,
        const ostrel::detail::LSCM& lscm,
        const std::vector< ostrel::Point2D >& uv )
    {
        // Sums the squared modulus of each triangle's complex residual; the pins play no part
        // here.
        double energy{ 0 };
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            double real{ 0 };
            double imaginary{ 0 };
            for( const auto& coefficient : lscm.triangle_coefficients( t ) )
            {
                // The coefficient's polygon vertex is turned into a surface vertex index, so uv
                // needs one entry per surface vertex.
                const auto& point = uv[surface.polygon_vertex( coefficient.polygon_vertex )];
                // Real part of W (u + i v) is re u - im v; the imaginary part is re v + im u.
                real +=
                    coefficient.real * point.value( 0 ) - coefficient.imaginary * point.value( 1 );
                imaginary +=
                    coefficient.real * point.value( 1 ) + coefficient.imaginary * point.value( 0 );
            }
            energy += real * real + imaginary * imaginary;
        }
        return energy;
    }

    TEST_F( LSCM, PinnedVerticesKeepTheirProjectionOthersMinimiseTheEnergy )
    {
        // A bent quadrilateral around a raised centre: its projection is not conformal.
        const auto surface = create_triangulated_surface(
            { Point3D{ { 0, 0, 0 } }, Point3D{ { 2, 0, 0 } }, Point3D{ { 2, 1, 0.8 } },
                Point3D{ { 0, 1, 0 } }, Point3D{ { 1, 0.5, 0.3 } } },
            { { 0, 1, 4 }, { 1, 2, 4 }, { 2, 3, 4 }, { 3, 0, 4 } } );
        // This first instance only pins, so the projections can be read before any solve
        // overwrites the attribute.
        ostrel::detail::LSCM lscm{ *surface, "uv" };
        lscm.pin_vertices();
        const auto attribute =
            surface->vertex_attribute_manager().find_attribute< ostrel::Point2D >( "uv" );
        // Copies the attribute's current values, one per vertex, so the projections and the later
        // solution can be compared.
        const auto values = [&attribute, &surface] {
            std::vector< ostrel::Point2D > result;
            for( index_t v = 0; v < surface->nb_vertices(); v++ )
            {
                result.push_back( attribute->value( v ) );
            }
            return result;
        };
        const auto projections = values();
        const auto pinned = lscm.pinned_vertices();

        // A second instance on the same surface finds the "uv" attribute that pin_vertices already
        // created. Its solve picks the same pins, which the next check confirms.
        ostrel::detail::LSCM solved{ *surface, "uv" };
        solved.solve();
        EXPECT_EQ( solved.pinned_vertices(), pinned );
        // The bent surface's projection is not conformal, so the solver has to iterate at least
        // once.
        EXPECT_GT( solved.nb_iterations(), 0u );
        const auto solution = values();
        // Compared exactly: the pins are not unknowns, so solve must write back their projections
        // unchanged.
        EXPECT_EQ( solution[pinned[0]], projections[pinned[0]] );
        EXPECT_EQ( solution[pinned[1]], projections[pinned[1]] );

        // Moving any free coordinate either way raises the energy.
        const auto energy = conformal_energy( *surface, solved, solution );
        EXPECT_LT( energy, conformal_energy( *surface, solved, projections ) );
        // The energy is quadratic in the free coordinates, so at its minimum a step s changes it
        // by a term in s squared only. A step of 1e-3 either way therefore raises it, as long as
        // the solution is accurate enough that the first-order term stays below the second-order
        // one.
        for( index_t v = 0; v < surface->nb_vertices(); v++ )
        {
            if( v == pinned[0] || v == pinned[1] )
            {
                continue;
            }
            for( ostrel::local_index_t c = 0; c < 2; c++ )
            {
                for( const auto step : { -1e-3, 1e-3 } )
                {
                    auto moved = solution;
                    moved[v].set_value( c, moved[v].value( c ) + step );
                    EXPECT_GT( conformal_energy( *surface, solved, moved ), energy )
                        << "vertex " << v << ", coordinate " << int{ c } << ", step " << step;
                }
            }
        }
    }
    // A height field over [0, 3] x [0, 2] triangulated as create_triangulated_patch does,
    // moved by the offset.
    std::unique_ptr< ostrel::TriangulatedSurface3D > wavy_patch( const ostrel::Vector3D& offset )
    {
        // 12 by 8 cells of side 0.25 give [0, 3] x [0, 2]: 13 x 9 = 117 vertices and 192
        // triangles.
        constexpr index_t nb_x{ 12 };
        constexpr index_t nb_y{ 8 };
        std::vector< Point3D > points;
        for( index_t j = 0; j <= nb_y; j++ )
        {
            for( index_t i = 0; i <= nb_x; i++ )
            {
                const auto x = 0.25 * i;
                const auto y = 0.25 * j;
                points.push_back(
                    Point3D{ { x, y, 0.3 * std::sin( 2 * x ) * std::cos( 3 * y ) } } + offset );
            }
        }
        std::vector< std::array< index_t, 3 > > triangles;
        // Row-major index of the grid point (i, j) in rows of nb_x + 1 points.
        const auto vertex = [&]( index_t i, index_t j ) {
            return j * ( nb_x + 1 ) + i;
        };
        for( index_t j = 0; j < nb_y; j++ )
        {
            for( index_t i = 0; i < nb_x; i++ )
            {
                // Each cell is split along its diagonal from (i, j) to (i + 1, j + 1). Both halves
                // are counter-clockwise seen from +z.
                triangles.push_back(
                    { vertex( i, j ), vertex( i + 1, j ), vertex( i + 1, j + 1 ) } );
                triangles.push_back(
                    { vertex( i, j ), vertex( i + 1, j + 1 ), vertex( i, j + 1 ) } );
            }
        }
        return create_triangulated_surface( points, triangles );
    }

    using LongMatrix = Eigen::Matrix< long double, Eigen::Dynamic, Eigen::Dynamic >;
    using LongVector = Eigen::Matrix< long double, Eigen::Dynamic, 1 >;

    // The map minimising the conformal energy of the surface with the two pinned vertices
    // at (0, 0) and (1, 0), by a dense QR in long double: the direct solution of the
    // least-squares system, whose minimiser with these pins anywhere else is carried by a
    // similarity.
    std::vector< std::complex< long double > > direct_map(
        const ostrel::TriangulatedSurface3D& surface, const std::array< index_t, 2 >& pins )
    {
        // A separate attribute name keeps "uv" untouched. Only triangle_coefficients is used, so
        // the same coefficients feed both the solver and this reference.
        const ostrel::detail::LSCM lscm{ surface, "direct" };
        // Free vertices are numbered in vertex order, skipping the two pins. Column 2j holds u and
        // column 2j + 1 holds v of free vertex j.
        std::vector< index_t > column_pair( surface.nb_vertices() );
        index_t nb_free{ 0 };
        for( index_t v = 0; v < surface.nb_vertices(); v++ )
        {
            if( v != pins[0] && v != pins[1] )
            {
                column_pair[v] = nb_free++;
            }
        }
        // Two rows per triangle (real and imaginary part), as in the class's own layout.
        LongMatrix matrix = LongMatrix::Zero( 2 * surface.nb_polygons(), 2 * nb_free );
        LongVector rhs = LongVector::Zero( 2 * surface.nb_polygons() );
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            for( const auto& coefficient : lscm.triangle_coefficients( t ) )
            {
                const std::complex< long double > w{ coefficient.real, coefficient.imaginary };
                const auto v = surface.polygon_vertex( coefficient.polygon_vertex );
                // The first pin sits at 0 + 0 i, so its terms vanish.
                if( v == pins[0] )
                {
                    continue;
                }
                if( v == pins[1] )
                {
                    // W (1 + 0 i) of the second pin moves to the right-hand side.
                    rhs( 2 * t ) -= w.real();
                    rhs( 2 * t + 1 ) -= w.imag();
                    continue;
                }
                const auto column = 2 * column_pair[v];
                // W (u + i v) laid out over the u and v columns: the real row takes (re, -im) and
                // the imaginary row takes (im, re).
                matrix( 2 * t, column ) += w.real();
                matrix( 2 * t, column + 1 ) -= w.imag();
                matrix( 2 * t + 1, column ) += w.imag();
                matrix( 2 * t + 1, column + 1 ) += w.real();
            }
        }
        // The column-pivoting QR returns the least-squares solution of the overdetermined rows.
        // Working in long double makes the reference far more precise than the double solver it is
        // checked against.
        const LongVector solution = matrix.colPivHouseholderQr().solve( rhs );
        std::vector< std::complex< long double > > result( surface.nb_vertices() );
        // The first pin keeps the value-initialised 0; the second is set to 1, as in the rows
        // above.
        result[pins[1]] = 1;
        for( index_t v = 0; v < surface.nb_vertices(); v++ )
        {
            if( v != pins[0] && v != pins[1] )
            {
                result[v] = { solution( 2 * column_pair[v] ), solution( 2 * column_pair[v] + 1 ) };
            }
        }
        return result;
    }

    // The largest distance between the map and the reference carried onto it by the
    // least-squares similarity z -> a z + b, in units of the reference's extent.
    double distance_to_similar_map( const std::vector< std::complex< long double > >& reference,
        const std::vector< ostrel::Point2D >& map )
    {
        // Both point sets are centred on their means, which takes care of the translation b.
        const auto n = static_cast< long double >( map.size() );
        std::complex< long double > reference_mean;
        std::complex< long double > map_mean;
        for( std::size_t v = 0; v < map.size(); v++ )
        {
            reference_mean += reference[v] / n;
            map_mean += std::complex< long double >( map[v].value( 0 ), map[v].value( 1 ) ) / n;
        }
        std::complex< long double > cross;
        long double norm{ 0 };
        long double extent{ 0 };
        for( std::size_t v = 0; v < map.size(); v++ )
        {
            const auto r = reference[v] - reference_mean;
            const auto m =
                std::complex< long double >( map[v].value( 0 ), map[v].value( 1 ) ) - map_mean;
            // a = sum conj(r) m / sum |r|^2 is the complex scale and rotation that best carries
            // the centred reference onto the centred map. For example, reference 0 and 1 with map
            // 5 and 5 + 3i give r = -0.5, 0.5 and m = -1.5i, 1.5i, so the cross sum is 1.5i, the
            // norm 0.5 and a = 3i, with no residual.
            cross += std::conj( r ) * m;
            norm += std::norm( r );
            // Largest distance from the reference's centroid; twice it serves as the reference's
            // size.
            extent = std::max( extent, std::abs( r ) );
        }
        const auto a = cross / norm;
        long double largest{ 0 };
        for( std::size_t v = 0; v < map.size(); v++ )
        {
            const auto m =
                std::complex< long double >( map[v].value( 0 ), map[v].value( 1 ) ) - map_mean;
            largest = std::max( largest, std::abs( a * ( reference[v] - reference_mean ) - m ) );
        }
        // Dividing by |a| expresses the residual in reference units; dividing by 2 * extent makes
        // it relative to the surface's size.
        return static_cast< double >( largest / std::abs( a ) / ( 2 * extent ) );
    }

    TEST_F( LSCM, TheMapIsTheDirectSolutionWhereverTheSurfaceLies )
    {
        // Moved along a direction that no axis favours: the written coordinates carry the
        // rounding of positions at the offset, about 1e-16 of it.
        const ostrel::Vector3D direction{ { 0.6, -0.48, 0.64 } };
        // A cap of 8 rings and 20 sectors up to angle 1.2, whose centre is moved by the offset.
        ostrel::fixtures::SphereCapOptions cap;
        cap.cap_angle = 1.2;
        cap.nb_rings = 8;
        cap.nb_sectors = 20;
        // Each entry builds the same surface moved by a given offset, so the copy at the origin
        // and the moved copies share their connectivity.
        const std::vector< std::pair< const char*,
            std::function< std::unique_ptr< ostrel::TriangulatedSurface3D >(
                const ostrel::Vector3D& ) > > >
            surfaces{ { "sphere cap of radius 1",
                          [&cap]( const ostrel::Vector3D& offset ) {
                              auto options = cap;
                              options.center = Point3D{ offset };
                              return ostrel::fixtures::create_sphere_cap( options );
                          } },
                { "wavy patch", wavy_patch } };
        for( const auto& surface : surfaces )
        {
            SCOPED_TRACE( surface.first );
            // Built once per surface, at the origin, to serve as the reference for every offset.
            const auto at_origin = surface.second( ostrel::Vector3D{} );
            for( const auto offset : { 0., 1e4, 1e6, 1e8 } )
            {
                SCOPED_TRACE( offset );
                // The direction is a unit vector (0.36 + 0.2304 + 0.4096 = 1), so the offset is
                // the distance moved.
                const auto moved = surface.second( direction * offset );
                ostrel::detail::LSCM lscm{ *moved, "uv" };
                lscm.solve();
                const auto uv =
                    moved->vertex_attribute_manager().find_attribute< ostrel::Point2D >( "uv" );
                std::vector< ostrel::Point2D > map;
                for( index_t v = 0; v < moved->nb_vertices(); v++ )
                {
                    map.push_back( uv->value( v ) );
                }
                // Pins among vertices whose projections tie may differ with the rounding of
                // the moved positions: the reference takes the same pins, on the surface at
                // the origin.
                const auto reference = direct_map( *at_origin, lscm.pinned_vertices() );
                // The bound grows with the rounding of the moved positions: at offset 1e8 it is
                // about 2e-6, and at the origin it is 1e-9.
                EXPECT_LT( distance_to_similar_map( reference, map ), 1e-9 + 2e-14 * offset );
            }
        }
    }

    // The icosahedron without the five triangles around one of its vertices (and without
    // that vertex): a small curved disc of 11 vertices and 15 triangles.
    std::unique_ptr< ostrel::TriangulatedSurface3D > icosahedron_disc()
    {
        // The golden ratio, which places the icosahedron's vertices.
        const auto t = ( 1 + std::sqrt( 5. ) ) / 2;
        const std::vector< Point3D > points{ Point3D{ { 1, t, 0 } }, Point3D{ { -1, -t, 0 } },
            Point3D{ { 1, -t, 0 } }, Point3D{ { 0, -1, t } }, Point3D{ { 0, 1, t } },
            Point3D{ { 0, -1, -t } }, Point3D{ { 0, 1, -t } }, Point3D{ { t, 0, -1 } },
            Point3D{ { t, 0, 1 } }, Point3D{ { -t, 0, -1 } }, Point3D{ { -t, 0, 1 } } };
        return create_triangulated_surface( points,
            { { 0, 4, 8 }, { 4, 10, 3 }, { 10, 9, 1 }, { 9, 6, 5 }, { 6, 0, 7 }, { 2, 8, 3 },
                { 2, 3, 1 }, { 2, 1, 5 }, { 2, 5, 7 }, { 2, 7, 8 }, { 3, 8, 4 }, { 1, 3, 10 },
                { 5, 1, 9 }, { 7, 5, 6 }, { 8, 7, 0 } } );
    }

    // The height field z = a sin( b x ) cos( c y ) over the unit square, nx by ny cells of
    // two triangles each.
    std::unique_ptr< ostrel::TriangulatedSurface3D > height_field(
        index_t nx, index_t ny, double a, double b, double c )
    {
        std::vector< Point3D > points;
        for( index_t j = 0; j <= ny; j++ )
        {
            for( index_t i = 0; i <= nx; i++ )
            {
                // Grid coordinates spread over [0, 1] in both directions.
                const auto x = static_cast< double >( i ) / nx;
                const auto y = static_cast< double >( j ) / ny;
                points.push_back( Point3D{ { x, y, a * std::sin( b * x ) * std::cos( c * y ) } } );
            }
        }
        std::vector< std::array< index_t, 3 > > triangles;
        for( index_t j = 0; j < ny; j++ )
        {
            for( index_t i = 0; i < nx; i++ )
            {
                const auto v = j * ( nx + 1 ) + i;
                // The same diagonal split as wavy_patch. v + nx + 2 is (i + 1, j + 1) and v + nx +
                // 1 is (i, j + 1), in rows of nx + 1 points.
                triangles.push_back( { v, v + 1, v + nx + 2 } );
                triangles.push_back( { v, v + nx + 2, v + nx + 1 } );
            }
        }
        return create_triangulated_surface( points, triangles );
    }

    // Surfaces whose first stop of the solver is already exact to rounding, and a long strip
    // whose stop is not: each maps as the direct solution does.
    TEST_F( LSCM, SmallCurvedSurfacesAndLongStripsGiveTheDirectMap )
    {
        struct Case
        {
            std::string what;
            std::unique_ptr< ostrel::TriangulatedSurface3D > surface;
            double tolerance;
        };
        std::vector< Case > cases;
        cases.push_back( { "icosahedron disc", icosahedron_disc(), 1e-9 } );
        // 4 by 4 grid sizes times 3 waves give 48 height fields. With the disc and the strip there
        // are 50 cases.
        for( index_t nx = 2; nx <= 5; nx++ )
        {
            for( index_t ny = 2; ny <= 5; ny++ )
            {
                for( const auto& wave : std::vector< std::array< double, 3 > >{
                         { 0.3, 2., 3. }, { 1., 4.5, 0.7 }, { 0.05, 1., 1. } } )
                {
                    cases.push_back( { "height field " + std::to_string( nx ) + " x "
                            + std::to_string( ny ) + ", amplitude " + std::to_string( wave[0] ),
                        height_field( nx, ny, wave[0], wave[1], wave[2] ), 1e-9 } );
                }
            }
        }
        // 200 cells by 1: the solver's own stop is 3e-6 of the length off.
        ostrel::fixtures::FoldedStripOptions strip;
        // A long, thin strip, where the solver's stop is looser, so its tolerance is 1e-6 instead
        // of 1e-9.
        strip.nb_cells_along = 200;
        strip.nb_cells_across = 1;
        cases.push_back( { "strip of 200 by 1 cells",
            ostrel::fixtures::create_folded_strip( strip ).surface, 1e-6 } );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            ostrel::detail::LSCM lscm{ *test.surface, "uv" };
            // A throw fails the test and stops it, skipping any cases after this one.
            ASSERT_NO_THROW( lscm.solve() );
            const auto uv =
                test.surface->vertex_attribute_manager().find_attribute< ostrel::Point2D >( "uv" );
            std::vector< ostrel::Point2D > map;
            for( index_t v = 0; v < test.surface->nb_vertices(); v++ )
            {
                map.push_back( uv->value( v ) );
            }
            // The reference takes the pins that solve chose, so the two maps differ only by a
            // similarity.
            EXPECT_LT(
                distance_to_similar_map( direct_map( *test.surface, lscm.pinned_vertices() ), map ),
                test.tolerance );
        }
    }
} // namespace
