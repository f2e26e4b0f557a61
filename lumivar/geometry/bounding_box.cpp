#include "lumivar/geometry/bounding_box.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace
    {
        template < index_t dimension >
        bool is_finite( const Point< dimension >& point )
        {
            for( const auto value : point.values() )
            {
                if( !std::isfinite( value ) )
                {
                    return false;
                }
            }
            return true;
        }

        // Whether the projections on 'axis' of the element and of the box overlap (closed). The
        // element's vertices are given relative to the box's min corner, so the box projects on
        // the sum over the axes of [0, axis_j * extent_j] in either order.
        template < index_t dimension, std::size_t nb_vertices >
        bool overlap_on_axis( const Vector< dimension >& axis,
            const std::array< Vector< dimension >, nb_vertices >& vertices,
            const Vector< dimension >& extent )
        {
            double box_low{ 0 };
            double box_high{ 0 };
            for( local_index_t d = 0; d < dimension; d++ )
            {
                const auto projection = axis.value( d ) * extent.value( d );
                box_low += std::min( 0., projection );
                box_high += std::max( 0., projection );
            }
            auto element_low = axis.dot( vertices[0] );
            auto element_high = element_low;
            for( std::size_t v = 1; v < nb_vertices; v++ )
            {
                const auto projection = axis.dot( vertices[v] );
                element_low = std::min( element_low, projection );
                element_high = std::max( element_high, projection );
            }
            return element_high >= box_low && element_low <= box_high;
        }

        // Whether the element's own axis-aligned extent meets the box (closed), axis by axis.
        template < index_t dimension, std::size_t nb_vertices >
        bool overlap_on_box_axes( const std::array< Point< dimension >, nb_vertices >& vertices,
            const Point< dimension >& min,
            const Point< dimension >& max )
        {
            for( local_index_t d = 0; d < dimension; d++ )
            {
                auto low = vertices[0].value( d );
                auto high = low;
                for( std::size_t v = 1; v < nb_vertices; v++ )
                {
                    low = std::min( low, vertices[v].value( d ) );
                    high = std::max( high, vertices[v].value( d ) );
                }
                if( high < min.value( d ) || low > max.value( d ) )
                {
                    return false;
                }
            }
            return true;
        }

        template < index_t dimension, std::size_t nb_vertices >
        std::array< Vector< dimension >, nb_vertices > relative_to(
            const std::array< Point< dimension >, nb_vertices >& vertices,
            const Point< dimension >& origin )
        {
            std::array< Vector< dimension >, nb_vertices > result;
            for( std::size_t v = 0; v < nb_vertices; v++ )
            {
                result[v] = Vector< dimension >{ origin, vertices[v] };
            }
            return result;
        }

        template < index_t dimension, std::size_t nb_vertices >
        bool all_finite( const std::array< Point< dimension >, nb_vertices >& vertices )
        {
            return std::all_of( vertices.begin(), vertices.end(),
                []( const Point< dimension >& point ) { return is_finite( point ); } );
        }
    } // namespace
    template < index_t dimension >
    BoundingBox< dimension >::BoundingBox()
    {
        for( local_index_t d = 0; d < dimension; d++ )
        {
            min_.set_value( d, std::numeric_limits< double >::infinity() );
            max_.set_value( d, -std::numeric_limits< double >::infinity() );
        }
    }

    template < index_t dimension >
    void BoundingBox< dimension >::add_point( const Point< dimension >& point )
    {
        if( !is_finite( point ) )
        {
            return;
        }
        for( local_index_t d = 0; d < dimension; d++ )
        {
            min_.set_value( d, std::min( min_.value( d ), point.value( d ) ) );
            max_.set_value( d, std::max( max_.value( d ), point.value( d ) ) );
        }
    }

    template < index_t dimension >
    void BoundingBox< dimension >::add_box( const BoundingBox& box )
    {
        if( box.is_empty() )
        {
            return;
        }
        add_point( box.min_ );
        add_point( box.max_ );
    }

    template < index_t dimension >
    bool BoundingBox< dimension >::contains( const Point< dimension >& point ) const
    {
        for( local_index_t d = 0; d < dimension; d++ )
        {
            // Written so that a coordinate that is not a number is outside.
            if( !( min_.value( d ) <= point.value( d ) && point.value( d ) <= max_.value( d ) ) )
            {
                return false;
            }
        }
        return true;
    }

    template < index_t dimension >
    bool BoundingBox< dimension >::is_empty() const
    {
        // Points are added on every axis at once, so one axis tells.
        return min_.value( 0 ) > max_.value( 0 );
    }

    // Separating axes of a segment and a box in the plane: the two coordinate axes and the
    // segment's normal.
    template <>
    template <>
    bool BoundingBox< 2 >::intersects< 2 >( const Segment< 2 >& segment ) const
    {
        const auto& vertices = segment.vertices();
        if( is_empty() || !all_finite( vertices ) )
        {
            return false;
        }
        if( !overlap_on_box_axes( vertices, min_, max_ ) )
        {
            return false;
        }
        const Vector< 2 > extent{ min_, max_ };
        return overlap_on_axis(
            perpendicular( segment.direction() ), relative_to( vertices, min_ ), extent );
    }

    // Separating axes of a triangle and a box: the three coordinate axes, the triangle's
    // normal and the nine products of a triangle edge with a coordinate axis. A flat
    // triangle gives null axes, which separate nothing; the remaining axes still decide.
    template <>
    template <>
    bool BoundingBox< 3 >::intersects< 3 >( const Triangle< 3 >& triangle ) const
    {
        const auto& vertices = triangle.vertices();
        if( is_empty() || !all_finite( vertices ) )
        {
            return false;
        }
        if( !overlap_on_box_axes( vertices, min_, max_ ) )
        {
            return false;
        }
        const Vector< 3 > extent{ min_, max_ };
        const auto relative = relative_to( vertices, min_ );
        const std::array< Vector< 3 >, 3 > edges{ { Vector< 3 >{ vertices[0], vertices[1] },
            Vector< 3 >{ vertices[1], vertices[2] }, Vector< 3 >{ vertices[2], vertices[0] } } };
        if( !overlap_on_axis( edges[0].cross( edges[1] ), relative, extent ) )
        {
            return false;
        }
        for( const auto& edge : edges )
        {
            for( local_index_t d = 0; d < 3; d++ )
            {
                Vector< 3 > axis;
                axis.set_value( d, 1. );
                if( !overlap_on_axis( edge.cross( axis ), relative, extent ) )
                {
                    return false;
                }
            }
        }
        return true;
    }

    template class BoundingBox< 1 >;
    template class BoundingBox< 2 >;
    template class BoundingBox< 3 >;
} // namespace ostrel
