#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lumivar/basic/common.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/geometry/point.h"
#include "lumivar/model/brep.h"
#include "lumivar/testing/surface_fixtures.h"

namespace ostrel
{
    namespace fixtures
    {
        struct BoxModelOptions
        {
            // Cells along x, y and z (each at least 1).
            std::array< index_t, 3 > nb_cells{ { 2, 2, 2 } };
            double cell_size{ 1. };
            Point3D origin;
            // Curved shapes of the grid of cells of the whole model, applied to its points in
            // this order before the transform (create_tetrahedron_model ignores them).
            // Components, numbering and relations stay those of the box; only the points
            // move, so that box faces become curved walls.
            // - round_axis (0, 1 or 2; NO_LID: none): every cross-section normal to that
            //   axis, a rectangle of half-sides h1, h2 (other axes in increasing order), goes
            //   onto its inscribed ellipse of half-axes h1, h2 (a disk when h1 = h2) by the
            //   concentric map: the rectangle's ring through a point goes onto the ellipse
            //   through its image, each side of the ring onto a quarter of that ellipse at
            //   evenly spaced parametric angles, and areas shrink by π/4 everywhere. The
            //   four faces along the axis become quarters of a cylinder's wall, the four box
            //   edges along it straight lines on that wall (at 45° on a disk).
            local_index_t round_axis{ NO_LID };
            // - bend_angle (radians, 0 ≤ bend_angle < 2π; 0: none): the grid is wound
            //   around the line parallel to z through origin − (bend_radius, 0, 0) (taken
            //   before the transform). A point at x − origin.x = d and y − origin.y = e
            //   goes to distance bend_radius + d from that line, at angle bend_angle × e /
            //   (ny cell_size) from the face y = origin.y, which stays where it is; z stays.
            //   Faces x = const become cylindrical walls about the line: a thick ring, open
            //   between its two faces y = const. bend_radius > 0.
            double bend_angle{ 0. };
            double bend_radius{ 1. };
            // Applied to every point last (rigid motion).
            RigidTransform transform;
            // Renumbers at random the vertices of every component mesh and the unique
            // vertices (same seed, same model), so that a mesh vertex index taken for a
            // unique vertex, or for a vertex of another mesh, shows. Elements keep their
            // order and their local vertex order.
            bool shuffle{ false };
            std::uint32_t seed{ 0 };
        };

        // A model and the uuids of its components, each list in its range order.
        struct BoxModel
        {
            BRep brep;
            std::vector< uuid > blocks;
            std::vector< uuid > surfaces;
            std::vector< uuid > lines;
            std::vector< uuid > corners;
        };

        // The box [origin, origin + nb_cells × cell_size] as a model. Grid points (i, j, k),
        // 0 ≤ i ≤ nx etc., sit at origin + (i, j, k) × cell_size (then transformed).
        // - Block 0: create_tetrahedral_box (6 positive tetrahedra per cell, conforming,
        //   adjacencies computed); without shuffle its vertex numbering and tetrahedra are
        //   exactly those of create_tetrahedral_box.
        // - Surface 2a + s: the face of the box normal to axis a on the side s (0 at the
        //   lowest coordinate, 1 at the highest); its triangles are the Block's boundary
        //   facets on that face, same vertex order (normals outward), two per cell square,
        //   square by square with the lower of the two other axes fastest. Without shuffle,
        //   vertex p + (np + 1) q is the face's grid point (p, q) along those two axes.
        //   Adjacencies computed.
        // - Lines: 4a + b, for a box edge along axis a; b = c1 + 2 c2 where c1, c2 are the
        //   sides (0 low, 1 high) along the two other axes, in increasing axis order. Its
        //   edge t joins grid points t and t + 1 from the low end; without shuffle vertex t
        //   is grid point t.
        // - Corner c = cx + 2 cy + 4 cz at the box corner of sides (cx, cy, cz).
        // - Relations: every boundary relation of the box: each Line bounded by its 2 end
        //   Corners, each Surface by its 4 Lines, the Block by the 6 Surfaces.
        // - Unique vertices: one per grid point; without shuffle unique vertex = Block mesh
        //   vertex = i + (nx + 1) (j + (ny + 1) k).
        BoxModel create_box_model( const BoxModelOptions& options );

        // Two boxes of options.nb_cells cells side by side along x: Block 0 over the cells
        // [0, nx) and Block 1 over [nx, 2 nx), each built as in create_box_model over its
        // own cells (with its own vertex numbering). Their common face x = nx is one Surface
        // bounding both Blocks, oriented outward of Block 0 (normal +x); it is made of
        // Block 0's facets. The unique vertices on that face (and its Lines and Corners)
        // are shared by both Blocks: one unique vertex per grid point of the whole
        // (2 nx + 1) × (ny + 1) × (nz + 1) grid, numbered i + (2 nx + 1) (j + (ny + 1) k)
        // without shuffle. 11 Surfaces, 20 Lines, 12 Corners: Block 0's components come
        // first, in the numbering of create_box_model, then those of Block 1 that are not
        // shared, in the same relative order.
        BoxModel create_two_box_model( const BoxModelOptions& options );

        // The box of create_box_model (same numbering for its 1 Block, 6 Surfaces, 12
        // Lines, 8 Corners) plus a Surface inside the Block: the rectangle x = m with
        // m = nx / 2 (integer division), 1 ≤ y ≤ ny - 1, 1 ≤ z ≤ nz - 1 (in cells), whose
        // triangles are facets of the Block's tetrahedra (normals +x); needs nx ≥ 2,
        // ny ≥ 3, nz ≥ 3. It is Surface 6, embedded in the Block (internal relation), and
        // bounded by Lines 12 to 15 (its sides z = 1, z = nz - 1 along y, then y = 1,
        // y = ny - 1 along z) between Corners 8 + c1 + 2 c2 (sides c1 along y, c2 along
        // z); those Lines and Corners lie inside the Block and bound only that Surface (the
        // model records no embedding of Lines or Corners in Blocks).
        BoxModel create_embedded_surface_model( const BoxModelOptions& options );

        // One positive tetrahedron (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), scaled by
        // cell_size from origin, then transformed (nb_cells is ignored). Block 0 holds it;
        // Surface f is its facet f (opposite vertex f, outward); Line e its local edge e
        // (from its lower to its higher local vertex); Corner c its vertex c. Every boundary
        // relation; without shuffle unique vertex c is Block vertex c.
        BoxModel create_tetrahedron_model( const BoxModelOptions& options );
    } // namespace fixtures
} // namespace ostrel
