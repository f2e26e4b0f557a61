/*
 * Implements the SurfaceMesh queries over its flat storage. polygon_offsets_ cuts
 * polygon_vertices_ and polygon_adjacents_ into one run of slots per polygon, and each query turns
 * a polygon and a local index into a slot of those arrays. Edge queries map a local edge to its
 * two vertices with one wrap-around, and polygon_adjacent_edge matches those vertices against the
 * neighbour's edges. Vertex-to-polygon queries read the polygons_around_ incidence cache, which
 * the builder invalidates on each change. Both 3D normals sum fan cross products through fan_cross
 * and return nothing when the result is near zero.
 */
#include "lumivar/mesh/surface_mesh.h"

#include <algorithm>
#include <cmath>

namespace ostrel
{
    namespace
    {
        // Twice the polygon's area along its normal: the cross products of the fan from
        // local vertex 0. Also gives the square of the longest edge.
        Vector< 3 > fan_cross(
            const SurfaceMesh< 3 >& mesh, index_t polygon, double& longest_edge2 )
        {
            const auto nb = mesh.nb_polygon_vertices( polygon );
            const auto& p0 = mesh.point( mesh.polygon_vertex( { polygon, 0 } ) );
            Vector< 3 > sum;
            // longest_edge2 is an output parameter, so it is reset before the running maximum.
            longest_edge2 = 0;
            for( local_index_t k = 0; k < nb; k++ )
            {
                const auto next = static_cast< local_index_t >( ( k + 1 ) % nb );
                const auto& a = mesh.point( mesh.polygon_vertex( { polygon, k } ) );
                const auto& b = mesh.point( mesh.polygon_vertex( { polygon, next } ) );
                longest_edge2 = std::max( longest_edge2, Vector< 3 >{ a, b }.length2() );
                // For k = 0 and for the last edge one factor is the zero vector, so only the n - 2
                // fan triangles add up. For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) the
                // sum is (0,0,2), twice the area.
                sum = sum + Vector< 3 >{ p0, a }.cross( Vector< 3 >{ p0, b } );
            }
            return sum;
        }
    } // namespace

    template < index_t dimension >
    SurfaceMesh< dimension >::SurfaceMesh( local_index_t polygon_size )
        : CoordinateReferenceSystemManagers< dimension >( vertex_attribute_manager() ),
          polygon_size_( polygon_size ),
          polygon_offsets_( 1, 0 )
    {
    }

    template < index_t dimension >
    SurfaceMesh< dimension >::~SurfaceMesh() = default;

    template < index_t dimension >
    PolygonVertices SurfaceMesh< dimension >::polygon_vertices( index_t polygon ) const
    {
        return PolygonVertices( polygon_vertices_.begin() + polygon_offsets_[polygon],
            polygon_vertices_.begin() + polygon_offsets_[polygon + 1] );
    }

    template < index_t dimension >
    index_t SurfaceMesh< dimension >::polygon_edge_vertex(
        const PolygonEdge& polygon_edge, local_index_t vertex ) const
    {
        // Adding 0 or 1 to a valid edge passes the end at most once, so one subtraction wraps it:
        // for a quad, edge 3 with vertex 1 gives local 4, then 0.
        auto local = static_cast< index_t >( polygon_edge.edge_id ) + vertex;
        const auto nb = nb_polygon_vertices( polygon_edge.polygon_id );
        if( local >= nb )
        {
            local -= nb;
        }
        return polygon_vertex( { polygon_edge.polygon_id, local } );
    }

