#pragma once

#include <memory>

#include "frame_field/frame_field.h"
#include "frame_field/ostrel_fenric_frame_field_export.h"

namespace ostrel
{
    namespace detail
    {
        class FrameFieldSmootherImpl;
    } // namespace detail

    // Initialises the frames of a frame field smoothly through its solid and aligned with
    // the model's Surfaces. Each frame is represented by its nine degree-4 harmonic
    // coefficients; one least-squares system asks the coefficients of the two ends of every
    // solid edge to be equal, and those of every Surface vertex that has a normal and lies
    // on no Line to be those of a frame with an axis along the normal (weight 100), free to
    // turn about it. The coefficients are then projected back to frames, in parallel.
    //
    // The frame field (and through it the model and solid) must outlive the smoother.
    class OSTREL_FRAME_FIELD_API FrameFieldSmoother
    {
    public:
        explicit FrameFieldSmoother( FrameField& frame_field );
        ~FrameFieldSmoother();
        FrameFieldSmoother( const FrameFieldSmoother& ) = delete;
        FrameFieldSmoother& operator=( const FrameFieldSmoother& ) = delete;

        // Computes and stores the frame of every solid vertex. Throws LumivarException
        // "[FrameFieldSmoother::solve] Solving failed: ..." when the system cannot be solved
        // (its coefficients are not finite or too large, or the tolerance is missed), and
        // "[FrameFieldSmoother::collect_boundary_constraints] Every Surface vertex must be linked
        // to a vertex of the frame field" for a Surface vertex with no unique vertex, or one the
        // frame field's solid does not hold; the frames are then left as they were.
        void initialize_frame_field();

    private:
        std::unique_ptr< detail::FrameFieldSmootherImpl > impl_;
    };
} // namespace ostrel
