#pragma once

#include <array>
#include <memory>

#include "lumivar/geometry/point.h"
#include "lumivar/mesh/tetrahedral_solid.h"

namespace ostrel
{
    namespace fixtures
    {
        // The box [origin, origin + nb_cells × cell_size] cut into cubic cells, each split
        // into 6 positive tetrahedra that share the cell's diagonal from its lowest to its
        // highest corner (the same split in every cell, so the tetrahedra of neighbouring
        // cells match facet to facet). Adjacencies computed.
        //
        // Vertex (i, j, k) has index i + (nx + 1) (j + (ny + 1) k) and sits at
        // origin + (i, j, k) × cell_size. Cell (i, j, k), of index c = i + nx (j + ny k),
        // gives tetrahedra 6c to 6c + 5: one per order (a, b, d) of the axes, in the order
        // (0 1 2) (0 2 1) (1 0 2) (1 2 0) (2 0 1) (2 1 0), made of the cell corners met on
        // the walk lowest corner, + axis a, + axis b, + axis d; the last two are swapped for
        // the odd orders so that every tetrahedron is positive. Each has volume
        // cell_size³ / 6.
        std::unique_ptr< TetrahedralSolid3D > create_tetrahedral_box(
            const std::array< index_t, 3 >& nb_cells,
            double cell_size = 1.,
            const Point3D& origin = Point3D{} );

        // The same with nb_cells cells along each axis.
        std::unique_ptr< TetrahedralSolid3D > create_tetrahedral_box(
            index_t nb_cells, double cell_size = 1., const Point3D& origin = Point3D{} );
    } // namespace fixtures
} // namespace ostrel