    template < index_t dimension >
    absl::optional< PolygonEdge > SurfaceMesh< dimension >::polygon_adjacent_edge(
        const PolygonEdge& polygon_edge ) const
    {
        const auto adjacent = polygon_adjacent( polygon_edge );
        if( !adjacent )
        {
            return absl::nullopt;
        }
        const auto v0 = polygon_edge_vertex( polygon_edge, 0 );
        const auto v1 = polygon_edge_vertex( polygon_edge, 1 );
        absl::optional< PolygonEdge > found;
        const auto nb = nb_polygon_edges( adjacent.value() );
        for( local_index_t e = 0; e < nb; e++ )
        {
            const PolygonEdge candidate{ adjacent.value(), e };
            const auto w0 = polygon_edge_vertex( candidate, 0 );
            const auto w1 = polygon_edge_vertex( candidate, 1 );
            // Both orientations match, so a neighbour with the same or the reversed vertex order
            // is found.
            if( !( ( w0 == v1 && w1 == v0 ) || ( w0 == v0 && w1 == v1 ) ) )
            {
                continue;
            }
            // A matching edge that links back to this polygon is returned at once. Otherwise the
            // first match is kept, as when set_polygon_adjacent linked only one side.
            if( polygon_adjacents_[edge_slot( candidate )] == polygon_edge.polygon_id )
            {
                return candidate;
            }
            if( !found )
            {
                found = candidate;
            }
        }
        return found;
    }

    template < index_t dimension >
    PolygonsAroundVertex SurfaceMesh< dimension >::polygons_around_vertex( index_t vertex ) const
    {
        // The cache gets the vertex and polygon counts and reads each polygon's size and vertices
        // through these callbacks.
        const auto uses = polygons_around_.uses(
            vertex, nb_vertices(), nb_polygons(),
            [this]( index_t polygon ) { return nb_polygon_vertices( polygon ); },
            [this]( index_t polygon, index_t local ) {
                return polygon_vertices_[polygon_offsets_[polygon] + local];
            } );
        PolygonsAroundVertex result;
        result.reserve( uses.size() );
        for( const auto& use : uses )
        {
            result.emplace_back( use.element, use.local );
        }
        return result;
    }

    template < index_t dimension >
    Point< dimension > SurfaceMesh< dimension >::polygon_barycenter( index_t polygon ) const
    {
        Point< dimension > barycenter;
        const auto nb = nb_polygon_vertices( polygon );
        for( local_index_t k = 0; k < nb; k++ )
        {
            barycenter += this->point( polygon_vertex( { polygon, k } ) );
        }
        // create_polygon refuses fewer than 3 vertices, so nb is not zero here.
        return barycenter / static_cast< double >( nb );
    }

    template <>
    template <>
    absl::optional< Vector< 3 > > SurfaceMesh< 3 >::polygon_normal< 3 >( index_t polygon ) const
    {
        double longest_edge2{ 0 };
        const auto cross = fan_cross( *this, polygon, longest_edge2 );
        const auto area = 0.5 * cross.length();
        // Negated comparisons make a NaN area give nullopt too. The second test scales with the
        // polygon: a sliver of area 1e-13 whose longest edge is 1 is rejected.
        if( !( area > 1e-30 ) || !( area > 1e-12 * longest_edge2 ) )
        {
            return absl::nullopt;
        }
        // cross has length 2 * area, so the result is a unit vector.
        return cross / ( 2. * area );
    }

    template <>
    template <>
    absl::optional< Vector< 3 > > SurfaceMesh< 3 >::polygon_vertex_normal< 3 >(
        index_t vertex ) const
    {
        Vector< 3 > sum;
        double total_area{ 0 };
        for( const auto& polygon_vertex : polygons_around_vertex( vertex ) )
        {
            double longest_edge2{ 0 };
            const auto cross = fan_cross( *this, polygon_vertex.polygon_id, longest_edge2 );
            // Half the cross product is the vector area, the area times the unit normal, so
            // summing weights each polygon's normal by its area.
            sum = sum + cross * 0.5;
            total_area += 0.5 * cross.length();
        }
        const auto length = sum.length();
        // With no polygons both values are 0 and the first test fails. Two equal triangles of
        // opposite order leave a length near 0 against a positive total_area.
        if( !( length > 1e-30 ) || !( length > 1e-12 * total_area ) )
        {
            return absl::nullopt;
        }
        return sum / length;
    }

    template class SurfaceMesh< 2 >;
    template class SurfaceMesh< 3 >;
} // namespace ostrel
