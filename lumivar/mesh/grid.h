#pragma once

#include <array>

#include <absl/container/inlined_vector.h>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/lumivar_mesh_export.h"

namespace ostrel
{
    // An axis-aligned lattice of vertices: an origin, a number of vertices along each axis
    // (at least 2) and a cell length along each axis. Vertex indices along axis d run from 0
    // to nb_vertices_in_direction( d ) - 1, cell indices from 0 to
    // nb_cells_in_direction( d ) - 1; cell c spans the vertex indices c and c + 1 along every
    // axis. How vertices are numbered as mesh vertices is the deriving mesh's choice
    // (vertex_of_indices / indices_of_vertex).
    //
    // Corner k of a cell (0 <= k < 2^D): bit d of k set means the upper side along axis d.
    // In 2D: 0 = (c0, c1), 1 = (c0 + 1, c1), 2 = (c0, c1 + 1), 3 = (c0 + 1, c1 + 1).
    //
    // A border vertex has index 0 or the last index along at least one axis.
    template < index_t dimension >
    class LUMIVAR_MESH_API Grid
    {
        static_assert( dimension == 2 || dimension == 3, "Grids have 2 or 3 dimensions" );

    public:
        using VertexIndices = std::array< index_t, dimension >;
        using CellIndices = std::array< index_t, dimension >;
        using CellsAroundPoint = absl::InlinedVector< CellIndices, 1 >;

        static constexpr local_index_t nb_cell_vertices = 1u << dimension;

        virtual ~Grid();
        Grid( const Grid& ) = delete;
        Grid& operator=( const Grid& ) = delete;

        const Point< dimension >& origin() const
        {
            return origin_;
        }

        index_t nb_vertices_in_direction( local_index_t direction ) const
        {
            return nb_vertices_[direction];
        }

        index_t nb_cells_in_direction( local_index_t direction ) const
        {
            return nb_vertices_[direction] - 1;
        }

        double cell_length_in_direction( local_index_t direction ) const
        {
            return cell_lengths_[direction];
        }

        // The measure of one cell: the product of its lengths.
        double cell_size() const
        {
            return cell_size_;
        }

        index_t nb_cells() const;

        // The vertex of the given indices along the axes, and back. Indices outside the grid
        // throw.
        virtual index_t vertex_of_indices( const VertexIndices& indices ) const = 0;
        virtual VertexIndices indices_of_vertex( index_t vertex ) const = 0;

        // The position of the vertex of the given indices: origin + index * length along each
        // axis, computed the same way everywhere (cell bounds included). Indices outside the
        // grid throw.
        Point< dimension > grid_point( const VertexIndices& indices ) const;

        // The indices of corner k of the cell (see the corner numbering above). A cell outside
        // the grid or k >= 2^D throws.
        VertexIndices cell_vertex_indices( const CellIndices& cell, local_index_t corner ) const;

        index_t cell_vertex( const CellIndices& cell, local_index_t corner ) const
        {
            return vertex_of_indices( cell_vertex_indices( cell, corner ) );
        }

        // The cells that contain the point, cells being closed: a point on a face, edge or
        // vertex shared by several cells is in all of them, a point on the grid's outer
        // boundary is inside. The cells come in increasing linear cell index, axis 0 fastest
        // (on a 2D shared vertex: (i-1, j-1), (i, j-1), (i-1, j), (i, j)). Empty when the
        // point is outside or has a NaN coordinate. The test is exact against the vertex
        // coordinates of grid_point, so a point equal to a vertex coordinate is on both sides.
        CellsAroundPoint cells( const Point< dimension >& point ) const;

        bool is_vertex_on_border( index_t vertex ) const;

        index_t nb_vertices_on_borders() const;

    protected:
        // Throws unless every count is at least 2, the total vertex count is below NO_ID,
        // every length is positive and finite, the origin and the far corner are finite, and
        // consecutive vertex coordinates are distinct doubles.
        Grid( const Point< dimension >& origin,
            const std::array< index_t, dimension >& nb_vertices,
            const std::array< double, dimension >& cell_lengths );

        // The product of the vertex counts.
        index_t nb_grid_vertices() const
        {
            return nb_grid_vertices_;
        }

        void check_vertex_indices( const VertexIndices& indices ) const;

    private:
        double coordinate( local_index_t direction, index_t index ) const
        {
            return origin_.value( direction )
                + static_cast< double >( index ) * cell_lengths_[direction];
        }

        void check_cell( const CellIndices& cell ) const;

    private:
        Point< dimension > origin_;
        std::array< index_t, dimension > nb_vertices_;
        std::array< double, dimension > cell_lengths_;
        double cell_size_;
        index_t nb_grid_vertices_;
    };
    using Grid2D = Grid< 2 >;
    using Grid3D = Grid< 3 >;

    namespace detail
    {
        // The D-linear shape function of corner k of the cell at the point: 1 at that corner,
        // 0 at the other corners, the corners' values summing to 1. Outside the cell it is the
        // same polynomial, extended. A cell outside the grid or k >= 2^D throws.
        template < index_t dimension >
        LUMIVAR_MESH_API double shape_function_value( const Grid< dimension >& grid,
            const typename Grid< dimension >::CellIndices& cell,
            local_index_t corner,
            const Point< dimension >& point );
    } // namespace detail
} // namespace ostrel
