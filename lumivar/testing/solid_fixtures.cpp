/*
 * Builds a structured tetrahedral box for tests. The vertices are placed on an
 * (nx+1)×(ny+1)×(nz+1) lattice with x varying fastest. Each cubic cell is then split into six
 * tetrahedra around its lowest-to-highest diagonal. Adjacencies are computed last, so the returned
 * solid is ready for neighbour queries. The single-count overload forwards to the per-axis one
 * with equal counts.
 */
#include "lumivar/testing/solid_fixtures.h"

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"

namespace ostrel
{
    namespace fixtures
    {
        std::unique_ptr< TetrahedralSolid3D > create_tetrahedral_box(
            const std::array< index_t, 3 >& nb_cells, double cell_size, const Point3D& origin )
        {
            const auto nx = nb_cells[0];
            const auto ny = nb_cells[1];
            const auto nz = nb_cells[2];
            // The check runs before anything is created, so a zero count throws without building a
            // partial solid.
            if( nx == 0 || ny == 0 || nz == 0 )
            {
                throw LumivarException{ "[create_tetrahedral_box] At least one cell on each "
                                        "axis" };
            }
            auto solid = TetrahedralSolid3D::create();
            auto builder = TetrahedralSolidBuilder3D::create( *solid );
            // Each stride is the index step for +1 along that axis. For example, nx = 2 and ny = 3
            // give {1, 3, 12}, so vertex (1, 2, 1) is 1 + 3·2 + 12·1 = 19.
            const std::array< index_t, 3 > strides{ 1, nx + 1, ( nx + 1 ) * ( ny + 1 ) };
            // strides[2]·(nz+1) equals (nx+1)(ny+1)(nz+1), and all vertices must exist before
            // set_point can place them.
            builder->create_vertices( strides[2] * ( nz + 1 ) );
            for( index_t k = 0; k <= nz; k++ )
            {
                for( index_t j = 0; j <= ny; j++ )
                {
                    for( index_t i = 0; i <= nx; i++ )
                    {
                        builder->set_point( i + strides[1] * j + strides[2] * k,
                            origin
                                + Point3D{ { static_cast< double >( i ), static_cast< double >( j ),
                                      static_cast< double >( k ) } }
                                    * cell_size );
                    }
                }
            }
            // The six orders of the axes and which of them are odd permutations.
            static constexpr std::array< std::array< index_t, 3 >, 6 > orders{ { { { 0, 1, 2 } },
                { { 0, 2, 1 } }, { { 1, 0, 2 } }, { { 1, 2, 0 } }, { { 2, 0, 1 } },
                { { 2, 1, 0 } } } };
            static constexpr std::array< bool, 6 > odd{ { false, true, true, false, false, true } };
            // Exactly six tetrahedra are created per cell, so this reservation matches the final
            // count.
            builder->reserve_tetrahedra( 6 * nx * ny * nz );
            for( index_t k = 0; k < nz; k++ )
            {
                for( index_t j = 0; j < ny; j++ )
                {
                    for( index_t i = 0; i < nx; i++ )
                    {
                        const auto lowest = i + strides[1] * j + strides[2] * k;
                        for( index_t t = 0; t < 6; t++ )
                        {
                            const auto& order = orders[t];
                            // Adding all three strides once each always ends at the cell's highest
                            // corner. For example, in a 1×1×1 box (strides 1, 2, 4), order (1 0 2)
                            // from vertex 0 walks to w1 = 2, w2 = 3, w3 = 7.
                            const auto w1 = lowest + strides[order[0]];
                            const auto w2 = w1 + strides[order[1]];
                            const auto w3 = w2 + strides[order[2]];
                            // An odd axis order gives a walk of negative signed volume, and
                            // swapping the last two vertices flips the sign. For order (1 0 2),
                            // {0, 2, 3, 7} has volume −1/6 while {0, 2, 7, 3} has +1/6.
                            if( odd[t] )
                            {
                                builder->create_tetrahedron( { lowest, w1, w3, w2 } );
                            }
                            else
                            {
                                builder->create_tetrahedron( { lowest, w1, w2, w3 } );
                            }
                        }
                    }
                }
            }
            // This must run after every tetrahedron exists. The identical split in all cells is
            // what lets shared facets between neighbours pair up.
            builder->compute_polyhedron_adjacencies();
            return solid;
        }

        std::unique_ptr< TetrahedralSolid3D > create_tetrahedral_box(
            index_t nb_cells, double cell_size, const Point3D& origin )
        {
            return create_tetrahedral_box(
                std::array< index_t, 3 >{ nb_cells, nb_cells, nb_cells }, cell_size, origin );
        }
    } // namespace fixtures
} // namespace ostrel
