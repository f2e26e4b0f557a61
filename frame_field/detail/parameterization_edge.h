#pragma once

#include <array>

#include <absl/types/span.h>

#include "frame_field/detail/frame_matching.h"
#include "frame_field/frame_field.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        // Parameter values of the solid's vertices: per vertex, one value per axis of its own
        // frame, in parameter units and known modulo 1.
        using ParameterValuesView = absl::Span< const std::array< double, 3 > >;

        // The edge from solid vertex a to solid vertex b in parameter units, along a's axes:
        // per axis d, the mean over the two ends of the edge vector projected on that end's
        // axis, times inverse_size. At b the axis is the one the matching (a's frame to b's)
        // pairs with d, turned to point the same way: sign( d ) times direction axis( d ).
        Vector3D edge_in_frame( const FrameField& frame_field,
            index_t a,
            index_t b,
            const FrameMatching& matching,
            double inverse_size );

        // The whole-number shift, per axis of a's frame, that takes b's values read along
        // a's axes to a's values moved along the edge: round( values[a] - W + E ) with W
        // b's values through the matching and E the edge in frame; halves round away from
        // zero.
        Vector3D edge_integer_jump( const FrameField& frame_field,
            ParameterValuesView values,
            double inverse_size,
            index_t a,
            index_t b );

        // b's values read along the axes of a's frame through their matching.
        inline Vector3D matched_values(
            const FrameMatching& matching, const std::array< double, 3 >& values )
        {
            return matching.match_vector( Vector3D{ values } );
        }
    } // namespace detail
} // namespace ostrel
