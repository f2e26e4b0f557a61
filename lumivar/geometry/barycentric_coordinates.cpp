#include "lumivar/geometry/barycentric_coordinates.h"

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/detail/element_measures.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    // Each weight is the measure of the element with its vertex replaced by the point,
    // divided by the measure of the element, both computed by the same expression so that a
    // point on a vertex gets exact weights. The divisions are plain: the flatness rule
    // already keeps the measure away from zero.

    std::array< double, 2 > segment_barycentric_coordinates(
        const Point< 1 >& point, const Segment< 1 >& segment )
    {
        if( detail::is_flat( segment ) )
        {
            throw LumivarException{ "[segment_barycentric_coordinates] Degenerate segment" };
        }
        const auto& vertices = segment.vertices();
        const auto length = vertices[1].value( 0 ) - vertices[0].value( 0 );
        return { { ( vertices[1].value( 0 ) - point.value( 0 ) ) / length,
            ( point.value( 0 ) - vertices[0].value( 0 ) ) / length } };
    }

    template < index_t dimension >
    std::array< double, 3 > triangle_barycentric_coordinates(
        const Point< dimension >& point, const Triangle< dimension >& triangle )
    {
        if( detail::is_flat( triangle ) )
        {
            throw LumivarException{ "[triangle_barycentric_coordinates] Degenerate triangle" };
        }
        const auto& v = triangle.vertices();
        if constexpr( dimension == 2 )
        {
            const auto area2 = detail::signed_area2( v[0], v[1], v[2] );
            return { { detail::signed_area2( point, v[1], v[2] ) / area2,
                detail::signed_area2( v[0], point, v[2] ) / area2,
                detail::signed_area2( v[0], v[1], point ) / area2 } };
        }
        else
        {
            // Areas measured along the normal, which projects the point on the plane.
            const auto normal = detail::triangle_cross( v[0], v[1], v[2] );
            const auto area2 = normal.dot( normal );
            return { { normal.dot( detail::triangle_cross( point, v[1], v[2] ) ) / area2,
                normal.dot( detail::triangle_cross( v[0], point, v[2] ) ) / area2,
                normal.dot( detail::triangle_cross( v[0], v[1], point ) ) / area2 } };
        }
    }

    std::array< double, 4 > tetrahedron_barycentric_coordinates(
        const Point< 3 >& point, const Tetrahedron& tetrahedron )
    {
        if( detail::is_flat( tetrahedron ) )
        {
            throw LumivarException{
                "[tetrahedron_barycentric_coordinates] Degenerate tetrahedron"
            };
        }
        // Weight k: volume of facet k with the point over volume of facet k with vertex k,
        // both measured from the apex, so that a point on another vertex gives an exact 0.
        const auto& v = tetrahedron.vertices();
        std::array< double, 4 > weights;
        for( local_index_t k = 0; k < 4; k++ )
        {
            const auto& facet = detail::tetrahedron_facet_vertices[k];
            weights[k] = detail::apex_volume6( v[facet[0]], v[facet[1]], v[facet[2]], point )
                / detail::apex_volume6( v[facet[0]], v[facet[1]], v[facet[2]], v[k] );
        }
        return weights;
    }

    template std::array< double, 3 > triangle_barycentric_coordinates(
        const Point< 2 >&, const Triangle< 2 >& );
    template std::array< double, 3 > triangle_barycentric_coordinates(
        const Point< 3 >&, const Triangle< 3 >& );
} // namespace ostrel
