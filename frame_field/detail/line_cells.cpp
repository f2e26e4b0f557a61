#include "frame_field/detail/line_cells.h"

#include <tuple>

#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/distance.h"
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
            GridCell1D cell{ centre };
            cell.visited.push_back( seed );
            bool complete{ false };
            // The queue is the tail of 'visited': edges enter both together, in one order.
            for( std::size_t next = 0; next < cell.visited.size(); next++ )
            {
                const auto edge = cell.visited[next];
                if( !complete )
                {
                    const auto corners = attributes.corners->value( edge );
                    const Segment1D segment{ corners[0], corners[1] };
                    for( local_index_t k = 0; k < GridCell1D::nb_corners; k++ )
                    {
                        if( cell.elements[k] != NO_ID
                            || !is_within_grid_tolerance( std::get< 0 >(
                                point_segment_distance( cell.corners[k], segment ) ) ) )
                        {
                            continue;
                        }
                        cell.elements[k] = edge;
                        cell.points[k] = parameter_point_to_space(
                            cell.corners[k], corners, mesh.segment( edge ) );
                    }
                    complete = cell.is_complete();
                }
                const auto neighbours = line_cell_neighbours( mesh, attributes, edge, cell );
                if( !neighbours )
                {
                    return absl::nullopt;
                }
                cell.visited.insert(
                    cell.visited.end(), neighbours->begin(), neighbours->end() );
            }
            if( !complete )
            {
                return absl::nullopt;
            }
            return cell;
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
