/*
 * Checks the tetrahedral box fixture on several shapes. It tests vertex and tetrahedron counts,
 * the position of one vertex, and that every tetrahedron has the positive volume cell_size³/6. A
 * second test checks conformity. Each facet of each tetrahedron must be found in the facet set,
 * and its border flag must agree with a geometric test against the box planes. Interior facets
 * must have a neighbour that points back through the same facet. The facet set must be used once
 * per border facet and twice per interior one.
 */
#include "lumivar/testing/solid_fixtures.h"

#include <gtest/gtest.h>

#include "lumivar/geometry/vector.h"

namespace
{
    using ostrel::index_t;
    using ostrel::Point3D;
    using ostrel::Vector3D;

    // The triple product of the three edges leaving v[0], divided by 6, is positive only for the
    // vertex order the fixture promises. So a tetrahedron with two vertices swapped yields the
    // negated volume and fails the check below.
    double signed_volume( const ostrel::Tetrahedron& tetrahedron )
    {
        const auto& v = tetrahedron.vertices();
        return Vector3D{ v[0], v[1] }.dot( Vector3D{ v[0], v[2] }.cross( Vector3D{ v[0], v[3] } ) )
            / 6.;
    }

    struct BoxCase
    {
        std::array< index_t, 3 > nb_cells;
        double cell_size;
        Point3D origin;
    };

    TEST( TetrahedralBox, CountsPositionsAndVolumes )
    {
        // The cases cover a unit cube, unequal counts with a fractional size and a negative origin
        // coordinate, and a larger cube shifted from the origin.
        const std::vector< BoxCase > cases{ { { 1, 1, 1 }, 1., Point3D{} },
            { { 2, 3, 1 }, 0.5, Point3D{ { -1, 2, 0.25 } } },
            { { 3, 3, 3 }, 2., Point3D{ { 5, 5, 5 } } } };
        for( const auto& test : cases )
        {
            const auto nx = test.nb_cells[0];
            const auto ny = test.nb_cells[1];
            const auto nz = test.nb_cells[2];
            SCOPED_TRACE( ::testing::Message() << nx << " x " << ny << " x " << nz );
            const auto box = ostrel::fixtures::create_tetrahedral_box(
                test.nb_cells, test.cell_size, test.origin );
            ASSERT_EQ( box->nb_vertices(), ( nx + 1 ) * ( ny + 1 ) * ( nz + 1 ) );
            ASSERT_EQ( box->nb_polyhedra(), 6 * nx * ny * nz );
            // This is the index of vertex (nx, 1, nz). j = 1 makes both strides matter, so a wrong
            // stride lands on another point. For example, 2×3×1 gives 2 + 3·(1 + 4·1) = 17,
            // expected at origin + (2, 1, 1)·0.5.
            const auto vertex = nx + ( nx + 1 ) * ( 1 + ( ny + 1 ) * nz );
            EXPECT_TRUE( box->point( vertex ).inexact_equal( test.origin
                    + Point3D{ { static_cast< double >( nx ), 1., static_cast< double >( nz ) } }
                        * test.cell_size,
                1e-12 ) );
            const auto expected_volume = test.cell_size * test.cell_size * test.cell_size / 6.;
            for( index_t t = 0; t < box->nb_polyhedra(); t++ )
            {
                // The tolerance scales with the expected volume, so it stays meaningful for any
                // cell_size.
                EXPECT_NEAR( signed_volume( box->tetrahedron( t ) ), expected_volume,
                    1e-12 * expected_volume )
                    << t;
            }
        }
    }

    TEST( TetrahedralBox, ConformingWithAdjacencies )
    {
        const std::array< index_t, 3 > nb_cells{ 3, 2, 2 };
        const double size = 0.5;
        const Point3D origin{ { 1, -1, 0 } };
        const auto box = ostrel::fixtures::create_tetrahedral_box( nb_cells, size, origin );
        // Facets have to be enabled before facets() can be queried.
        box->enable_facets();
        const auto& facets = box->facets();
        std::vector< index_t > uses( facets.nb_facets(), 0 );
        index_t nb_border{ 0 };
        for( index_t t = 0; t < box->nb_polyhedra(); t++ )
        {
            for( index_t f = 0; f < 4; f++ )
            {
                const ostrel::PolyhedronFacet facet{ t, f };
                const auto vertices = box->polyhedron_facet_vertices( facet );
                const auto index = facets.facet_from_vertices( vertices );
                // ASSERT stops the test here, since dereferencing an empty result below would be
                // invalid.
                ASSERT_TRUE( index );
                uses[*index]++;
                // A facet lies on the box's boundary when its three vertices share a
                // boundary coordinate.
                bool on_boundary{ false };
                for( ostrel::local_index_t axis = 0; axis < 3; axis++ )
                {
                    // These are the low and high bounding planes of the box along this axis.
                    for( const auto bound :
                        { origin.value( axis ), origin.value( axis ) + nb_cells[axis] * size } )
                    {
                        bool all{ true };
                        for( const auto v : vertices )
                        {
                            all = all && std::fabs( box->point( v ).value( axis ) - bound ) < 1e-12;
                        }
                        on_boundary = on_boundary || all;
                    }
                }
                EXPECT_EQ( box->is_polyhedron_facet_on_border( facet ), on_boundary );
                if( on_boundary )
                {
                    nb_border++;
                    continue;
                }
                const auto adjacent = box->polyhedron_adjacent_facet( facet );
                ASSERT_TRUE( adjacent );
                // The neighbour seen through the adjacent facet must lead back to t, which checks
                // that adjacency is symmetric.
                EXPECT_EQ( box->polyhedron_adjacent( adjacent.value() ), t );
                // Both sides must map to the same entry of the facet set, meaning they share the
                // same three vertices.
                EXPECT_EQ( facets.facet_from_vertices(
                               box->polyhedron_facet_vertices( adjacent.value() ) ),
                    index );
            }
        }
        // Interior facets have exactly two tetrahedra, boundary ones one.
        index_t nb_single{ 0 };
        for( const auto count : uses )
        {
            EXPECT_TRUE( count == 1 || count == 2 );
            nb_single += count == 1 ? 1 : 0;
        }
        // A facet used by only one tetrahedron must be exactly one of the border facets counted in
        // the loop.
        EXPECT_EQ( nb_single, nb_border );
        // Two triangles per boundary square.
        EXPECT_EQ( nb_border, 2u * 2 * ( 3 * 2 + 2 * 2 + 3 * 2 ) );
    }
} // namespace
