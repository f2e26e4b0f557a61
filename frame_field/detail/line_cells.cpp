#include "frame_field/detail/line_cells.h"

#include "frame_field/detail/cell_search.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        absl::optional< GridCell1D > find_line_cell( const EdgedCurve3D& mesh,
            const ParameterizationAttributes< 1 >& attributes,
            const Point1D& centre,
            index_t seed )
        {
            return search_grid_cell< 1 >( mesh, attributes, centre, seed, line_cell_neighbours );
        }

        absl::optional< LineCellNeighbours > line_cell_neighbours( const EdgedCurve3D& mesh,
            const ParameterizationAttributes< 1 >& attributes,
            index_t edge,
            const GridCell1D& cell )
        {
            const auto corners = attributes.corners->value( edge );
            LineCellNeighbours neighbours;
            for( local_index_t k = 0; k < 2; k++ )
            {
                const EdgeVertex edge_vertex{ edge, k };
                const auto vertex = mesh.edge_vertex( edge_vertex );
                for( const auto& around : mesh.edges_around_vertex( vertex ) )
                {
                    if( cell.is_visited( around.edge_id ) || !cell.box.contains( corners[k] ) )
                    {
                        continue;
                    }
                    if( attributes.singularities->value( around.edge_id ) )
                    {
                        return absl::nullopt;
                    }
                    align_line_edge( *attributes.corners, edge_vertex, around );
                    neighbours.push_back( around.edge_id );
                }
            }
            return neighbours;
        }

        void align_line_edge(
            VariableAttribute< ParameterizationAttributes< 1 >::Corners >& corners,
            const EdgeVertex& edge_vertex,
            const EdgeVertex& neighbour_vertex )
        {
            const auto k = edge_vertex.vertex_id;
            const auto kn = neighbour_vertex.vertex_id;
            const auto edge = corners.value( edge_vertex.edge_id );
            auto neighbour = corners.value( neighbour_vertex.edge_id );
            const auto into_vertex = Vector1D{ edge[1 - k], edge[k] }.normalize();
            const Vector1D along{ neighbour[kn], neighbour[1 - kn] };
            const auto away_from_vertex = along.normalize();
            neighbour[kn] = edge[k];
            neighbour[1 - kn] = edge[k] + into_vertex * away_from_vertex.dot( along );
            corners.set_value( neighbour_vertex.edge_id, neighbour );
        }
    } // namespace detail
} // namespace ostrel
