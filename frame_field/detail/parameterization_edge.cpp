#include "frame_field/detail/parameterization_edge.h"

#include <cmath>

#include "lumivar/mesh/tetrahedral_solid.h"

namespace ostrel
{
    namespace detail
    {
        Vector3D edge_in_frame( const FrameField& frame_field,
            index_t a,
            index_t b,
            const FrameMatching& matching,
            double inverse_size )
        {
            // Axis d at b is b's direction matched to a's axis d, turned a's way by the sign
            // of the match, so that both ends measure the same direction.
            const auto& near = frame_field.frame( a );
            const auto& far = frame_field.frame( b );
            const auto& solid = frame_field.solid();
            const Vector3D edge{ solid.point( a ), solid.point( b ) };
            Vector3D result;
            for( local_index_t d = 0; d < 3; d++ )
            {
                const auto sum = near.direction( d ) * inverse_size
                    + far.direction( matching.axis( d ) ) * inverse_size
                        * static_cast< double >( matching.sign( d ) );
                result.set_value( d, sum.dot( edge ) );
            }
            return result / 2.0;
        }

        Vector3D edge_integer_jump( const FrameField& frame_field,
            ParameterValuesView values,
            double inverse_size,
            index_t a,
            index_t b )
        {
            const FrameMatching matching{ frame_field.frame( a ), frame_field.frame( b ) };
            const auto edge = edge_in_frame( frame_field, a, b, matching, inverse_size );
            const auto matched = matched_values( matching, values[b] );
            Vector3D jump;
            for( local_index_t i = 0; i < 3; i++ )
            {
                // std::round takes halves away from zero.
                jump.set_value(
                    i, std::round( values[a][i] - matched.value( i ) + edge.value( i ) ) );
            }
            return jump;
        }
    } // namespace detail
} // namespace ostrel
