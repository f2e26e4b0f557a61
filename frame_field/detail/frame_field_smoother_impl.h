#pragma once

#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "frame_field/frame_field.h"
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

        // What FrameFieldSmoother does, step by step, with the state the steps leave: the
        // public class forwards to it, tests and measurements use it directly.
        class FrameFieldSmootherImpl
        {
        public:
            // Enables the edges of the frame field's solid.
            explicit FrameFieldSmootherImpl( FrameField& frame_field );

            // Assembles, solves, then projects.
            void initialize_frame_field();

            // Collects the constraints and assembles the system.
            void assemble();

            // Solves the assembled system; throws as initialize_frame_field does.
            void solve();

            // Projects the solution to frames and stores them.
            void project();

            const std::vector< BoundaryConstraint >& constraints() const
            {
                return constraints_;
            }

            const Eigen::SparseMatrix< double >& matrix() const
            {
                return matrix_;
            }

            const Eigen::VectorXd& rhs() const
            {
                return rhs_;
            }

            const Eigen::VectorXd& solution() const
            {
                return solution_;
            }

            // Entries of the triplet list of the last assembly (zero values included).
            index_t nb_triplets() const
            {
                return static_cast< index_t >( triplets_.size() );
            }

            // Iterations of the last successful solve.
            index_t nb_solve_iterations() const
            {
                return nb_solve_iterations_;
            }

        private:
            void collect_boundary_constraints();

            // Each constraint asks, with its weight, that the vertex's coefficients plus free
            // multiples of the rotated e0 and e8 (a turn about the normal) be those of the
            // frame turned from z onto the normal.
            index_t add_boundary_rows( index_t row );

        private:
            FrameField& frame_field_;
            const BRep& brep_;
            const TetrahedralSolid3D& solid_;
            std::vector< BoundaryConstraint > constraints_;
            Eigen::SparseMatrix< double > matrix_;
            std::vector< Eigen::Triplet< double > > triplets_;
            Eigen::VectorXd rhs_;
            Eigen::VectorXd solution_;
            index_t nb_solve_iterations_{ 0 };
        };
    } // namespace detail
} // namespace ostrel
