#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <absl/strings/string_view.h>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/regular_grid.h"
#include "lumivar/mesh/regular_grid_scalar_function.h"
#include "scalar_function/data_constraint_manager.h"
#include "shared/detail/least_squares_solve.h"

namespace ostrel
{
    namespace detail
    {
        // The least-squares system shared by the finite-difference computers. Its unknowns
        // are the function's values at the grid vertices (column v is vertex v). Row k is
        // value constraint k; row c + p * nb_derivatives + j is derivative j at computation
        // point p, c being the number of constraints. Kinds differ only in their computation
        // points (point_vertex) and in add_derivative_rows.
        template < index_t dimension >
        class RegularGridFDMDerivativeMinimizationImpl
        {
        public:
            using Indices = std::array< index_t, dimension >;
            using Triplet = Eigen::Triplet< double >;

            virtual ~RegularGridFDMDerivativeMinimizationImpl();
            RegularGridFDMDerivativeMinimizationImpl(
                const RegularGridFDMDerivativeMinimizationImpl& ) = delete;
            RegularGridFDMDerivativeMinimizationImpl& operator=(
                const RegularGridFDMDerivativeMinimizationImpl& ) = delete;

            void use_constraint_value_preconditioning();

            void use_scalar_function_preconditioning( absl::string_view function_name );

            RegularGridScalarFunction< dimension > compute_scalar_function(
                absl::string_view function_name );

            // Fills the matrix and the right-hand side from the current constraints. When
            // constraints were added or removed since the system was last sized, it is
            // sized anew first (with the same row-count check as construction).
            void assemble();

            // Appends the constraint rows' entries and writes their right-hand sides.
            void add_constraint_rows();

            // Appends the entries of the row of that derivative at that computation point.
            virtual void add_derivative_rows( index_t point, local_index_t derivative ) = 0;

            // The grid vertex of the computation point. Unless a kind chooses its points,
            // every vertex is one, in order.
            virtual index_t point_vertex( index_t point ) const
            {
                return point;
            }

            // Solves the assembled system, starting from and writing into the solution, for
            // the values minus their mean (see mean_relative_rhs).
            void solve();

            // The right-hand side of the assembled system for the constraint values minus
            // their mean, and that mean: the system solve works on, whose solution plus the
            // mean is the function. The mean is 0, and the right-hand side rhs(), where
            // deviations times weights overflow.
            std::pair< Eigen::VectorXd, double > mean_relative_rhs() const;

            // How solve works on the system when the constraints' mean is `mean`.
            LeastSquaresSettings solve_settings( double mean ) const;

            const RegularGrid< dimension >& grid() const
            {
                return grid_;
            }

            const DataConstraintManager< dimension >& constraints() const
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

            const std::vector< Triplet >& triplets() const
            {
                return triplets_;
            }

            index_t nb_points() const
            {
                return nb_points_;
            }

            local_index_t nb_derivatives() const
            {
                return nb_derivatives_;
            }

            // The number of constraint rows the system is currently sized for.
            index_t nb_constraint_rows() const
            {
                return nb_constraint_rows_;
            }

            // Iterations of the last solve (0 before any).
            index_t nb_iterations() const
            {
                return nb_iterations_;
            }

            // The class name of the computer kind, which tags its messages.
            const std::string& name() const
            {
                return name_;
            }

            index_t derivative_row( index_t point, local_index_t derivative ) const
            {
                return nb_constraint_rows_ + point * nb_derivatives_ + derivative;
            }

            // Row building blocks of the derivative rows.
            void add_triplet( index_t row, const Indices& vertex_indices, double value )
            {
                triplets_.emplace_back( static_cast< int >( row ),
                    static_cast< int >( grid_.vertex_of_indices( vertex_indices ) ), value );
            }

            // The three-point second difference around the centre along the step: entries
            // coefficient * ( 1, -2, 1 ) at centre - step, centre, centre + step, in that
            // order.
            void add_second_difference( index_t row,
                const Indices& centre,
                const std::array< int, dimension >& step,
                double coefficient );

