#pragma once

#include <algorithm>
#include <array>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/bounding_box.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    namespace detail
    {
        // How far (inclusive) a parameter point may lie from an element's parameter image
        // and still count as found in it.
        inline constexpr double grid_tolerance{ 0.01 };

        // Written so that a distance that is not a number rejects.
        inline bool is_within_grid_tolerance( double distance )
        {
            return distance <= grid_tolerance;
        }

        // Corner offsets from the centre, in corner order, and the corner holding the highest
        // coordinates. Squares turn counter-clockwise; a cube lists its lower face, then its
        // upper face in the same order.
        template < index_t dimension >
        struct GridCellLayout;

        template <>
        struct GridCellLayout< 1 >
        {
            static constexpr std::array< std::array< double, 1 >, 2 > offsets{ { { { -0.5 } },
                { { 0.5 } } } };
            static constexpr local_index_t highest_corner{ 1 };
        };

        template <>
        struct GridCellLayout< 2 >
        {
            static constexpr std::array< std::array< double, 2 >, 4 > offsets{ { { { -0.5, -0.5 } },
                { { 0.5, -0.5 } }, { { 0.5, 0.5 } }, { { -0.5, 0.5 } } } };
            static constexpr local_index_t highest_corner{ 2 };
        };

        template <>
        struct GridCellLayout< 3 >
        {
            static constexpr std::array< std::array< double, 3 >, 8 > offsets{ {
                { { -0.5, -0.5, -0.5 } },
                { { 0.5, -0.5, -0.5 } },
                { { 0.5, 0.5, -0.5 } },
                { { -0.5, 0.5, -0.5 } },
                { { -0.5, -0.5, 0.5 } },
                { { 0.5, -0.5, 0.5 } },
                { { 0.5, 0.5, 0.5 } },
                { { -0.5, 0.5, 0.5 } },
            } };
            static constexpr local_index_t highest_corner{ 6 };
        };

        // One unit cell of the integer grid (segment, square or cube) around a centre whose
        // coordinates are integers plus 0.5, as a cell search fills it in.
        template < index_t dimension >
        struct GridCell
        {
            static constexpr local_index_t nb_corners = 1u << dimension;

            explicit GridCell( const Point< dimension >& centre )
            {
                for( local_index_t k = 0; k < nb_corners; k++ )
                {
                    corners[k] =
                        centre + Point< dimension >{ GridCellLayout< dimension >::offsets[k] };
                }
                elements.fill( NO_ID );
                box.add_point( corners[0] );
                box.add_point( corners[GridCellLayout< dimension >::highest_corner] );
            }

            // Every corner has its element.
            bool is_complete() const
            {
                for( const auto element : elements )
                {
                    if( element == NO_ID )
                    {
                        return false;
                    }
                }
                return true;
            }

            // Whether the element is among those the search has reached.
            bool is_visited( index_t element ) const
            {
                return std::find( visited.begin(), visited.end(), element ) != visited.end();
            }

            // Parameter coordinates of the corners, in corner order.
            std::array< Point< dimension >, nb_corners > corners;
            // Position in space of each assigned corner; zero until assigned.
            std::array< Point3D, nb_corners > points;
            // Element of the component mesh in which each corner was found, or NO_ID.
            std::array< index_t, nb_corners > elements;
            // The cell itself: its lowest and highest corners.
            BoundingBox< dimension > box;
            // Elements reached by the search, the seed first, in the order reached.
            absl::InlinedVector< index_t, 10 > visited;
        };

        using GridCell1D = GridCell< 1 >;
        using GridCell2D = GridCell< 2 >;
        using GridCell3D = GridCell< 3 >;

        // The smallest box with integer bounds that holds the corners: per axis from the
        // least floor to the greatest ceiling. Coordinates that are not finite add nothing
        // (the box stays empty on all axes if no corner is finite).
        BoundingBox1D integer_bounding_box( absl::Span< const Point1D > corners );
        BoundingBox2D integer_bounding_box( absl::Span< const Point2D > corners );
        BoundingBox3D integer_bounding_box( absl::Span< const Point3D > corners );

        // The point in space with the barycentric coordinates that the parameter point has
        // in the element built from the corners (corner k as vertex k). The weights are not
        // clamped. When the parameter element is degenerate (its barycentric coordinates
        // throw LumivarException) the result is the barycenter of the element in space.
        Point3D parameter_point_to_space( const Point1D& point,
            const std::array< Point1D, 2 >& corners,
            const Segment3D& segment );
        Point3D parameter_point_to_space( const Point2D& point,
            const std::array< Point2D, 3 >& corners,
            const Triangle3D& triangle );
        Point3D parameter_point_to_space( const Point3D& point,
            const std::array< Point3D, 4 >& corners,
            const Tetrahedron& tetrahedron );
    } // namespace detail
} // namespace ostrel
