#pragma once

#include <cstddef>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/types/optional.h>

#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameter_element.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/bounding_box.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/triangulated_surface.h"

namespace ostrel
{
    namespace detail
    {
        // The sides of an element that a search steps across, one class per kind (in
        // line_cells.cpp, triangle_cells.cpp and tetrahedron_cells.cpp); see
        // CellSearch::walk.
        class LineSides;
        class SurfaceSides;
        class BlockSides;

        // The elements a cell search walks in each dimension (Line edges, Surface triangles,
        // Block tetrahedra): their mesh, how many there are, the element in space, the sides
        // a search steps across, and the list of elements one step reaches.
        template < typename MeshType,
            auto count,
            auto space,
            typename SidesType,
            std::size_t nb_neighbours >
        struct CellElements
        {
            using Mesh = MeshType;
            static constexpr auto nb_elements = count;
            static constexpr auto in_space = space;
            using Sides = SidesType;
            using Neighbours = absl::InlinedVector< index_t, nb_neighbours >;
        };

        template < index_t dimension >
        struct CellElementKind;

        template <>
        struct CellElementKind< 1 > : CellElements< EdgedCurve3D,
                                          &EdgedCurve3D::nb_edges,
                                          &EdgedCurve3D::segment,
                                          LineSides,
                                          2 >
        {
        };

        template <>
        struct CellElementKind< 2 > : CellElements< TriangulatedSurface3D,
                                          &TriangulatedSurface3D::nb_polygons,
                                          &TriangulatedSurface3D::triangle,
                                          SurfaceSides,
                                          4 >
        {
        };

        template <>
        struct CellElementKind< 3 > : CellElements< TetrahedralSolid3D,
                                          &TetrahedralSolid3D::nb_polyhedra,
                                          &TetrahedralSolid3D::tetrahedron,
                                          BlockSides,
                                          4 >
        {
        };

        // What one step of a search knows: the mesh, the stored corner parameters it
        // rewrites, the element it steps from, that element's corners (as read when it was
        // taken from the queue) and the cell's box.
        template < index_t dimension >
        struct CellStep
        {
            const typename CellElementKind< dimension >::Mesh& mesh;
            VariableAttribute< typename ParameterizationAttributes< dimension >::Corners >& stored;
            index_t element;
            const typename ParameterizationAttributes< dimension >::Corners& corners;
            const BoundingBox< dimension >& box;
        };

        // What each kind's sides start from: the step they belong to, and their number (a
        // Line edge has 2 vertices, a triangle 3 edges, a tetrahedron 4 facets).
        template < index_t dimension >
        class CellSides
        {
        public:
            static constexpr local_index_t nb_sides{ dimension + 1 };

            explicit CellSides( const CellStep< dimension >& step ) : step_( step ) {}

        protected:
            CellStep< dimension > step_;
        };

        // The element across a side, when there is one, as a list.
        class AcrossOne
        {
        public:
            explicit AcrossOne( const absl::optional< index_t >& element )
                : element_( element.value_or( NO_ID ) ), size_( element ? 1 : 0 )
            {
            }

            const index_t* begin() const
            {
                return &element_;
            }

            const index_t* end() const
            {
                return &element_ + size_;
            }

        private:
            index_t element_;
            std::size_t size_;
        };

        // The element that an item of a side's list names.
        inline index_t element_of( index_t element )
        {
            return element;
        }

        inline index_t element_of( const EdgeVertex& edge_vertex )
        {
            return edge_vertex.edge_id;
        }

        // The cell searches of one component mesh (find_line_cell, find_surface_cell,
        // find_block_cell), with what does not change from one search to the next: which
        // elements are singular (a tetrahedron: has a singular facet), each tested once.
        template < index_t dimension >
        class CellSearch
        {
        public:
            using Kind = CellElementKind< dimension >;
            using Mesh = typename Kind::Mesh;
            using Corners = typename ParameterizationAttributes< dimension >::Corners;

            CellSearch(
                const Mesh& mesh, const ParameterizationAttributes< dimension >& attributes )
                : mesh_( mesh ),
                  attributes_( attributes ),
                  known_( ( mesh.*Kind::nb_elements )(), false ),
                  skipped_( ( mesh.*Kind::nb_elements )(), false )
            {
            }

            // Whether the element proposes no cell, and rejects the cells whose searches
            // reach it.
            bool is_skipped( index_t element )
            {
                if( !known_[element] )
                {
                    skipped_[element] = is_singular( element );
                    known_[element] = true;
                }
                return skipped_[element];
            }

