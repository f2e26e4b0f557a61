#pragma once

#include <array>
#include <memory>

#include <absl/strings/string_view.h>

#include "lumivar/geometry/point.h"
#include "lumivar/mesh/grid.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    // A grid whose lattice vertices are the vertices of a mesh, numbered with axis 0 fastest:
    // vertex (i0, i1, i2) is i0 + n0 * ( i1 + n1 * i2 ). The vertex attribute manager holds
    // the grid's scalar functions; the vertex positions are not stored but computed from the
    // indices, so the manager has no "points" attribute. The vertex count is fixed at
    // creation: do not resize the vertex attribute manager.
    template < index_t dimension >
    class LUMIVAR_MESH_API RegularGrid : public VertexSet, public Grid< dimension >
    {
    public:
        using VertexIndices = typename Grid< dimension >::VertexIndices;

        ~RegularGrid() override;

        // Throws (see Grid) on fewer than 2 vertices along an axis, a length that is not
        // positive and finite, or more vertices than 32-bit indices can number.
        static std::unique_ptr< RegularGrid > create( const Point< dimension >& origin,
            const std::array< index_t, dimension >& nb_vertices,
            const std::array< double, dimension >& cell_lengths );

        static absl::string_view type_name_static();

        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

        index_t vertex_of_indices( const VertexIndices& indices ) const override;

        VertexIndices indices_of_vertex( index_t vertex ) const override;

        // The position of the vertex, the same value as grid_point of its indices.
        Point< dimension > point( index_t vertex ) const
        {
            return this->grid_point( indices_of_vertex( vertex ) );
        }

    protected:
        RegularGrid( const Point< dimension >& origin,
            const std::array< index_t, dimension >& nb_vertices,
            const std::array< double, dimension >& cell_lengths );
    };
    using RegularGrid2D = RegularGrid< 2 >;
    using RegularGrid3D = RegularGrid< 3 >;
} // namespace ostrel
