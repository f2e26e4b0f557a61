#pragma once

#include <array>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <absl/container/fixed_array.h>

#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/frame_matching.h"
#include "frame_field/detail/parameterization_edge.h"
#include "frame_field/detail/parameterization_result.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        // The parameter value, in units modulo 1 within [-0.5, 0.5], of the angle whose
        // cosine and sine (up to a common positive factor) are given.
        double parameter_value( double cosine, double sine );

        // One computation of a parameterization, built and dropped by each call.
        //
        // Every component (v, d), axis d of the frame of solid vertex v, carries its value as
        // an angle 2 pi u through the pair (cos, sin), so that the periodic values solve a
        // linear least-squares problem: along each solid edge (p, q) and axis d, p's pair
        // turned by the edge's length in parameter units must be q's pair on the matched
        // axis (its sine taken with the matching's sign). Components that must be whole
        // (axes across a Surface, every axis at a Corner) are fixed at (1, 0) and go to the
        // right-hand side. Components are numbered in two sequences, free and fixed; the
        // component numbered k owns the columns 2k (cosine) and 2k + 1 (sine) of its
        // sequence's matrix. Each edge gives two rows per axis.
        class ParameterizationComputation
        {
        public:
            using Matrix = Eigen::SparseMatrix< double >;
            using Triplet = Eigen::Triplet< double >;

            // Throws LumivarException, before anything else:
            // "[FrameFieldParameterization::compute_parameterization] The size must be a
            // positive finite number" for a size that is not, then "... Every Block vertex
            // must be linked to a vertex of the frame field" (see block_solid_vertices).
            ParameterizationComputation(
                FrameFieldParameterizationImpl& parameterization, double size );
            ~ParameterizationComputation();
            ParameterizationComputation( const ParameterizationComputation& ) = delete;
            ParameterizationComputation& operator=( const ParameterizationComputation& ) = delete;

            // Fixes the components of axes whose cosine with a Surface vertex's normal is
            // above cos(pi/8) in absolute value, either way, and every component of each
            // Corner's vertex. Throws LumivarException
            // "[FrameFieldParameterization::fix_aligned_components] Every Surface vertex
            // must be linked to a vertex of the frame field" (a Surface vertex with a normal)
            // or "... Every Corner vertex must be ..." (a Corner without vertex too).
            void fix_aligned_components();

            // Numbers the unknowns, fills the matrices from the edge terms and turns the
            // fixed values into the right-hand side.
            void assemble_matrix();

            // Sizes the matrices (rows by twice the components of each sequence) and the
            // vectors, and reserves the triplet lists for every triplet of the edge terms.
            void number_unknowns( index_t nb_rows );

            // Appends the rows of every solid edge, six per edge from first_row, in edge order;
            // returns the row after the last.
            index_t assemble_edge_terms( index_t first_row );

            // Least-squares conjugate gradient, tolerance 1e-6, at most 10 iterations per
            // vertex, from zero. Throws LumivarException
            // "[FrameFieldParameterization::solve] Solving failed: ..." for coefficients that
            // are not finite or too large, or a missed tolerance.
            void solve();

            // Recovers the values, flags the singular facets and writes the attributes.
            void save_result();

            // What save_result does once the values are recovered, from the given ones (per
            // solid vertex, one per axis of its frame, in parameter units modulo 1) in place
            // of the solve's. How a solve rounds depends on the instruction set; from given
            // values, what follows does not, so the attributes' consumers can be checked bit
            // for bit. Throws LumivarException "[FrameFieldParameterization::save_values]
            // One value per axis of every solid vertex is needed" for another count.
            void save_values( ParameterValuesView values );

            // See parameterization_edge.h and singular_facets.h.
            Vector3D edge_in_frame( index_t a, index_t b, const FrameMatching& matching ) const;
            Vector3D edge_integer_jump( index_t a, index_t b ) const;
            bool is_frame_singular( index_t facet ) const;
            bool is_parameterization_singular( index_t facet ) const;

            // State, for the library's tests and benchmarks.
            const absl::FixedArray< std::array< bool, 3 > >& fixed() const
            {
                return fixed_;
            }
            const absl::FixedArray< std::array< index_t, 3 > >& unknown_index() const
            {
                return unknown_index_;
            }
            const std::vector< std::array< double, 3 > >& values() const
            {
                return values_;
            }
            const std::vector< bool >& singular_facets() const
            {
                return singular_facets_;
            }
            double inverse_size() const
            {
                return inverse_size_;
            }
            const Matrix& free_matrix() const
            {
                return free_matrix_;
            }
            const Matrix& fixed_matrix() const
            {
                return fixed_matrix_;
            }
            // The fixed values until assembly ends, the right-hand side after.
            const Eigen::VectorXd& fixed_values() const
            {
                return fixed_values_;
            }
            const Eigen::VectorXd& solution() const
            {
                return solution_;
            }
            index_t nb_solve_iterations() const
            {
                return nb_solve_iterations_;
            }

        private:
            // Flags the singular facets and writes the attributes from values_.
            void write_attributes();

        private:
            FrameFieldParameterizationImpl& parameterization_;
            const FrameField& frame_field_;
            const BRep& brep_;
            const TetrahedralSolid3D& solid_;
            absl::FixedArray< std::array< bool, 3 > > fixed_;
            absl::FixedArray< std::array< index_t, 3 > > unknown_index_;
            std::vector< std::array< double, 3 > > values_;
            std::vector< bool > singular_facets_;
            double inverse_size_;
            Matrix free_matrix_;
            std::vector< Triplet > free_triplets_;
            Matrix fixed_matrix_;
            std::vector< Triplet > fixed_triplets_;
            Eigen::VectorXd fixed_values_;
            Eigen::VectorXd solution_;
            BlockSolidVertices block_vertices_;
            index_t nb_solve_iterations_{ 0 };
        };
    } // namespace detail
} // namespace ostrel
