/*
 * Enumerates the integer points or unit-cell centres in an element's integer bounding box, and
 * keeps those that the parameter element built from the corners reports as near. The shared
 * template first rejects any corner that is not finite. It then sizes the box with
 * integer_bounding_box and rejects boxes whose bounds exceed max_grid_coordinate or whose point
 * count exceeds max_grid_candidates. It walks the box with an odometer counter, last axis fastest,
 * so results ascend with axis 0 outermost. The four public overloads differ only in dimension and
 * in whether they produce centres or points.
 */
#include "frame_field/detail/grid_candidates.h"

#include <cmath>

#include <absl/types/span.h>

#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameter_element.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            template < index_t dimension >
            std::vector< Point< dimension > > candidates(
                const std::array< Point< dimension >, dimension + 1 >& corners, bool cells )
            {
                std::vector< Point< dimension > > result;
                for( const auto& corner : corners )
                {
                    for( const auto value : corner.values() )
                    {
                        // A NaN or infinite coordinate would leave the box bounds unusable, so one
                        // such corner ends the element with no candidates.
                        if( !std::isfinite( value ) )
                        {
                            return result;
                        }
                    }
                }
                const auto box = integer_bounding_box(
                    absl::Span< const Point< dimension > >{ corners.data(), corners.size() } );
                std::array< std::int64_t, dimension > low;
                std::array< std::int64_t, dimension > count;
                std::uint64_t total{ 1 };
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    const auto min = box.min().value( d );
                    const auto max = box.max().value( d );
                    // Written as a negated conjunction so that a bound that is not a number also
                    // rejects.
                    if( !( std::fabs( min ) <= max_grid_coordinate
                            && std::fabs( max ) <= max_grid_coordinate ) )
                    {
                        return result;
                    }
                    low[d] = static_cast< std::int64_t >( min );
                    // Cells count max - min units and points count one more: a box from 0 to 2
                    // gives centres 0.5 and 1.5 (count 2) or points 0, 1 and 2 (count 3).
                    count[d] = static_cast< std::int64_t >( max ) - low[d] + ( cells ? 0 : 1 );
                    // Zero only for cells in a box one integer wide; corners 2 and 2 give min =
                    // max = 2 and no centre.
                    if( count[d] <= 0 )
                    {
                        return result;
                    }
                    // Each factor is checked before it multiplies, so the product stays
                    // below 2^48.
                    if( static_cast< std::uint64_t >( count[d] ) > max_grid_candidates )
                    {
                        return result;
                    }
                    total *= static_cast< std::uint64_t >( count[d] );
                    // The running product is checked too: a 4096 by 4097 box stops here at
                    // 16781312, above 2^24, though neither axis alone is too large.
                    if( total > max_grid_candidates )
                    {
                        return result;
                    }
                }
                const ParameterElement< dimension > element{ corners };
                const auto offset = cells ? 0.5 : 0.;
                // The last axis runs fastest.
                std::array< std::int64_t, dimension > step;
                step.fill( 0 );
                for( std::uint64_t c = 0; c < total; c++ )
                {
                    Point< dimension > candidate;
                    for( local_index_t d = 0; d < dimension; d++ )
                    {
                        candidate.set_value(
                            d, static_cast< double >( low[d] + step[d] ) + offset );
                    }
                    // The box over-approximates the element, so only candidates that is_near
                    // accepts are kept.
                    if( element.is_near( candidate ) )
                    {
                        result.push_back( candidate );
                    }
                    // Odometer step: bump the last axis and carry into earlier axes when one wraps
                    // to zero; the outer loop's count, not the carry, ends the walk.
                    for( auto d = static_cast< int >( dimension ) - 1; d >= 0; d-- )
                    {
                        if( ++step[d] < count[d] )
                        {
                            break;
                        }
                        step[d] = 0;
                    }
                }
                return result;
            }
        } // namespace

        std::vector< Point1D > cell_centre_candidates( const std::array< Point1D, 2 >& corners )
        {
            return candidates< 1 >( corners, true );
        }

        std::vector< Point2D > cell_centre_candidates( const std::array< Point2D, 3 >& corners )
        {
            return candidates< 2 >( corners, true );
        }

        std::vector< Point3D > cell_centre_candidates( const std::array< Point3D, 4 >& corners )
        {
            return candidates< 3 >( corners, true );
        }

        // The only overload with cells false, so each axis includes its upper bound.
        std::vector< Point3D > integer_point_candidates( const std::array< Point3D, 4 >& corners )
        {
            return candidates< 3 >( corners, false );
        }
    } // namespace detail
} // namespace ostrel
