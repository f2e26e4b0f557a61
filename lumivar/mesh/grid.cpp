/*
 * Describes a regular, axis-aligned 2D or 3D grid by its origin and its vertex count and cell
 * length per axis. The constructor validates these values axis by axis and accumulates cell_size_
 * as the product of the lengths. Queries map vertex indices to points, cell corners to vertex
 * indices and a point to the cells holding it, throwing on out-of-range input.
 * shape_function_value gives a corner's multilinear weight at a point.
 */
#include "lumivar/mesh/grid.h"

#include <algorithm>
#include <cmath>

#include "lumivar/basic/lumivar_exception.h"

namespace
{
    // Cells along one axis that hold a coordinate: one, or two when it is on a vertex
    // coordinate shared by two cells.
    struct AxisCells
    {
        // Only the first nb entries are meaningful.
        std::array< ostrel::index_t, 2 > cells;
        ostrel::index_t nb{ 0 };
    };
} // namespace

namespace ostrel
{
    // Axes are checked in order, so the first failing axis is the one reported.
    template < index_t dimension >
    Grid< dimension >::Grid( const Point< dimension >& origin,
        const std::array< index_t, dimension >& nb_vertices,
        const std::array< double, dimension >& cell_lengths )
        : origin_( origin ),
          nb_vertices_( nb_vertices ),
          cell_lengths_( cell_lengths ),
          cell_size_{ 1 },
          nb_grid_vertices_{ 1 }
    {
        std::uint64_t total{ 1 };
        for( local_index_t d = 0; d < dimension; d++ )
        {
            // With fewer than 2 vertices an axis would have no cell.
            if( nb_vertices[d] < 2 )
            {
                throw LumivarException{ "[Grid] A grid needs at least 2 vertices along each "
                                        "axis, got ",
                    nb_vertices[d], " along axis ", d };
            }
            // Every factor is below 2^32, so the product stays exact in 64 bits as long as
            // it is checked after each step.
            total *= nb_vertices[d];
            if( total >= NO_ID )
            {
                throw LumivarException{
                    "[Grid] The grid has too many vertices for 32-bit vertex indices"
                };
            }
            const auto length = cell_lengths[d];
            // Rejects zero, negative, infinite and NaN lengths.
            if( !std::isfinite( length ) || !( length > 0 ) )
            {
                throw LumivarException{ "[Grid] Cell lengths must be positive and finite, "
                                        "got ",
                    length, " along axis ", d };
            }
            const auto first = origin.value( d );
            const auto last = coordinate( d, nb_vertices[d] - 1 );
            if( !std::isfinite( first ) || !std::isfinite( last ) )
            {
                throw LumivarException{ "[Grid] The grid's vertex coordinates along axis ", d,
                    " are not all finite" };
            }
            // Below this length, rounding could give two consecutive vertices the same
            // coordinate and the cells along the axis would not be told apart.
            const auto magnitude = std::max( std::fabs( first ), std::fabs( last ) );
            // Example: with coordinates up to 2^20 in magnitude, the length must exceed 2^-28.
            if( !( length > std::ldexp( magnitude, -48 ) ) )
            {
                throw LumivarException{ "[Grid] The cell length ", length, " along axis ", d,
                    " is too small for coordinates of magnitude ", magnitude };
            }
            cell_size_ *= length;
        }
        // The cast is exact because the loop kept total below NO_ID.
        nb_grid_vertices_ = static_cast< index_t >( total );
    }

    template < index_t dimension >
    Grid< dimension >::~Grid() = default;

    template < index_t dimension >
    index_t Grid< dimension >::nb_cells() const
    {
        index_t result{ 1 };
        for( local_index_t d = 0; d < dimension; d++ )
        {
            result *= nb_cells_in_direction( d );
        }
        return result;
    }

