#include "frame_field/detail/tetrahedron_cells.h"

#include <array>

#include "frame_field/detail/cell_search.h"
#include "frame_field/detail/shared_side.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/solid_facets.h"

namespace ostrel
{
    namespace detail
    {
        absl::optional< GridCell3D > find_block_cell( const TetrahedralSolid3D& mesh,
            const ParameterizationAttributes< 3 >& attributes,
            const Point3D& centre,
            index_t seed )
        {
            return search_grid_cell< 3 >(
                mesh, attributes, centre, seed, block_cell_neighbours );
        }

        absl::optional< BlockCellNeighbours > block_cell_neighbours(
            const TetrahedralSolid3D& mesh,
            const ParameterizationAttributes< 3 >& attributes,
            index_t tetrahedron,
            const GridCell3D& cell )
        {
            const auto corners = attributes.corners->value( tetrahedron );
            BlockCellNeighbours neighbours;
            for( local_index_t f = 0; f < 4; f++ )
            {
                const PolyhedronFacet facet{ tetrahedron, f };
                std::array< local_index_t, 3 > local;
                for( local_index_t k = 0; k < 3; k++ )
                {
                    local[k] = mesh.polyhedron_facet_vertex_id( { facet, k } );
                }
                if( !cell.box.intersects(
                        Triangle3D{ corners[local[0]], corners[local[1]], corners[local[2]] } ) )
                {
                    continue;
                }
                const auto adjacent = mesh.polyhedron_adjacent_facet( facet );
                if( !adjacent )
                {
                    continue;
                }
                const auto neighbour = adjacent->polyhedron_id;
                if( cell.is_visited( neighbour ) )
                {
                    continue;
                }
                if( has_singular_facet( mesh, *attributes.singularities, neighbour ) )
                {
                    return absl::nullopt;
                }
                // Local facet f of a tetrahedron is opposite its local vertex f.
                const auto opposite =
                    mesh.polyhedron_vertex( { neighbour, adjacent->facet_id } );
                const auto facet_vertices = mesh.polyhedron_facet_vertices( facet );
                align_block_tetrahedron( facet_vertices, mesh, *attributes.corners,
                    tetrahedron, neighbour, opposite );
                neighbours.push_back( neighbour );
            }
            return neighbours;
        }

        bool has_singular_facet( const SolidMesh3D& mesh,
            const VariableAttribute< bool >& singularities,
            index_t tetrahedron )
        {
            const auto& facets = mesh.facets();
            for( const auto& vertices : mesh.polyhedron_facets_vertices( tetrahedron ) )
            {
                if( singularities.value( facets.facet_from_vertices( vertices ).value() ) )
                {
                    return true;
                }
            }
            return false;
        }

        void align_block_tetrahedron( absl::Span< const index_t > facet_vertices,
            const SolidMesh3D& mesh,
            VariableAttribute< ParameterizationAttributes< 3 >::Corners >& corners,
            index_t tetrahedron,
            index_t neighbour,
            index_t opposite_vertex )
        {
            const auto in_tetrahedron = facet_local_indices( facet_vertices, mesh, tetrahedron );
            const auto in_neighbour = facet_local_indices( facet_vertices, mesh, neighbour );
            const auto tetrahedron_corners = corners.value( tetrahedron );
            auto neighbour_corners = corners.value( neighbour );
            const auto neighbour_opposite =
                mesh.vertex_in_polyhedron( neighbour, opposite_vertex ).value();
            const auto own_opposite = first_other_vertex< 4 >( in_tetrahedron );
            const auto tetrahedron_frame = facet_frame(
                tetrahedron_corners, in_tetrahedron[0], in_tetrahedron[1], in_tetrahedron[2] );
            const auto neighbour_frame = facet_frame(
                neighbour_corners, in_neighbour[0], in_neighbour[1], in_neighbour[2] );

            // The opposite vertex in the neighbour's facet frame, then placed with the same
            // coordinates in the tetrahedron's facet frame.
            const Vector3D off_facet{ neighbour_corners[in_neighbour[0]],
                neighbour_corners[neighbour_opposite] };
            const Vector3D own_off_facet{ tetrahedron_corners[in_tetrahedron[0]],
                tetrahedron_corners[own_opposite] };
            const std::array< double, 3 > coordinates{ {
                neighbour_frame.direction( 0 ).dot( off_facet ),
                neighbour_frame.direction( 1 ).dot( off_facet ),
                across_shared_side( neighbour_frame.direction( 2 ).dot( off_facet ),
                    tetrahedron_frame.direction( 2 ).dot( own_off_facet ) ) } };
            auto placed = tetrahedron_corners[in_tetrahedron[0]];
            for( local_index_t k = 0; k < 3; k++ )
            {
                neighbour_corners[in_neighbour[k]] = tetrahedron_corners[in_tetrahedron[k]];
                placed = placed + tetrahedron_frame.direction( k ) * coordinates[k];
            }
            neighbour_corners[neighbour_opposite] = placed;
            corners.set_value( neighbour, neighbour_corners );
        }

        std::array< local_index_t, 3 > facet_local_indices(
            absl::Span< const index_t > facet_vertices,
            const SolidMesh3D& mesh,
            index_t tetrahedron )
        {
            std::array< local_index_t, 3 > local;
            for( local_index_t k = 0; k < 3; k++ )
            {
                local[k] = mesh.vertex_in_polyhedron( tetrahedron, facet_vertices[k] ).value();
            }
            return local;
        }

        Frame3D facet_frame( const ParameterizationAttributes< 3 >::Corners& corners,
            local_index_t i0,
            local_index_t i1,
            local_index_t i2 )
        {
            const auto direction0 = Vector3D{ corners[i0], corners[i1] }.normalize();
            const auto towards2 = Vector3D{ corners[i0], corners[i2] }.normalize();
            const auto direction2 = direction0.cross( towards2 ).normalize();
            const auto direction1 = direction2.cross( direction0 ).normalize();
            Frame3D frame;
            frame.set_direction( 0, direction0 );
            frame.set_direction( 1, direction1 );
            frame.set_direction( 2, direction2 );
            return frame;
        }
    } // namespace detail
} // namespace ostrel
