/*
 * Builds regular grids whose vertex attribute manager is sized once to the lattice vertex count,
 * and converts between a vertex number and its per-axis indices with axis 0 varying fastest.
 * vertex_of_indices and indices_of_vertex are inverses on valid input. Each throws on input
 * outside the grid, the first through the Grid base's check.
 */
#include "lumivar/mesh/regular_grid.h"

#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    template < index_t dimension >
    RegularGrid< dimension >::RegularGrid( const Point< dimension >& origin,
        const std::array< index_t, dimension >& nb_vertices,
        const std::array< double, dimension >& cell_lengths )
        : Grid< dimension >( origin, nb_vertices, cell_lengths )
    {
        // Gives each vertex attribute one slot per lattice vertex up front; no later call in this
        // class grows or shrinks it.
        vertex_attribute_manager().resize( this->nb_grid_vertices() );
    }

    template < index_t dimension >
    RegularGrid< dimension >::~RegularGrid() = default;

    template < index_t dimension >
    std::unique_ptr< RegularGrid< dimension > > RegularGrid< dimension >::create(
        const Point< dimension >& origin,
        const std::array< index_t, dimension >& nb_vertices,
        const std::array< double, dimension >& cell_lengths )
    {
        return std::unique_ptr< RegularGrid< dimension > >{ new RegularGrid< dimension >{
            origin, nb_vertices, cell_lengths } };
    }

    template <>
    absl::string_view RegularGrid< 2 >::type_name_static()
    {
        return "RegularGrid2D";
    }

    template <>
    absl::string_view RegularGrid< 3 >::type_name_static()
    {
        return "RegularGrid3D";
    }

    template < index_t dimension >
    index_t RegularGrid< dimension >::vertex_of_indices( const VertexIndices& indices ) const
    {
        this->check_vertex_indices( indices );
        // Below NO_ID by construction of the grid.
        index_t vertex{ 0 };
        // The post-decrement test lets the unsigned counter run from dimension - 1 down to 0
        // without wrapping. Horner form from the last axis: for 3 x 4 x 5 vertices and indices (1,
        // 2, 3) it goes 0 * 5 + 3 = 3, 3 * 4 + 2 = 14, 14 * 3 + 1 = 43.
        for( local_index_t d = dimension; d-- > 0; )
        {
            vertex = vertex * this->nb_vertices_in_direction( d ) + indices[d];
        }
        return vertex;
    }

    template < index_t dimension >
    typename RegularGrid< dimension >::VertexIndices RegularGrid< dimension >::indices_of_vertex(
        index_t vertex ) const
    {
        // Checked before dividing so that a vertex beyond the grid cannot map to indices that look
        // valid.
        if( vertex >= this->nb_grid_vertices() )
        {
            throw LumivarException{ "[RegularGrid::indices_of_vertex] Vertex ", vertex,
                " is outside the grid (", this->nb_grid_vertices(), " vertices)" };
        }
        VertexIndices indices;
        // Peels off axes fastest first: vertex 43 in a 3 x 4 x 5 grid gives 43 % 3 = 1, then 14 %
        // 4 = 2, then 3 % 5 = 3.
        for( local_index_t d = 0; d < dimension; d++ )
        {
            const auto nb = this->nb_vertices_in_direction( d );
            indices[d] = vertex % nb;
            vertex /= nb;
        }
        return indices;
    }

    template class RegularGrid< 2 >;
    template class RegularGrid< 3 >;
} // namespace ostrel