    template < index_t dimension >
    void Grid< dimension >::check_vertex_indices( const VertexIndices& indices ) const
    {
        for( local_index_t d = 0; d < dimension; d++ )
        {
            // Only the upper bound is checked, and the first out-of-range axis is reported.
            if( indices[d] >= nb_vertices_[d] )
            {
                throw LumivarException{ "[Grid] Vertex index ", indices[d], " along axis ", d,
                    " is outside the grid (", nb_vertices_[d], " vertices)" };
            }
        }
    }

    template < index_t dimension >
    void Grid< dimension >::check_cell( const CellIndices& cell ) const
    {
        for( local_index_t d = 0; d < dimension; d++ )
        {
            if( cell[d] >= nb_cells_in_direction( d ) )
            {
                throw LumivarException{ "[Grid] Cell index ", cell[d], " along axis ", d,
                    " is outside the grid (", nb_cells_in_direction( d ), " cells)" };
            }
        }
    }

    template < index_t dimension >
    Point< dimension > Grid< dimension >::grid_point( const VertexIndices& indices ) const
    {
        check_vertex_indices( indices );
        Point< dimension > result;
        for( local_index_t d = 0; d < dimension; d++ )
        {
            result.set_value( d, coordinate( d, indices[d] ) );
        }
        return result;
    }

    template < index_t dimension >
    typename Grid< dimension >::VertexIndices Grid< dimension >::cell_vertex_indices(
        const CellIndices& cell, local_index_t corner ) const
    {
        check_cell( cell );
        // Bit d of corner selects the upper vertex along axis d; in 3D, corner 5 (binary 101) of
        // cell (i, j, k) is vertex (i + 1, j, k + 1).
        if( corner >= nb_cell_vertices )
        {
            throw LumivarException{ "[Grid::cell_vertex_indices] A cell has ", nb_cell_vertices,
                " corners, asked for corner ", corner };
        }
        VertexIndices result;
        for( local_index_t d = 0; d < dimension; d++ )
        {
            result[d] = cell[d] + ( ( corner >> d ) & 1u );
        }
        return result;
    }