            // Breadth first from the seed. Until the cell is complete, each element taken
            // from the queue gets the corners not yet assigned that lie within the grid
            // tolerance of its parameter element, each mapped into space through it. Then,
            // complete or not, the elements next to it (see walk) join the queue, or the
            // search gives up. Present only when every corner has its element once the
            // queue is empty.
            absl::optional< GridCell< dimension > > find(
                const Point< dimension >& centre, index_t seed );

        private:
            void assign_corners(
                index_t element, const Corners& corners, GridCell< dimension >& cell ) const
            {
                const ParameterElement< dimension > in_parameters{ corners };
                absl::optional< decltype( ( mesh_.*Kind::in_space )( element ) ) > in_space;
                for( local_index_t k = 0; k < GridCell< dimension >::nb_corners; k++ )
                {
                    if( cell.elements[k] != NO_ID || !in_parameters.is_near( cell.corners[k] ) )
                    {
                        continue;
                    }
                    if( !in_space )
                    {
                        in_space = ( mesh_.*Kind::in_space )( element );
                    }
                    cell.elements[k] = element;
                    cell.points[k] =
                        parameter_point_to_space( cell.corners[k], corners, *in_space );
                }
            }

            // The singular test of one element, without the record: its flag (a tetrahedron:
            // the flags of its facets).
            bool is_singular( index_t element ) const
            {
                return attributes_.singularities->value( element );
            }

            // The step shared by the three searches. For each side of the element in order
            // (a Line edge's vertices, a triangle's edges, a tetrahedron's facets), each
            // element across it that the cell's search has not reached yet, where the side
            // meets the cell (in the element's chart): a singular one ends the step with
            // nothing; any other is aligned on the element and listed. The checks have no
            // effect, so the cheap ones come first and the side's test runs only for a new
            // neighbour, once.
            //
            // Sides: nb_sides; across( side ), the elements across the side (items that
            // element_of names); meets_cell( side ); link( side, item ), the shared side seen
            // from the neighbour, or nothing (then it is passed over); align( side, link ),
            // which rewrites the neighbour's stored corners.
            template < typename Sides >
            absl::optional< typename Kind::Neighbours > walk(
                Sides&& sides, const GridCell< dimension >& cell )
            {
                typename Kind::Neighbours neighbours;
                for( local_index_t side = 0; side < sides.nb_sides; side++ )
                {
                    absl::optional< bool > meets;
                    for( const auto& item : sides.across( side ) )
                    {
                        const auto neighbour = element_of( item );
                        if( cell.is_visited( neighbour ) )
                        {
                            continue;
                        }
                        if( !meets )
                        {
                            meets = sides.meets_cell( side );
                        }
                        if( !meets.value() )
                        {
                            continue;
                        }
                        const auto link = sides.link( side, item );
                        if( !link )
                        {
                            continue;
                        }
                        if( is_skipped( neighbour ) )
                        {
                            return absl::nullopt;
                        }
                        sides.align( side, link.value() );
                        neighbours.push_back( neighbour );
                    }
                }
                return neighbours;
            }

        private:
            const Mesh& mesh_;
            const ParameterizationAttributes< dimension >& attributes_;
            std::vector< bool > known_;
            std::vector< bool > skipped_;
        };

        template < index_t dimension >
        absl::optional< GridCell< dimension > > CellSearch< dimension >::find(
            const Point< dimension >& centre, index_t seed )
        {
            GridCell< dimension > cell{ centre };
            cell.visited.push_back( seed );
            bool complete{ false };
            // The queue is the tail of 'visited': elements enter both together, in one
            // order.
            for( std::size_t next = 0; next < cell.visited.size(); next++ )
            {
                const auto element = cell.visited[next];
                // The walk rewrites only elements not reached yet, never this one.
                const auto corners = attributes_.corners->value( element );
                if( !complete )
                {
                    assign_corners( element, corners, cell );
                    complete = cell.is_complete();
                }
                const auto reached = walk( typename Kind::Sides{ CellStep< dimension >{ mesh_,
                                               *attributes_.corners, element, corners, cell.box } },
                    cell );
                if( !reached )
                {
                    return absl::nullopt;
                }
                cell.visited.insert( cell.visited.end(), reached->begin(), reached->end() );
            }
            if( !complete )
            {
                return absl::nullopt;
            }
            return cell;
        }

        // In tetrahedron_cells.cpp.
        template <>
        bool CellSearch< 3 >::is_singular( index_t element ) const;

        // Made where their sides are known, in line_cells.cpp, triangle_cells.cpp and
        // tetrahedron_cells.cpp.
        extern template class CellSearch< 1 >;
        extern template class CellSearch< 2 >;
        extern template class CellSearch< 3 >;
    } // namespace detail
} // namespace ostrel
