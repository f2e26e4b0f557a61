#pragma once

#include <cstddef>
#include <tuple>

#include <absl/types/optional.h>

#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/triangulated_surface.h"

namespace ostrel
{
    namespace detail
    {
        // The elements a cell search walks in each dimension (Line edges, Surface triangles,
        // Block tetrahedra): their mesh, an element in space, the element its corners make in
        // parameter space, and the distance from a parameter point to that element.
        template < index_t dimension >
        struct CellElementKind;

        template <>
        struct CellElementKind< 1 >
        {
            using Mesh = EdgedCurve3D;

            static Segment3D in_space( const Mesh& mesh, index_t edge )
            {
                return mesh.segment( edge );
            }

            static Segment1D in_parameters(
                const ParameterizationAttributes< 1 >::Corners& corners )
            {
                return Segment1D{ corners[0], corners[1] };
            }

            static double distance( const Point1D& point, const Segment1D& segment )
            {
                return std::get< 0 >( point_segment_distance( point, segment ) );
            }
        };

        template <>
        struct CellElementKind< 2 >
        {
            using Mesh = TriangulatedSurface3D;

            static Triangle3D in_space( const Mesh& mesh, index_t triangle )
            {
                return mesh.triangle( triangle );
            }

            static Triangle2D in_parameters(
                const ParameterizationAttributes< 2 >::Corners& corners )
            {
                return Triangle2D{ corners[0], corners[1], corners[2] };
            }

            static double distance( const Point2D& point, const Triangle2D& triangle )
            {
                return std::get< 0 >( point_triangle_distance( point, triangle ) );
            }
        };

        template <>
        struct CellElementKind< 3 >
        {
            using Mesh = TetrahedralSolid3D;

            static Tetrahedron in_space( const Mesh& mesh, index_t tetrahedron )
            {
                return mesh.tetrahedron( tetrahedron );
            }

            static Tetrahedron in_parameters(
                const ParameterizationAttributes< 3 >::Corners& corners )
            {
                return Tetrahedron{ corners[0], corners[1], corners[2], corners[3] };
            }

            static double distance( const Point3D& point, const Tetrahedron& tetrahedron )
            {
                return std::get< 0 >( point_tetrahedron_distance( point, tetrahedron ) );
            }
        };

        // The search behind find_line_cell, find_surface_cell and find_block_cell, breadth
        // first from the seed. Until the cell is complete, each element taken from the queue
        // gets the corners not yet assigned that lie within the grid tolerance of its
        // parameter element, each mapped into space through it. Then, complete or not, its
        // neighbours (neighbours_of( mesh, attributes, element, cell ), which aligns them on
        // it, or nothing to give up) join the queue. Present only when every corner has its
        // element once the queue is empty.
        template < index_t dimension, typename Neighbours >
        absl::optional< GridCell< dimension > > search_grid_cell(
            const typename CellElementKind< dimension >::Mesh& mesh,
            const ParameterizationAttributes< dimension >& attributes,
            const Point< dimension >& centre,
            index_t seed,
            Neighbours neighbours_of )
        {
            using Kind = CellElementKind< dimension >;
            GridCell< dimension > cell{ centre };
            cell.visited.push_back( seed );
            bool complete{ false };
            // The queue is the tail of 'visited': elements enter both together, in one order.
            for( std::size_t next = 0; next < cell.visited.size(); next++ )
            {
                const auto element = cell.visited[next];
                if( !complete )
                {
                    const auto corners = attributes.corners->value( element );
                    const auto in_space = Kind::in_space( mesh, element );
                    const auto in_parameters = Kind::in_parameters( corners );
                    for( local_index_t k = 0; k < GridCell< dimension >::nb_corners; k++ )
                    {
                        if( cell.elements[k] != NO_ID
                            || !is_within_grid_tolerance(
                                Kind::distance( cell.corners[k], in_parameters ) ) )
                        {
                            continue;
                        }
                        cell.elements[k] = element;
                        cell.points[k] =
                            parameter_point_to_space( cell.corners[k], corners, in_space );
                    }
                    complete = cell.is_complete();
                }
                const auto neighbours = neighbours_of( mesh, attributes, element, cell );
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
    } // namespace detail
} // namespace ostrel