    template < index_t dimension >
    typename Grid< dimension >::CellsAroundPoint Grid< dimension >::cells(
        const Point< dimension >& point ) const
    {
        // Candidate cells are gathered per axis first, then combined.
        std::array< AxisCells, dimension > axes;
        for( local_index_t d = 0; d < dimension; d++ )
        {
            const auto value = point.value( d );
            const auto last = nb_vertices_[d] - 1;
            // Also false for NaN.
            if( !( value >= coordinate( d, 0 ) && value <= coordinate( d, last ) ) )
            {
                return {};
            }
            // The division only guesses the vertex; the exact comparisons below decide, so
            // that the answer agrees with the vertex coordinates.
            const auto guess = std::floor( ( value - origin_.value( d ) ) / cell_lengths_[d] );
            // Clamping keeps the cast in range when rounding puts the guess outside the axis.
            auto vertex = static_cast< index_t >(
                std::min( std::max( guess, 0. ), static_cast< double >( last ) ) );
            // The two loops leave the largest vertex whose coordinate does not exceed the value.
            while( vertex > 0 && coordinate( d, vertex ) > value )
            {
                vertex--;
            }
            while( vertex < last && coordinate( d, vertex + 1 ) <= value )
            {
                vertex++;
            }
            // Now coordinate( vertex ) <= value, and value < coordinate( vertex + 1 ) unless
            // vertex is the last one.
            auto& axis = axes[d];
            // A value on a vertex coordinate lies in the cells on both sides, except at the ends.
            // With 4 vertices, vertex 0 gives cell 0, vertex 1 gives cells 0 and 1, and vertex 3
            // gives cell 2.
            if( coordinate( d, vertex ) == value )
            {
                if( vertex > 0 )
                {
                    axis.cells[axis.nb++] = vertex - 1;
                }
                if( vertex < last )
                {
                    axis.cells[axis.nb++] = vertex;
                }
            }
            else
            {
                // Here vertex is below last, since a value at the last coordinate takes the branch
                // above, so vertex is a valid cell.
                axis.cells[axis.nb++] = vertex;
            }
        }
        CellsAroundPoint result;
        index_t nb_combinations{ 1 };
        for( const auto& axis : axes )
        {
            // After the range check each axis has 1 or 2 cells, so there are between 1 and
            // 2^dimension combinations.
            nb_combinations *= axis.nb;
        }
        // Axis 0 varies fastest, so the cells come in increasing linear index.
        for( index_t combination = 0; combination < nb_combinations; combination++ )
        {
            CellIndices cell;
            auto rest = combination;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                cell[d] = axes[d].cells[rest % axes[d].nb];
                rest /= axes[d].nb;
            }
            result.push_back( cell );
        }
        return result;
    }

    template < index_t dimension >
    bool Grid< dimension >::is_vertex_on_border( index_t vertex ) const
    {
        const auto indices = indices_of_vertex( vertex );
        for( local_index_t d = 0; d < dimension; d++ )
        {
            // A vertex is on the border when any of its indices is at either end of its axis.
            if( indices[d] == 0 || indices[d] == nb_vertices_[d] - 1 )
            {
                return true;
            }
        }
        return false;
    }

    template < index_t dimension >
    index_t Grid< dimension >::nb_vertices_on_borders() const
    {
        index_t nb_interior{ 1 };
        for( local_index_t d = 0; d < dimension; d++ )
        {
            // Each axis has nb - 2 interior indices; a 4 by 3 grid has 12 vertices, 2 of them
            // interior, so 10 are on borders.
            nb_interior *= nb_vertices_[d] - 2;
        }
        return nb_grid_vertices_ - nb_interior;
    }

    namespace detail
    {
        template < index_t dimension >
        double shape_function_value( const Grid< dimension >& grid,
            const typename Grid< dimension >::CellIndices& cell,
            local_index_t corner,
            const Point< dimension >& point )
        {
            // The corner is checked here because only corner 0 and the last corner are passed to
            // cell_vertex_indices below.
            if( corner >= Grid< dimension >::nb_cell_vertices )
            {
                throw LumivarException{ "[shape_function_value] A cell has ",
                    Grid< dimension >::nb_cell_vertices, " corners, asked for corner ", corner };
            }
            // Corner 0 is the lower vertex on every axis, and the last corner, with every bit set,
            // is the upper one.
            const auto lower = grid.grid_point( grid.cell_vertex_indices( cell, 0 ) );
            const auto upper = grid.grid_point(
                grid.cell_vertex_indices( cell, Grid< dimension >::nb_cell_vertices - 1 ) );
            double value{ 1 };
            for( local_index_t d = 0; d < dimension; d++ )
            {
                // Both factors are measured from the cell's own vertex coordinates, so they
                // are exactly 1 and 0 at the corners.
                const auto length = upper.value( d ) - lower.value( d );
                // The point is not checked to lie in the cell, so outside it a factor falls
                // outside [0, 1]. At a 2D cell's centre each corner gets 0.5 × 0.5 = 0.25.
                if( ( corner >> d ) & 1u )
                {
                    value *= ( point.value( d ) - lower.value( d ) ) / length;
                }
                else
                {
                    value *= ( upper.value( d ) - point.value( d ) ) / length;
                }
            }
            return value;
        }

        // Exported instantiations for 2D and 3D grids.
        template LUMIVAR_MESH_API double shape_function_value(
            const Grid< 2 >&, const Grid< 2 >::CellIndices&, local_index_t, const Point< 2 >& );
        template LUMIVAR_MESH_API double shape_function_value(
            const Grid< 3 >&, const Grid< 3 >::CellIndices&, local_index_t, const Point< 3 >& );
    } // namespace detail

    template class Grid< 2 >;
    template class Grid< 3 >;
} // namespace ostrel
