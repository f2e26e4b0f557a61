#pragma once

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "frame_field/detail/grid_cell.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    namespace detail
    {
        inline double distance_to( const Point1D& point, const Segment1D& segment )
        {
            return std::get< 0 >( point_segment_distance( point, segment ) );
        }

        inline double distance_to( const Point2D& point, const Triangle2D& triangle )
        {
            return std::get< 0 >( point_triangle_distance( point, triangle ) );
        }

        // The element that an element's corner parameters make in parameter space (corner k
        // as vertex k), with the extraction's test of a parameter point against it: whether
        // the modelling library's distance from the point to it is within the grid tolerance.
        // Segments and triangles take the distance itself.
        template < index_t dimension >
        class ParameterElement
        {
            using Simplex = std::conditional_t< dimension == 1, Segment1D, Triangle2D >;

        public:
            explicit ParameterElement(
                const std::array< Point< dimension >, dimension + 1 >& corners )
                : simplex_{ simplex( corners, std::make_index_sequence< dimension + 1 >{} ) }
            {
            }

            bool is_near( const Point< dimension >& point ) const
            {
                return is_within_grid_tolerance( distance_to( point, simplex_ ) );
            }

        private:
            template < std::size_t... vertex >
            static Simplex simplex( const std::array< Point< dimension >, dimension + 1 >& corners,
                std::index_sequence< vertex... > /*unused*/ )
            {
                return Simplex{ corners[vertex]... };
            }

        private:
            Simplex simplex_;
        };

        // Most points tested against a tetrahedron lie well beyond one of its facet planes,
        // and most of the others at one of its vertices. Both are told apart first, by
        // screens that never change the answer: they decide only where the distance, as the
        // modelling library computes it in doubles, is certainly above the tolerance, or
        // certainly within it; every other point gets that distance.
        template <>
        class ParameterElement< 3 >
        {
        public:
            explicit ParameterElement( const std::array< Point3D, 4 >& corners );

            bool is_near( const Point3D& point ) const;

            // True only where the computed distance from the point to the tetrahedron is
            // above the grid tolerance; false wherever the screen cannot tell.
            bool is_surely_far( const Point3D& point ) const;

            // True only where the computed distance is within the grid tolerance.
            bool is_surely_near( const Point3D& point ) const;

        private:
            // Whether the tetrahedron and the point are within the screens' reach.
            bool is_screened( const Point3D& point ) const;

            // Above the distance from the point to every vertex.
            double radius( const Point3D& point ) const;

            // The two screens, for a screened point and its radius.
            bool is_far( const Point3D& point, double radius ) const;
            bool is_close( const Point3D& point, double radius ) const;

        private:
            Tetrahedron tetrahedron_;
            // Whether the tetrahedron is measured well enough for the screen; otherwise every
            // point gets the distance.
            bool screened_{ false };
            // Per local facet f (opposite vertex f): a normal, the factor that makes it an
            // outward unit normal, and a vertex of the facet.
            std::array< std::array< double, 3 >, 4 > normals_;
            std::array< double, 4 > scales_;
            std::array< std::array< double, 3 >, 4 > facet_points_;
            std::array< std::array< double, 3 >, 4 > vertices_;
            // Axis-aligned bounds of the vertices.
            std::array< double, 3 > low_;
            std::array< double, 3 > high_;
            // A bound on the longest edge, and the terms of the rounding bounds that depend
            // only on the tetrahedron (see the source).
            double longest_{ 0 };
            double tilt_{ 0 };
            double lift_{ 0 };
            double spread_{ 0 };
            double volume6_{ 0 };
        };
    } // namespace detail
} // namespace ostrel
