#include "frame_field/detail/tetrahedron_cells.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame_field/detail/cell_search.h"
#include "frame_field/detail/coordinates.h"
#include "frame_field/detail/shared_side.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/solid_facets.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            using Corners = ParameterizationAttributes< 3 >::Corners;

            // Coordinates up to this magnitude keep every product of the box test finite.
            constexpr double box_test_coordinate{ 1e100 };

            // SolidMesh::vertex_in_polyhedron( polyhedron, vertex ).value(), through the inline
            // accessors: the first local index of the vertex, or absl's bad_optional_access.
            local_index_t local_vertex(
                const SolidMesh3D& mesh, index_t polyhedron, index_t vertex )
            {
                for( local_index_t k = 0; k < mesh.nb_polyhedron_vertices( polyhedron ); k++ )
                {
                    if( mesh.polyhedron_vertex( { polyhedron, k } ) == vertex )
                    {
                        return k;
                    }
                }
                return absl::optional< local_index_t >{}.value();
            }

            template < std::size_t size >
            bool are_distinct( const std::array< index_t, size >& vertices )
            {
                for( std::size_t i = 0; i < size; i++ )
                {
                    for( std::size_t j = i + 1; j < size; j++ )
                    {
                        if( vertices[i] == vertices[j] )
                        {
                            return false;
                        }
                    }
                }
                return true;
            }

            bool is_bounded( const Point3D& point )
            {
                return is_within( point, box_test_coordinate );
            }
        } // namespace

        // The facets of one tetrahedron, as a cell search steps across them.
        class BlockSides : public CellSides< 3 >
        {
        public:
            using CellSides::CellSides;

            AcrossOne across( local_index_t facet ) const
            {
                return AcrossOne{ step_.mesh.polyhedron_adjacent( { step_.element, facet } ) };
            }

            bool meets_cell( local_index_t facet )
            {
                // Made on first use: most steps meet no new neighbour.
                if( !box_test_ )
                {
                    box_test_.emplace( step_.box, step_.corners );
                }
                std::array< local_index_t, 3 > local;
                for( local_index_t k = 0; k < 3; k++ )
                {
                    local[k] =
                        step_.mesh.polyhedron_facet_vertex_id( { { step_.element, facet }, k } );
                }
                return box_test_->meets( local );
            }

            // The facet seen from the neighbour, as polyhedron_adjacent_facet gives it: when
            // the facet's three vertices are three of the neighbour's four distinct ones, the
            // neighbour's one facet of those vertices is the one opposite its fourth vertex
            // (local facet f is opposite local vertex f). Other cases are left to the mesh.
            absl::optional< PolyhedronFacet > link( local_index_t facet, index_t neighbour ) const
            {
                const PolyhedronFacet shared_facet{ step_.element, facet };
                std::array< index_t, 3 > shared;
                for( local_index_t k = 0; k < 3; k++ )
                {
                    shared[k] = step_.mesh.polyhedron_facet_vertex( { shared_facet, k } );
                }
                std::array< index_t, 4 > vertices;
                local_index_t nb_others{ 0 };
                local_index_t other{ 0 };
                for( local_index_t k = 0; k < 4; k++ )
                {
                    vertices[k] = step_.mesh.polyhedron_vertex( { neighbour, k } );
                    if( std::find( shared.begin(), shared.end(), vertices[k] ) == shared.end() )
                    {
                        nb_others++;
                        other = k;
                    }
                }
                if( nb_others == 1 && are_distinct( vertices ) && are_distinct( shared ) )
                {
                    return PolyhedronFacet{ neighbour, other };
                }
                return step_.mesh.polyhedron_adjacent_facet( shared_facet );
            }

            void align( local_index_t facet, const PolyhedronFacet& adjacent ) const
            {
                // Local facet f of a tetrahedron is opposite its local vertex f.
                const auto opposite =
                    step_.mesh.polyhedron_vertex( { adjacent.polyhedron_id, adjacent.facet_id } );
                align_block_tetrahedron(
                    step_.mesh.polyhedron_facet_vertices( { step_.element, facet } ), step_.mesh,
                    step_.stored, step_.element, adjacent.polyhedron_id, opposite );
            }

        private:
            absl::optional< BoxFacetTest > box_test_;
        };

        template <>
        bool CellSearch< 3 >::is_singular( index_t element ) const
        {
            return has_singular_facet( mesh_, *attributes_.singularities, element );
        }

        template class CellSearch< 3 >;

        absl::optional< GridCell3D > find_block_cell( const TetrahedralSolid3D& mesh,
            const ParameterizationAttributes< 3 >& attributes,
            const Point3D& centre,
            index_t seed )
        {
            return CellSearch< 3 >{ mesh, attributes }.find( centre, seed );
        }

        BoxFacetTest::BoxFacetTest( const BoundingBox3D& box, const Corners& corners )
            : box_( box ), corners_( corners )
        {
            const auto& low = box.min().values();
            const auto& high = box.max().values();
            for( local_index_t k = 0; k < 4; k++ )
            {
                const auto& value = corners[k].values();
                sides_[k] = ( value[0] < low[0] ? 1u : 0u ) | ( value[1] < low[1] ? 2u : 0u )
                    | ( value[2] < low[2] ? 4u : 0u ) | ( value[0] > high[0] ? 8u : 0u )
                    | ( value[1] > high[1] ? 16u : 0u ) | ( value[2] > high[2] ? 32u : 0u );
            }
        }

        // The box's first test separates a triangle whose vertices all lie below the box,
        // or all above it, on one axis. A vertex inside the box projects, on every axis the
        // box tests, between the box's bounds, sums of the same rounded products taken in
        // the same order; so no axis separates, provided nothing overflows (bounded
        // coordinates, which also rules out a value that is not a number, neither below nor
        // above). Each product is rounded by itself only because the project's targets are
        // built with floating-point contraction off: a product fused into a sum (FMA) on one
        // side of a comparison and not on the other breaks the argument.
        bool BoxFacetTest::meets( const std::array< local_index_t, 3 >& triangle ) const
        {
            const auto& sides0 = sides_[triangle[0]];
            const auto& sides1 = sides_[triangle[1]];
            const auto& sides2 = sides_[triangle[2]];
            if( ( sides0 & sides1 & sides2 ) != 0 )
            {
                return false;
            }
            if( ( sides0 == 0 || sides1 == 0 || sides2 == 0 ) && is_bounded( box_.min() )
                && is_bounded( box_.max() ) && is_bounded( corners_[triangle[0]] )
                && is_bounded( corners_[triangle[1]] ) && is_bounded( corners_[triangle[2]] ) )
            {
                return true;
            }
            return box_.intersects(
                Triangle3D{ corners_[triangle[0]], corners_[triangle[1]], corners_[triangle[2]] } );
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
            const auto neighbour_opposite = local_vertex( mesh, neighbour, opposite_vertex );
            const auto own_opposite = first_other_vertex< 4 >( in_tetrahedron );
            const auto tetrahedron_frame = facet_frame(
                tetrahedron_corners, in_tetrahedron[0], in_tetrahedron[1], in_tetrahedron[2] );
            // A neighbour aligned before holds the facet at the tetrahedron's values: its
            // frame is then the same computation.
            const auto neighbour_frame =
                same_points( tetrahedron_corners, in_tetrahedron, neighbour_corners, in_neighbour )
                ? tetrahedron_frame
                : facet_frame(
                    neighbour_corners, in_neighbour[0], in_neighbour[1], in_neighbour[2] );

            // The opposite vertex in the neighbour's facet frame, then placed with the same
            // coordinates in the tetrahedron's facet frame.
            const Vector3D off_facet{ neighbour_corners[in_neighbour[0]],
                neighbour_corners[neighbour_opposite] };
            const Vector3D own_off_facet{ tetrahedron_corners[in_tetrahedron[0]],
                tetrahedron_corners[own_opposite] };
            const std::array< double, 3 > coordinates{ { neighbour_frame.direction( 0 ).dot(
                                                             off_facet ),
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
                local[k] = local_vertex( mesh, tetrahedron, facet_vertices[k] );
            }
            return local;
        }

        Frame3D facet_frame( const ParameterizationAttributes< 3 >::Corners& corners,
            local_index_t i0,
            local_index_t i1,
            local_index_t i2 )
        {
            const auto direction0 = unit( difference( corners[i0], corners[i1] ) );
            const auto towards2 = unit( difference( corners[i0], corners[i2] ) );
            const auto direction2 = unit( cross( direction0, towards2 ) );
            const auto direction1 = unit( cross( direction2, direction0 ) );
            Frame3D frame;
            frame.set_direction( 0, Vector3D{ direction0 } );
            frame.set_direction( 1, Vector3D{ direction1 } );
            frame.set_direction( 2, Vector3D{ direction2 } );
            return frame;
        }
    } // namespace detail
} // namespace ostrel
