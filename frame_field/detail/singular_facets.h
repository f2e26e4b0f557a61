#pragma once

#include "frame_field/detail/parameterization_edge.h"
#include "frame_field/frame_field.h"
#include "lumivar/basic/common.h"

namespace ostrel
{
    namespace detail
    {
        // Tests of one facet (w0, w1, w2) of the frame field's solid, in the vertex order of
        // its facet table.

        // Whether the frame field turns around the facet: the matchings w0 -> w1 -> w2 -> w0
        // applied in turn to the identity do not bring every axis back onto itself with its
        // sign (a diagonal entry off 1 by more than 1e-6).
        bool is_frame_singular( const FrameField& frame_field, index_t facet );

        // Whether the whole-number shifts around the facet do not add up: the jump w0 -> w1
        // plus the jump w1 -> w2 (read along w0's axes) differs from the jump w0 -> w2 by
        // more than 1e-6 on some axis.
        bool is_parameterization_singular( const FrameField& frame_field,
            ParameterValuesView values,
            double inverse_size,
            index_t facet );
    } // namespace detail
} // namespace ostrel
