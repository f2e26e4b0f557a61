#pragma once

#include <memory>

#include "frame_field/frame_field.h"
#include "frame_field/ostrel_fenric_frame_field_export.h"
#include "lumivar/mesh/edged_curve.h"

namespace ostrel
{
    // Short streamlines of a frame field, for looking at it. A line starts at a solid
    // vertex, follows one frame axis (either way) in ten steps of half the mean edge
    // length, carrying the axis from vertex to vertex by frame matching, and is kept only
    // if no step comes nearest to a boundary vertex or to a vertex that an earlier kept
    // line on the same axis passed close to. Kept lines mark the vertices within twice the
    // mean edge length of their points, axis by axis, so that seeds stay apart; the marks
    // are kept between calls.
    //
    // The frame field must outlive the field lines and hold its final frames when lines
    // are computed.
    class OSTREL_FRAME_FIELD_API FieldLines
    {
    public:
        explicit FieldLines( const FrameField& frame_field );
        ~FieldLines();
        FieldLines( const FieldLines& ) = delete;
        FieldLines& operator=( const FieldLines& ) = delete;

        // A new curve holding every line kept in this call as 11 vertices and 10 edges:
        // axis 0 to 2, then seed vertex order, then the line against the axis before the
        // one along it. Empty when the solid has no tetrahedron. Throws LumivarException
        // "[Point::operator/] Cannot divide Point by something close to zero" when a frame
        // met has a direction of zero length, and "[NNSearch::closest_neighbor] No point at
        // a finite distance" when a step lands nowhere (a direction that is not finite).
        std::unique_ptr< EdgedCurve3D > compute_lines();

    private:
        class OSTREL_FRAME_FIELD_NO_EXPORT Impl;
        std::unique_ptr< Impl > impl_;
    };
} // namespace ostrel
