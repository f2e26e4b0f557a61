/*
 * Finds grid cells on a parameterized triangulated surface by walking across triangle edges, and
 * unfolds each triangle it reaches into the chart of the triangle it came from. SurfaceSides gives
 * CellSearch<2> what it needs at each edge: the triangle across it, whether the edge's parameter
 * segment meets the searched square, the matching edge in the neighbour, and a rewrite of that
 * neighbour's stored corners. find_surface_cell builds a CellSearch<2> over the mesh and
 * attributes and runs it from the seed. align_surface_triangle builds a frame along the shared
 * edge in each chart with edge_frame. It then carries the neighbour's third vertex from the
 * neighbour's frame into the triangle's frame.
 */
#include "frame_field/detail/triangle_cells.h"

#include <array>

#include "frame_field/detail/cell_search.h"
#include "frame_field/detail/shared_side.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            // Returns the local index 0..2 under which the triangle lists the global vertex, or
            // nullopt when the triangle does not hold it. align_surface_triangle calls value() on
            // the result, so a neighbour missing a shared vertex throws there.
            absl::optional< local_index_t > vertex_in_triangle(
                const SurfaceMesh3D& mesh, index_t triangle, index_t vertex )
            {
                for( local_index_t k = 0; k < 3; k++ )
                {
                    if( mesh.polygon_vertex( { triangle, k } ) == vertex )
                    {
                        return k;
                    }
                }
                return absl::nullopt;
            }
        } // namespace

        // The edges of one triangle, as a cell search steps across them.
        class SurfaceSides : public CellSides< 2 >
        {
        public:
            using CellSides::CellSides;

            AcrossOne across( local_index_t edge ) const
            {
                return AcrossOne{ step_.mesh.polygon_adjacent( { step_.element, edge } ) };
            }

            bool meets_cell( local_index_t edge ) const
            {
                // Edge k runs from corner k to corner (k+1) mod 3, the same numbering
                // align_surface_triangle uses for in_triangle. For example, edge 2 is the segment
                // from corner 2 back to corner 0.
                return step_.box.intersects(
                    Segment2D{ step_.corners[edge], step_.corners[( edge + 1 ) % 3] } );
            }

            // The second argument is ignored; the neighbouring edge comes only from the mesh
            // adjacency.
            absl::optional< PolygonEdge > link( local_index_t edge, index_t /*unused*/ ) const
            {
                return step_.mesh.polygon_adjacent_edge( { step_.element, edge } );
            }

            void align( local_index_t edge, const PolygonEdge& adjacent ) const
            {
                align_surface_triangle(
                    step_.mesh, step_.stored, { step_.element, edge }, adjacent );
            }
        };

        template class CellSearch< 2 >;

        absl::optional< GridCell2D > find_surface_cell( const TriangulatedSurface3D& mesh,
            const ParameterizationAttributes< 2 >& attributes,
            const Point2D& centre,
            index_t seed )
        {
            return CellSearch< 2 >{ mesh, attributes }.find( centre, seed );
        }

        void align_surface_triangle( const SurfaceMesh3D& mesh,
            VariableAttribute< ParameterizationAttributes< 2 >::Corners >& corners,
            const PolygonEdge& edge,
            const PolygonEdge& adjacent_edge )
        {
            const auto triangle = edge.polygon_id;
            const auto neighbour = adjacent_edge.polygon_id;
            const std::array< local_index_t, 2 > in_triangle{ { edge.edge_id,
                static_cast< local_index_t >( ( edge.edge_id + 1 ) % 3 ) } };
            // Paired through the vertices themselves: a neighbour of the other orientation
            // runs the shared edge the same way as the triangle, not the opposite way.
            std::array< local_index_t, 2 > in_neighbour;
            for( local_index_t k = 0; k < 2; k++ )
            {
                const auto vertex = mesh.polygon_vertex( { triangle, in_triangle[k] } );
                in_neighbour[k] = vertex_in_triangle( mesh, neighbour, vertex ).value();
            }
            // The third vertex is the one the edge skips: for edge 1 (vertices 1 and 2) it is
            // (1+2)%3 = 0.
            const auto triangle_off = static_cast< local_index_t >( ( edge.edge_id + 2 ) % 3 );
            const auto neighbour_off = first_other_vertex< 3 >( in_neighbour );

            // Because auto drops the reference, both are copies. The neighbour copy is edited in
            // place and written back only at the end.
            const auto triangle_corners = corners.value( triangle );
            auto neighbour_corners = corners.value( neighbour );
            const auto triangle_frame =
                edge_frame( triangle_corners, in_triangle[0], in_triangle[1] );
            // A neighbour aligned before holds the edge at the triangle's values: its frame
            // is then the same computation.
            const auto neighbour_frame =
                same_points( triangle_corners, in_triangle, neighbour_corners, in_neighbour )
                ? triangle_frame
                : edge_frame( neighbour_corners, in_neighbour[0], in_neighbour[1] );

            // The third vertex in the neighbour's edge frame, then placed with the same
            // coordinates in the triangle's edge frame.
            const Vector2D off_edge{ neighbour_corners[in_neighbour[0]],
                neighbour_corners[neighbour_off] };
            const Vector2D own_off_edge{ triangle_corners[in_triangle[0]],
                triangle_corners[triangle_off] };
            // The coordinate along the edge is kept. The coordinate across comes from
            // across_shared_side, given the neighbour's and the triangle's own signed distances.
            // Worked: take triangle (0,0),(1,0),(0,1) on edge 0, with the neighbour stored as
            // (5,1),(5,0),(6,0.5). This gives along = 0.5, neighbour across = -1, own across = 1.
            // The tests expect across = -1, so the vertex is placed at (0,0)+0.5*(1,0)-1*(0,1) =
            // (0.5,-1).
            const std::array< double, 2 > coordinates{ { neighbour_frame.direction( 0 ).dot(
                                                             off_edge ),
                across_shared_side( neighbour_frame.direction( 1 ).dot( off_edge ),
                    triangle_frame.direction( 1 ).dot( own_off_edge ) ) } };
            auto placed = triangle_corners[in_triangle[0]];
            for( local_index_t k = 0; k < 2; k++ )
            {
                // off_edge was built before this overwrite, so it still reflects the neighbour's
                // original chart.
                neighbour_corners[in_neighbour[k]] = triangle_corners[in_triangle[k]];
                placed = placed + triangle_frame.direction( k ) * coordinates[k];
            }
            neighbour_corners[neighbour_off] = placed;
            // Only the neighbour's entry is written here.
            corners.set_value( neighbour, neighbour_corners );
        }

        Frame2D edge_frame( const ParameterizationAttributes< 2 >::Corners& corners,
            local_index_t i0,
            local_index_t i1 )
        {
            const auto direction = Vector2D{ corners[i0], corners[i1] }.normalize();
            Frame2D frame;
            frame.set_direction( 0, direction );
            frame.set_direction( 1, perpendicular( direction ) );
            return frame;
        }
    } // namespace detail
} // namespace ostrel
