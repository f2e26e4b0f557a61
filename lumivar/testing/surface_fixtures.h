#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/triangulated_surface.h"

namespace ostrel
{
    namespace fixtures
    {
        // The rigid motion x -> rotation · x + translation.
        struct RigidTransform
        {
            // Turn by angle (radians, right-hand rule) about the axis through the origin,
            // then move by the translation. The axis need not be of unit length.
            static RigidTransform rotation_about_axis(
                const Vector3D& axis, double angle, const Vector3D& translation = Vector3D{} );

            Point3D apply( const Point3D& point ) const;

            // The rotation alone.
            Vector3D rotate( const Vector3D& vector ) const;

            // Rows of the rotation matrix.
            std::array< std::array< double, 3 >, 3 > rotation{ { { { 1, 0, 0 } }, { { 0, 1, 0 } },
                { { 0, 0, 1 } } } };
            Vector3D translation;
        };

        // The surface of the given points (vertex v at points[v]) and triangles, with
        // adjacencies computed.
        std::unique_ptr< TriangulatedSurface3D > create_triangulated_surface(
            const std::vector< Point3D >& points,
            const std::vector< std::array< index_t, 3 > >& triangles );

        struct TriangulatedPatchOptions
        {
            index_t nb_cells_x{ 4 };
            index_t nb_cells_y{ 4 };
            double cell_size{ 1. };
            // Interior vertices move by up to jitter × cell_size along x and along y
            // (border vertices stay, so the outline is a rectangle). Keep it below 0.25 so
            // that every triangle keeps its orientation.
            double jitter{ 0. };
            std::uint32_t seed{ 0 };
            // Applied to every point last: the identity gives a patch in the plane z = 0.
            RigidTransform transform;
        };

        // A rectangle of nb_cells_x × nb_cells_y square cells split into triangles, with
        // adjacencies computed. Vertex (i, j), 0 ≤ i ≤ nb_cells_x, 0 ≤ j ≤ nb_cells_y, has
        // index j (nb_cells_x + 1) + i and sits at (i, j, 0) × cell_size before jitter and
        // transform. Cell (i, j) (index c = j nb_cells_x + i) gives triangles 2c = (v(i, j),
        // v(i+1, j), v(i+1, j+1)) and 2c + 1 = (v(i, j), v(i+1, j+1), v(i, j+1)): every
        // triangle turns counter-clockwise about the rotated +z axis. Same seed, same patch.
        std::unique_ptr< TriangulatedSurface3D > create_triangulated_patch(
            const TriangulatedPatchOptions& options );

        struct FoldedStripOptions
        {
            // Cells along the strip (x in the unfolded plane) and across it (y).
            index_t nb_cells_along{ 12 };
            index_t nb_cells_across{ 2 };
            double cell_size{ 1. };
            // The strip is folded every cells_per_panel cells along it.
            index_t cells_per_panel{ 3 };
            // Panels alternately run along +x and at this angle (radians) above it, in
            // the plane y = 0: a zigzag seen from the side.
            double fold_angle{ 0.6 };
        };

        // A strip of triangles folded along lines across it, and the same strip unfolded:
        // unfolded[v] is the point of vertex v in the plane, (i, j) × cell_size for vertex
        // (i, j). Vertices and triangles are numbered as in create_triangulated_patch (with
        // nb_cells_x = nb_cells_along, nb_cells_y = nb_cells_across); the folds lie on
        // vertex columns, so every triangle is congruent to its unfolded copy.
        struct FoldedStrip
        {
            std::unique_ptr< TriangulatedSurface3D > surface;
            std::vector< Point2D > unfolded;
        };

        FoldedStrip create_folded_strip( const FoldedStripOptions& options );

        struct SphereCapOptions
        {
            double radius{ 1. };
            // Angle between the pole and the cap's border, seen from the centre, in (0, π).
            double cap_angle{ 1. };
            index_t nb_rings{ 4 };
            index_t nb_sectors{ 12 };
            Point3D center;
        };

        // The part of a sphere around its +z pole, triangulated: vertex 0 is the pole, vertex
        // 1 + (r - 1) nb_sectors + s is ring r (1 to nb_rings, at polar angle
        // cap_angle × r / nb_rings) and sector s (at azimuth 2π s / nb_sectors). Every vertex
        // lies on the sphere; triangles turn counter-clockwise seen from outside. Adjacencies
        // computed.
        std::unique_ptr< TriangulatedSurface3D > create_sphere_cap(
            const SphereCapOptions& options );
    } // namespace fixtures
} // namespace ostrel
