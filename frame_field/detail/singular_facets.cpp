/*
 * Two per-facet singularity tests sharing one 1e-6 tolerance. The frame test composes the
 * matchings around the facet's three edges and checks that every axis returns onto itself. The
 * parameterization test checks that the integer jumps of two edges, the second read along w0's
 * axes, equal the jump of the third edge.
 */
#include "frame_field/detail/singular_facets.h"

#include <cmath>

#include "frame_field/detail/frame_matching.h"
#include "lumivar/mesh/solid_facets.h"
#include "shared/frame.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            constexpr double SINGULARITY_TOLERANCE{ 1e-6 };
        } // namespace

        bool is_frame_singular( const FrameField& frame_field, index_t facet )
        {
            const auto vertices = frame_field.solid().facets().facet_vertices( facet );
            Frame3D turned;
            // k = 0, 1, 2 walks the edges w0 -> w1, w1 -> w2 and w2 -> w0, since (k + 1) % 3 wraps
            // back to w0.
            for( local_index_t k = 0; k < 3; k++ )
            {
                const FrameMatching matching{ frame_field.frame( vertices[k] ),
                    frame_field.frame( vertices[( k + 1 ) % 3] ) };
                turned = matching.match_frame( turned );
            }
            // Written so that a value that is not a number counts as regular.
            for( local_index_t d = 0; d < 3; d++ )
            {
                // A swapped axis leaves 0 on the diagonal and a flipped one -1, both off 1 by far
                // more than the tolerance.
                if( std::fabs( turned.direction( d ).value( d ) - 1. ) > SINGULARITY_TOLERANCE )
                {
                    return true;
                }
            }
            return false;
        }

        bool is_parameterization_singular( const FrameField& frame_field,
            ParameterValuesView values,
            double inverse_size,
            index_t facet )
        {
            const auto vertices = frame_field.solid().facets().facet_vertices( facet );
            const FrameMatching matching{ frame_field.frame( vertices[0] ),
                frame_field.frame( vertices[1] ) };
            const auto jump01 =
                edge_integer_jump( frame_field, values, inverse_size, vertices[0], vertices[1] );
            const auto jump12 =
                edge_integer_jump( frame_field, values, inverse_size, vertices[1], vertices[2] );
            const auto jump02 =
                edge_integer_jump( frame_field, values, inverse_size, vertices[0], vertices[2] );
            // Zero on every axis when the jumps agree; e.g. jumps 1, 0 and 0 along axis 0 give sum
            // 1, so the facet is singular.
            const auto sum = jump01 + matching.match_vector( jump12 ) - jump02;
            for( local_index_t i = 0; i < 3; i++ )
            {
                // As above, a NaN sum fails the comparison and the facet counts as regular.
                if( std::fabs( sum.value( i ) ) > SINGULARITY_TOLERANCE )
                {
                    return true;
                }
            }
            return false;
        }
    } // namespace detail
} // namespace ostrel
