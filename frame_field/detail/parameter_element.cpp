#include "frame_field/detail/parameter_element.h"

#include <algorithm>
#include <cmath>

#include "frame_field/detail/coordinates.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            // Coordinates beyond this magnitude are left to the distance: the rounding of a
            // point on an edge then stays below 2^-32 per coordinate.
            constexpr double screened_coordinate{ 1048576. }; // 2^20

            // A tetrahedron whose volume is smaller than this fraction of the cube of its
            // box's diagonal is left to the distance: its facets are too flat for the bounds
            // below to stay small.
            constexpr double screened_flatness{ 1e-6 };

            // Bounds rounding in the distance's steps: above 64 units in the last place of
            // each step, with a factor 14 to spare.
            constexpr double rounding{ 1e-13 };

            // Absolute rounding of a point computed on an edge, coordinates below 2^20.
            constexpr double edge_point_rounding{ 1e-9 };

            bool is_screened_point( const Point3D& point )
            {
                return is_within( point, screened_coordinate );
            }
        } // namespace

        ParameterElement< 3 >::ParameterElement( const std::array< Point3D, 4 >& corners )
            : tetrahedron_{ corners[0], corners[1], corners[2], corners[3] }
        {
            for( const auto& corner : corners )
            {
                if( !is_screened_point( corner ) )
                {
                    return;
                }
            }
            for( local_index_t d = 0; d < 3; d++ )
            {
                low_[d] = corners[0].value( d );
                high_[d] = low_[d];
                for( local_index_t k = 1; k < 4; k++ )
                {
                    low_[d] = std::min( low_[d], corners[k].value( d ) );
                    high_[d] = std::max( high_[d], corners[k].value( d ) );
                }
            }
            // The box's diagonal, above the longest edge: the bounds below only need more.
            const Coordinates extent{ { high_[0] - low_[0], high_[1] - low_[1],
                high_[2] - low_[2] } };
            const auto longest2 = dot( extent, extent ) * ( 1 + 1e-15 );
            longest_ = std::sqrt( longest2 );
            volume6_ = std::fabs( dot( difference( corners[0], corners[1] ),
                cross( difference( corners[0], corners[2] ),
                    difference( corners[0], corners[3] ) ) ) );
            const auto cube = longest2 * longest_;
            if( !( volume6_ >= screened_flatness * cube ) || !( longest_ > 0 ) )
            {
                return;
            }
            for( local_index_t k = 0; k < 4; k++ )
            {
                vertices_[k] = corners[k].values();
            }
            for( local_index_t f = 0; f < 4; f++ )
            {
                const auto& a = corners[( f + 1 ) % 4];
                const auto& b = corners[( f + 2 ) % 4];
                const auto& c = corners[( f + 3 ) % 4];
                normals_[f] = cross( difference( a, b ), difference( a, c ) );
                // Twice the facet's area is at least the volume measure over the longest
                // edge, far from zero here.
                scales_[f] = 1 / std::sqrt( dot( normals_[f], normals_[f] ) );
                if( dot( normals_[f], difference( a, corners[f] ) ) > 0 )
                {
                    scales_[f] = -scales_[f];
                }
                facet_points_[f] = a.values();
            }
            tilt_ = 1 + cube / volume6_;
            lift_ = longest_ + longest2 * longest2 / volume6_;
            spread_ = cube * longest2 / ( volume6_ * volume6_ );
            screened_ = true;
        }

        bool ParameterElement< 3 >::is_near( const Point3D& point ) const
        {
            // Most points are far: that screen goes first.
            if( is_screened( point ) )
            {
                const auto radius = this->radius( point );
                if( is_far( point, radius ) )
                {
                    return false;
                }
                if( is_close( point, radius ) )
                {
                    return true;
                }
            }
            return is_within_grid_tolerance(
                std::get< 0 >( point_tetrahedron_distance( point, tetrahedron_ ) ) );
        }

        bool ParameterElement< 3 >::is_surely_far( const Point3D& point ) const
        {
            return is_screened( point ) && is_far( point, radius( point ) );
        }

        bool ParameterElement< 3 >::is_surely_near( const Point3D& point ) const
        {
            return is_screened( point ) && is_close( point, radius( point ) );
        }

        bool ParameterElement< 3 >::is_screened( const Point3D& point ) const
        {
            return screened_ && is_screened_point( point );
        }

        double ParameterElement< 3 >::radius( const Point3D& point ) const
        {
            double reach{ 0 };
            for( local_index_t d = 0; d < 3; d++ )
            {
                reach = std::max( { reach, std::fabs( point.value( d ) - low_[d] ),
                    std::fabs( point.value( d ) - high_[d] ) } );
            }
            // Above sqrt(3) times the largest coordinate difference, rounding included.
            return 1.7321 * reach;
        }

        // With L at least the longest edge, w six times the volume, R a bound on the point's
        // distance to the vertices and s its largest signed distance to a facet plane (as
        // computed here), the true distance d from the point to the tetrahedron is at least
        // s - e, where e = c (1 + L^3 / w) R bounds the rounding of s (c: the rounding
        // constant). The modelling library computes the distance in three ways, all bounded
        // below through d:
        // - Inside test: the facet of the largest s has a barycentric coordinate -d' / H
        //   (d' its distance beyond that facet, H <= L the height), so its signed volume is
        //   at least d' w / L away from zero, more than its rounding (below c R^3) when
        //   (s - e) w > c L R^3: the point is found outside.
        // - Distance to a facet through its plane: the normal leans at most c L^3 / w, and
        //   the rounded side tests let the foot stray at most c R^2 L^5 / w^2 beyond the
        //   facet; the result is at least d - c (L^4 / w + 3 R^2 L^5 / w^2 + R).
        // - Distance to an edge or a vertex: at least d - c L - 1e-9 (the point computed on
        //   the edge, coordinates below 2^20).
        // So the distance is above the tolerance when s - e exceeds it by those terms.
        bool ParameterElement< 3 >::is_far( const Point3D& point, double radius ) const
        {
            double beyond{ -1 };
            for( local_index_t f = 0; f < 4; f++ )
            {
                const Coordinates relative{ { point.value( 0 ) - facet_points_[f][0],
                    point.value( 1 ) - facet_points_[f][1],
                    point.value( 2 ) - facet_points_[f][2] } };
                beyond = std::max( beyond, dot( normals_[f], relative ) * scales_[f] );
            }
            const auto distance = beyond - rounding * tilt_ * radius;
            const auto margin =
                edge_point_rounding + rounding * ( lift_ + radius + 3 * radius * radius * spread_ );
            return distance > grid_tolerance + margin
                && distance * volume6_ > rounding * longest_ * radius * radius * radius;
        }

        // Within d of a vertex, the computed distance is at most d plus rounding: it is zero
        // (found inside), or the least over the facets, of which one holds the vertex, and
        // whose distance is bounded by the distance to that vertex, through the facet's
        // plane (a normal leaning at most c L^3 / w, a foot on the facet) or through an edge
        // from the vertex (c R, and 1e-9 for the point computed on it).
        bool ParameterElement< 3 >::is_close( const Point3D& point, double radius ) const
        {
            double nearest2{ -1 };
            for( const auto& vertex : vertices_ )
            {
                const Coordinates relative{ { point.value( 0 ) - vertex[0],
                    point.value( 1 ) - vertex[1], point.value( 2 ) - vertex[2] } };
                const auto distance2 = dot( relative, relative );
                if( nearest2 < 0 || distance2 < nearest2 )
                {
                    nearest2 = distance2;
                }
            }
            const auto margin = edge_point_rounding + rounding * ( lift_ + radius );
            return std::sqrt( nearest2 ) + margin <= grid_tolerance;
        }
    } // namespace detail
} // namespace ostrel
