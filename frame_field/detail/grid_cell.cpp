/*
 * Implements the integer bounding box of an element's corners and the map from a parameter point
 * to space. The box is built by adding each corner's floor and ceiling as points, so it grows to
 * integer bounds on each axis. The map takes the point's barycentric coordinates in the parameter
 * element and applies them as weights to the space element's vertices. When computing those
 * coordinates throws LumivarException, the space element's barycenter is returned instead.
 */
#include "frame_field/detail/grid_cell.h"

#include <cmath>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/barycentric_coordinates.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            template < index_t dimension >
            BoundingBox< dimension > integer_box( absl::Span< const Point< dimension > > corners )
            {
                BoundingBox< dimension > box;
                for( const auto& corner : corners )
                {
                    Point< dimension > ceiling;
                    Point< dimension > floor;
                    for( local_index_t d = 0; d < dimension; d++ )
                    {
                        // Corner 0.3 adds 1 and 0, so corners 0.3 and 0.8 give a box from 0 to 1;
                        // an integer corner adds itself twice.
                        ceiling.set_value( d, std::ceil( corner.value( d ) ) );
                        floor.set_value( d, std::floor( corner.value( d ) ) );
                    }
                    box.add_point( ceiling );
                    box.add_point( floor );
                }
                return box;
            }

            // Sums weight k times vertex k. Weights outside 0 to 1 are used as they are, so points
            // beyond the parameter element extrapolate past the space element.
            template < std::size_t nb_vertices, typename SpaceElement >
            Point3D weighted_vertices(
                const std::array< double, nb_vertices >& weights, const SpaceElement& element )
            {
                Point3D result;
                const auto& vertices = element.vertices();
                for( std::size_t k = 0; k < nb_vertices; k++ )
                {
                    result += vertices[k] * weights[k];
                }
                return result;
            }
        } // namespace

        BoundingBox1D integer_bounding_box( absl::Span< const Point1D > corners )
        {
            return integer_box< 1 >( corners );
        }

        BoundingBox2D integer_bounding_box( absl::Span< const Point2D > corners )
        {
            return integer_box< 2 >( corners );
        }

        BoundingBox3D integer_bounding_box( absl::Span< const Point3D > corners )
        {
            return integer_box< 3 >( corners );
        }

        Point3D parameter_point_to_space( const Point1D& point,
            const std::array< Point1D, 2 >& corners,
            const Segment3D& segment )
        {
            try
            {
                // Corner k of the parameter edge pairs with vertex k of the space segment, so both
                // must list their vertices in the same order.
                return weighted_vertices(
                    segment_barycentric_coordinates( point, Segment1D{ corners[0], corners[1] } ),
                    segment );
            }
            catch( const LumivarException& )
            {
                // Degenerate parameter edges, such as equal corners, land here and get the
                // midpoint of the space segment.
                return segment.barycenter();
            }
        }

        Point3D parameter_point_to_space( const Point2D& point,
            const std::array< Point2D, 3 >& corners,
            const Triangle3D& triangle )
        {
            try
            {
                // The weights follow corner order, so parameter corner k maps to space vertex k.
                return weighted_vertices( triangle_barycentric_coordinates( point,
                                              Triangle2D{ corners[0], corners[1], corners[2] } ),
                    triangle );
            }
            catch( const LumivarException& )
            {
                return triangle.barycenter();
            }
        }

        Point3D parameter_point_to_space( const Point3D& point,
            const std::array< Point3D, 4 >& corners,
            const Tetrahedron& tetrahedron )
        {
            try
            {
                return weighted_vertices(
                    tetrahedron_barycentric_coordinates(
                        point, Tetrahedron{ corners[0], corners[1], corners[2], corners[3] } ),
                    tetrahedron );
            }
            catch( const LumivarException& )
            {
                // Reached for flat parameter tetrahedra, such as four coplanar corners.
                return tetrahedron.barycenter();
            }
        }
    } // namespace detail
} // namespace ostrel
