#pragma once

#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "frame_field/frame_field_smoother.h"
#include "frame_field/ostrel_fenric_frame_field_export.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        // A Surface vertex's request that the frame of its solid vertex have an axis along
        // its normal.
        struct BoundaryConstraint
        {
            index_t vertex;
            // As the Surface mesh gives it (unit length).
            Vector3D normal;
        };

        // The steps of FrameFieldSmoother::initialize_frame_field one by one, and the state
        // they leave, for tests and measurements.
        struct OSTREL_FRAME_FIELD_API FrameFieldSmootherAccess
        {
            // Collects the constraints and assembles the system.
            static void assemble( FrameFieldSmoother& smoother );

            // Solves the assembled system; throws as initialize_frame_field does.
            static void solve( FrameFieldSmoother& smoother );

            // Projects the solution to frames and stores them.
            static void project( FrameFieldSmoother& smoother );

            static const std::vector< BoundaryConstraint >& constraints(
                const FrameFieldSmoother& smoother );

            static const Eigen::SparseMatrix< double >& matrix(
                const FrameFieldSmoother& smoother );

            static const Eigen::VectorXd& rhs( const FrameFieldSmoother& smoother );

            static const Eigen::VectorXd& solution( const FrameFieldSmoother& smoother );

            // Entries of the triplet list of the last assembly (zero values included).
            static index_t nb_triplets( const FrameFieldSmoother& smoother );

            // Iterations of the last successful solve.
            static index_t nb_solve_iterations( const FrameFieldSmoother& smoother );
        };
    } // namespace detail
} // namespace ostrel
