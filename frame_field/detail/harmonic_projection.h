#pragma once

#include <Eigen/Core>

#include "frame_field/detail/harmonic_tables.h"
#include "lumivar/basic/common.h"
#include "shared/frame.h"

namespace ostrel
{
    namespace detail
    {
        // Where the projection of one coefficient vector starts.
        struct ProjectionStart
        {
            // Column j is direction j of the start frame.
            RotationMatrix directions;
            // The coefficients of that frame.
            HarmonicVector harmonics;
        };

        // The reference rotation whose coefficients have the largest dot product with the
        // given ones; the lower index wins a tie. Coefficients that are not numbers compare
        // with nothing and start from the first reference, the identity.
        ProjectionStart initial_projection_guess( const HarmonicVector& coefficients );

        // The frame whose coefficients best match the nine coefficients of the vertex,
        // solution[9 * vertex] to solution[9 * vertex + 8]: a gradient climb over rotations
        // from the best reference rotation, turning the directions with the coefficients.
        // Logs "[FrameFieldSmoother::project_harmonic] Invalid projection" at error level
        // and returns the identity frame when it does not converge. Safe to call from
        // several threads at once.
        Frame3D project_harmonic( const Eigen::VectorXd& solution, index_t vertex );
    } // namespace detail
} // namespace ostrel
