/*
 * Gives the line-specific steps of the generic cell search, and the edge re-charting it uses.
 * LineSides works on the step_ state of CellSides<1>. For one of the current edge's vertices it
 * lists the edges around it, tests whether the vertex's stored corner lies in the cell box, and
 * re-charts a reached neighbour with align_line_edge. find_line_cell runs CellSearch<1> over the
 * mesh and attributes from the seed edge.
 */
#include "frame_field/detail/line_cells.h"

#include "frame_field/detail/cell_search.h"
#include "lumivar/geometry/bounding_box.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/mesh_element.h"

namespace ostrel
{
    namespace detail
    {
        // The two vertices of one edge, as a cell search steps through them.
        class LineSides : public CellSides< 1 >
        {
        public:
            using CellSides::CellSides;

            EdgesAroundVertex across( local_index_t vertex ) const
            {
                // The local vertex is first turned into its mesh vertex, so the edges returned are
                // all those of the mesh that use it.
                return step_.mesh.edges_around_vertex(
                    step_.mesh.edge_vertex( { step_.element, vertex } ) );
            }

            // The shared vertex lies in the cell, in the edge's chart.
            bool meets_cell( local_index_t vertex ) const
            {
                return step_.box.contains( step_.corners[vertex] );
            }

            absl::optional< EdgeVertex > link(
                local_index_t /*unused*/, const EdgeVertex& around ) const
            {
                // The neighbour's own entry is passed through unchanged; the local vertex is not
                // needed to find it.
                return around;
            }

            void align( local_index_t vertex, const EdgeVertex& around ) const
            {
                align_line_edge( step_.stored, { step_.element, vertex }, around );
            }
        };

        template class CellSearch< 1 >;

        absl::optional< GridCell1D > find_line_cell( const EdgedCurve3D& mesh,
            const ParameterizationAttributes< 1 >& attributes,
            const Point1D& centre,
            index_t seed )
        {
            return CellSearch< 1 >{ mesh, attributes }.find( centre, seed );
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
            // Step of the edge's parameter towards vertex k, +1 or -1: edge (0, 0.6) with k = 1
            // gives +1.
            const auto into_vertex = Vector1D{ edge[1 - k], edge[k] }.normalize();
            const Vector1D along{ neighbour[kn], neighbour[1 - kn] };
            // Normalizing throws on zero length before the write below, so a failed call leaves
            // the neighbour's corners as stored.
            const auto away_from_vertex = along.normalize();
            neighbour[kn] = edge[k];
            // The far end keeps the neighbour's parameter length. Neighbour (5.4, 5) with kn = 0
            // has along = -0.4, the dot gives 0.4, and the corners become (0.6, 1).
            neighbour[1 - kn] = edge[k] + into_vertex * away_from_vertex.dot( along );
            corners.set_value( neighbour_vertex.edge_id, neighbour );
        }
    } // namespace detail
} // namespace ostrel