            // The mixed difference around the centre: +coefficient at centre - step1 and
            // centre + step1, then -coefficient at centre - step2 and centre + step2.
            void add_mixed_difference( index_t row,
                const Indices& centre,
                const std::array< int, dimension >& step1,
                const std::array< int, dimension >& step2,
                double coefficient );

        protected:
            // Every vertex is a computation point. Throws when an axis has fewer than three
            // vertices (the stencils would leave the grid) or when the system would not have
            // more rows than the grid has vertices. The name is the kind's class name, such
            // as "RegularGridFDMHessianMinimization".
            RegularGridFDMDerivativeMinimizationImpl( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints,
                local_index_t nb_derivatives,
                absl::string_view name );

            // The same with nb_points computation points, for a kind that chooses them (and
            // gives their vertices through point_vertex).
            RegularGridFDMDerivativeMinimizationImpl( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints,
                index_t nb_points,
                local_index_t nb_derivatives,
                absl::string_view name );

            // Reserves room for every entry of one assembly when all constraints lie in the
            // grid: nb_entries_per_point per computation point, 2^D per constraint row.
            void reserve_triplets( index_t nb_entries_per_point );

            // The indices of the vertex, each border index moved one step inward, so that
            // centred stencils around it stay in the grid.
            Indices inward_centre( index_t vertex ) const;

            // Square root of the cell size: scales every derivative row.
            double derivative_scale() const;

        private:
            void size_system( index_t nb_constraints );

            // The mean value of the constraints that have rows in the last assembly.
            double constraint_rows_mean() const;

        private:
            const RegularGrid< dimension >& grid_;
            const DataConstraintManager< dimension >& constraints_;
            std::string name_;
            // The constraints inside the grid in the last assembly: those that have rows.
            std::vector< index_t > constraint_rows_;
            Eigen::SparseMatrix< double > matrix_;
            Eigen::VectorXd rhs_;
            Eigen::VectorXd solution_;
            std::vector< Triplet > triplets_;
            index_t nb_points_;
            local_index_t nb_derivatives_;
            index_t nb_constraint_rows_{ 0 };
            index_t nb_entries_per_point_{ 0 };
            index_t nb_iterations_{ 0 };
        };

        // The same system with computation points at the interior vertices only: point p is
        // vertex interior_vertices()[p].
        template < index_t dimension >
        class RegularGridFDMBoundaryFreeDerivativeMinimizationImpl
            : public RegularGridFDMDerivativeMinimizationImpl< dimension >
        {
        public:
            ~RegularGridFDMBoundaryFreeDerivativeMinimizationImpl() override;

            // Vertices off the grid's border, in increasing order.
            const std::vector< index_t >& interior_vertices() const
            {
                return interior_vertices_;
            }

            index_t point_vertex( index_t point ) const final
            {
                return interior_vertices_[point];
            }

        protected:
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl(
                const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints,
                local_index_t nb_derivatives,
                absl::string_view name );

        private:
            std::vector< index_t > interior_vertices_;
        };

        // The class name of a kind whose rows are built over the computation points of Base:
        // the boundary-free name when Base is the boundary-free system.
        template < index_t dimension, typename Base >
        constexpr const char* kind_name( const char* name, const char* boundary_free_name )
        {
            return std::is_base_of<
                       RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >,
                       Base >::value
                ? boundary_free_name
                : name;
        }

        // Adds i * step to the indices (a step of signed integers along the axes). The
        // caller keeps the result in the grid.
        template < index_t dimension >
        std::array< index_t, dimension > offset_indices(
            const std::array< index_t, dimension >& indices,
            const std::array< int, dimension >& step,
            int multiple )
        {
            std::array< index_t, dimension > result;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                result[d] = static_cast< index_t >(
                    static_cast< std::int64_t >( indices[d] ) + multiple * step[d] );
            }
            return result;
        }
    } // namespace detail
} // namespace ostrel
