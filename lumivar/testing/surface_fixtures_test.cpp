/*
 * Tests the surface fixture generators by building each surface and checking its counts, border,
 * geometry and orientation against numbers derived from the options. Two helpers work on any
 * triangulated surface: one gives the area of a single triangle from the cross product of two edge
 * vectors, and the other counts the border edges by visiting every local edge of every triangle.
 * The patch test also regenerates the surface with a different transform and seed, which shows
 * what depends on each of them.
 */
#include "lumivar/testing/surface_fixtures.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
    using ostrel::index_t;
    using ostrel::Point3D;
    using ostrel::Vector3D;

    // Half the length of the cross product of the edges from vertex 0 to vertices 1 and 2. For
    // example, a right triangle with legs 1 and 1 gives 0.5.
    double area( const ostrel::TriangulatedSurface3D& surface, index_t t )
    {
        const auto triangle = surface.triangle( t );
        const auto& v = triangle.vertices();
        return 0.5 * Vector3D{ v[0], v[1] }.cross( Vector3D{ v[0], v[2] } ).length();
    }

    // Visits the three local edges of every triangle and adds one for each edge that is on the
    // border. An edge shared by two triangles is on neither triangle's border, so it adds nothing.
    index_t nb_border_edges( const ostrel::TriangulatedSurface3D& surface )
    {
        index_t count{ 0 };
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            for( index_t e = 0; e < 3; e++ )
            {
                count += surface.is_edge_on_border( { t, e } ) ? 1 : 0;
            }
        }
        return count;
    }

    TEST( TriangulatedSurface, GivenPointsAndTrianglesWithAdjacencies )
    {
        // Two triangles share the edge from vertex 0 to vertex 2. The fourth point is raised off
        // the z = 0 plane of the other three.
        const auto surface = ostrel::fixtures::create_triangulated_surface(
            { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } }, Point3D{ { 1, 1, 0 } },
                Point3D{ { 0, 1, 1 } } },
            { { { 0, 1, 2 } }, { { 0, 2, 3 } } } );
        ASSERT_EQ( surface->nb_vertices(), 4u );
        ASSERT_EQ( surface->nb_polygons(), 2u );
        EXPECT_EQ( surface->point( 3 ), ( Point3D{ { 0, 1, 1 } } ) );
        EXPECT_EQ( surface->polygon_vertices( 1 ), ( ostrel::PolygonVertices{ 0, 2, 3 } ) );
        // Local edge 2 of triangle 0 (vertices 2, 0) is local edge 0 of triangle 1.
        EXPECT_EQ( surface->polygon_adjacent( { 0, 2 } ), 1u );
        EXPECT_EQ( surface->polygon_adjacent( { 1, 0 } ), 0u );
        // The two triangles have five distinct edges and share one of them, so 4 edges lie on the
        // border.
        EXPECT_EQ( nb_border_edges( *surface ), 4u );
    }

    TEST( TriangulatedPatch, PlanarAndTilted )
    {
        // A 5 x 3 grid of cells with side 0.25 and jittered interior vertices. It is generated
        // once flat and once under a rigid transform, with the same seed both times.
        ostrel::fixtures::TriangulatedPatchOptions options;
        options.nb_cells_x = 5;
        options.nb_cells_y = 3;
        options.cell_size = 0.25;
        options.jitter = 0.2;
        options.seed = 3;
        const auto flat = ostrel::fixtures::create_triangulated_patch( options );
        // These are the same options plus a rigid transform. The tilted patch must therefore be
        // the flat one moved rigidly: equal triangle areas, and each point equal to its
        // transformed flat point.
        options.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
            Vector3D{ { 0, 1, 1 } }, 1.1, Vector3D{ { 1, 2, 3 } } );
        const auto tilted = ostrel::fixtures::create_triangulated_patch( options );
        // (5 + 1) x (3 + 1) = 24 vertices and two triangles per cell, giving 30 triangles. The
        // outline has one edge per cell side, 2 x (5 + 3) = 16.
        ASSERT_EQ( tilted->nb_vertices(), 6u * 4 );
        ASSERT_EQ( tilted->nb_polygons(), 2u * 5 * 3 );
        EXPECT_EQ( nb_border_edges( *tilted ), 2u * ( 5 + 3 ) );
        // The flat patch faces +z, so every tilted triangle must face the rotated z axis. A dot
        // product of 1 between unit normals shows this.
        const auto normal = options.transform.rotate( Vector3D{ { 0, 0, 1 } } );
        double total{ 0 };
        for( index_t t = 0; t < tilted->nb_polygons(); t++ )
        {
            EXPECT_NEAR( area( *flat, t ), area( *tilted, t ), 1e-12 );
            EXPECT_NEAR( tilted->polygon_normal( t ).value().dot( normal ), 1., 1e-12 );
            total += area( *tilted, t );
        }
        // Border vertices stay: the outline is the full rectangle.
        EXPECT_NEAR( total, 5 * 3 * 0.25 * 0.25, 1e-12 );
        // Each transformed flat point must match the tilted point, first along the normal and then
        // in every coordinate, within 1e-12.
        for( index_t v = 0; v < tilted->nb_vertices(); v++ )
        {
            EXPECT_NEAR( Vector3D{ options.transform.apply( flat->point( v ) ) }.dot( normal ),
                Vector3D{ tilted->point( v ) }.dot( normal ), 1e-12 );
            EXPECT_TRUE( options.transform.apply( flat->point( v ) )
                             .inexact_equal( tilted->point( v ), 1e-12 ) );
        }
        // Jitter moves interior vertices only, the same way for the same seed.
        EXPECT_EQ( flat->point( 0 ), Point3D{} );
        // Vertices are numbered along x first, 6 to a row. Vertex 5 ends row 0 at x = 5 * 0.25 =
        // 1.25 and is a border vertex, so it keeps its place exactly.
        EXPECT_EQ( flat->point( 5 ), Point3D( { 1.25, 0, 0 } ) );
        // Vertex 7 is row 1, column 1, the first interior vertex. Without jitter it would sit at
        // (0.25, 0.25, 0).
        EXPECT_NE( flat->point( 7 ), Point3D( { 0.25, 0.25, 0 } ) );
        // Without a transform the regenerated patch can be compared with the flat one. Seed 3
        // reproduces point 7 exactly, and seed 4 moves it elsewhere.
        options.transform = {};
        EXPECT_EQ(
            ostrel::fixtures::create_triangulated_patch( options )->point( 7 ), flat->point( 7 ) );
        options.seed = 4;
        EXPECT_NE(
            ostrel::fixtures::create_triangulated_patch( options )->point( 7 ), flat->point( 7 ) );
    }

    TEST( FoldedStrip, CongruentToItsUnfolding )
    {
        // A 9 x 2 strip of 0.5 cells, folded by 0.8 every 2 cells. The result also holds the 2D
        // position of each vertex before folding.
        ostrel::fixtures::FoldedStripOptions options;
        options.nb_cells_along = 9;
        options.nb_cells_across = 2;
        options.cell_size = 0.5;
        options.cells_per_panel = 2;
        options.fold_angle = 0.8;
        const auto strip = ostrel::fixtures::create_folded_strip( options );
        const auto& surface = *strip.surface;
        // (9 + 1) x (2 + 1) = 30 vertices, each with one unfolded point, plus 36 triangles and 2 x
        // (9 + 2) = 22 border edges.
        ASSERT_EQ( surface.nb_vertices(), 10u * 3 );
        ASSERT_EQ( strip.unfolded.size(), surface.nb_vertices() );
        ASSERT_EQ( surface.nb_polygons(), 2u * 9 * 2 );
        EXPECT_EQ( nb_border_edges( surface ), 2u * ( 9 + 2 ) );
        // With rows of 10 vertices, index 10 * 2 + 3 = 23 is column 3 of row 2. Its unfolded
        // position is (3 * 0.5, 2 * 0.5) = (1.5, 1).
        EXPECT_EQ( strip.unfolded[10 * 2 + 3], ostrel::Point2D( { 1.5, 1. } ) );
        // Folding keeps lengths. Every edge, checked from each triangle that holds it, has the
        // same length as in the unfolded layout.
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            for( index_t e = 0; e < 3; e++ )
            {
                const auto a = surface.polygon_edge_vertex( { t, e }, 0 );
                const auto b = surface.polygon_edge_vertex( { t, e }, 1 );
                const auto length = Vector3D{ surface.point( a ), surface.point( b ) }.length();
                const auto unfolded =
                    ostrel::Vector2D{ strip.unfolded[a], strip.unfolded[b] }.length();
                EXPECT_NEAR( length, unfolded, 1e-12 );
            }
        }
        // Panels 0 and 1 meet at an angle of 0.8.
        const auto n0 = surface.polygon_normal( 0 ).value();
        // With two triangles per cell, triangle 4 lies in cell 2. That is the first cell past the
        // two cells of panel 0.
        const auto n1 = surface.polygon_normal( 4 ).value();
        // The dot product of the two panels' unit normals is the cosine of the angle between them,
        // which must equal cos 0.8.
        EXPECT_NEAR( n0.dot( n1 ), std::cos( 0.8 ), 1e-12 );
    }

    TEST( SphereCap, OnTheSphereFacingOut )
    {
        // A cap of radius 2 reaching the angle 1.2 from its pole, built from 3 rings of 7 sectors
        // around one pole vertex. Its centre is off the origin.
        ostrel::fixtures::SphereCapOptions options;
        options.radius = 2.;
        options.cap_angle = 1.2;
        options.nb_rings = 3;
        options.nb_sectors = 7;
        options.center = Point3D{ { 1, -1, 0.5 } };
        const auto cap = ostrel::fixtures::create_sphere_cap( options );
        // One pole vertex plus 7 per ring gives 22 vertices. There are 7 triangles around the pole
        // and 2 x 7 between each of the two pairs of rings, giving 35. The outer ring's 7 edges
        // form the border.
        ASSERT_EQ( cap->nb_vertices(), 1u + 3 * 7 );
        ASSERT_EQ( cap->nb_polygons(), 7u * 5 );
        EXPECT_EQ( nb_border_edges( *cap ), 7u );
        for( index_t v = 0; v < cap->nb_vertices(); v++ )
        {
            const Vector3D radius{ options.center, cap->point( v ) };
            EXPECT_NEAR( radius.length(), 2., 1e-12 );
        }
        // Vertex 1 + 2 * 7 = 15 is the first of the outer ring. Its height above the centre is 2
        // cos 1.2, so the pole is along +z and the last ring sits at the cap angle.
        EXPECT_NEAR( cap->point( 1 + 2 * 7 ).value( 2 ) - 0.5, 2. * std::cos( 1.2 ), 1e-12 );
        for( index_t t = 0; t < cap->nb_polygons(); t++ )
        {
            // Facing out means each triangle's normal has a positive component along the direction
            // from the centre to its barycentre.
            const Vector3D outward{ options.center, cap->polygon_barycenter( t ) };
            EXPECT_GT( cap->polygon_normal( t ).value().dot( outward ), 0. ) << t;
        }
    }
} // namespace
