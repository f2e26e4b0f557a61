/*
 * Builds and solves a sparse least-squares system in which each row is either a weighted data
 * value constraint, interpolated from its cell's corners by shape functions, or a
 * finite-difference derivative row that a subclass writes through add_derivative_rows for each
 * computation point. Computation points are every vertex or, in the boundary-free variant, only
 * the interior ones. The constructor checks the grid and sizes the matrix, and
 * compute_scalar_function then runs assemble and solve before copying solution_ into a grid
 * function. solution_ outlives each solve and is the start of the next one, so the preconditioning
 * methods only take effect when they are called before compute_scalar_function.
 */
#include "scalar_function/detail/regular_grid_fdm_derivative_minimization_impl.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <utility>

#include <absl/strings/str_cat.h>

#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/timer.h"
#include "shared/detail/least_squares_solve.h"

namespace
{
    // Coordinates as a default-formatted stream of precision 15 writes them, blank separated.
    template < ostrel::index_t dimension >
    std::string coordinates_text( const ostrel::Point< dimension >& point )
    {
        std::ostringstream stream;
        // The classic locale keeps '.' as the decimal point and adds no digit grouping, whatever
        // the global locale is.
        stream.imbue( std::locale::classic() );
        stream.precision( 15 );
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            if( d > 0 )
            {
                stream << ' ';
            }
            stream << point.value( d );
        }
        return stream.str();
    }

    template < ostrel::index_t dimension >
    void warn_outside_grid( absl::string_view name, const ostrel::Point< dimension >& point )
    {
        // Only warns: callers skip the constraint and go on with the others.
        ostrel::Logger::log_warn( absl::StrCat( "[", name, "::Constraints] Constraint data point ",
            coordinates_text( point ), " is outside of the grid." ) );
    }

    // Every stencil reaches one vertex on each side of its centre, and centres are moved
    // inward at the border: each axis needs three vertices.
    template < ostrel::index_t dimension >
    void check_grid_axes( absl::string_view name, const ostrel::RegularGrid< dimension >& grid )
    {
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            const auto nb_vertices = grid.nb_vertices_in_direction( d );
            // With three vertices on an axis, both border vertices move to centre 1, and the
            // stencil reaches indices 0 to 2. With two vertices, vertex 0 would move to 1 and
            // vertex 1 to 0, so a stencil centred at 0 would reach index -1.
            if( nb_vertices < 3 )
            {
                throw ostrel::LumivarException{ "[", name, "::Initialization] The grid has ",
                    nb_vertices, " vertices along axis ", static_cast< int >( d ),
                    ", finite differences need at least three along every axis." };
            }
        }
    }

    // The stencils divide by squared cell lengths and scale by the square root of the cell's
    // area or volume: when one of them is zero, subnormal or infinite, the smoothness term is
    // lost or not a number.
    template < ostrel::index_t dimension >
    void check_cell_lengths( absl::string_view name, const ostrel::RegularGrid< dimension >& grid )
    {
        // isnormal rejects zero, subnormal, infinite and NaN values. The cell size is checked
        // because its square root scales every derivative row.
        auto representable = std::isnormal( grid.cell_size() );
        ostrel::Point< dimension > lengths;
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            const auto length = grid.cell_length_in_direction( d );
            // Only the square is tested. A length of 1e-200 is normal, but its square underflows
            // to 0, so the check fails.
            representable = representable && std::isnormal( length * length );
            lengths.set_value( d, length );
        }
        if( representable )
        {
            return;
        }
        throw ostrel::LumivarException{ "[", name, "::Initialization] The grid's cell lengths (",
            coordinates_text( lengths ), ") are out of range: their squares or the cell's ",
            dimension == 2 ? "area" : "volume", " underflow or overflow." };
    }

    template < ostrel::index_t dimension >
    ostrel::index_t nb_interior_vertices(
        absl::string_view name, const ostrel::RegularGrid< dimension >& grid )
    {
        // Checked first: the border count of a grid too thin for the stencils means nothing.
        check_grid_axes( name, grid );
        // On a 4 by 5 grid, 20 vertices minus the 14 on the borders leaves 6 interior points.
        return grid.nb_vertices() - grid.nb_vertices_on_borders();
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        // Every grid vertex becomes a computation point.
        template < index_t dimension >
        RegularGridFDMDerivativeMinimizationImpl< dimension >::
            RegularGridFDMDerivativeMinimizationImpl( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints,
                local_index_t nb_derivatives,
                absl::string_view name )
            : RegularGridFDMDerivativeMinimizationImpl(
                grid, constraints, grid.nb_vertices(), nb_derivatives, name )
        {
        }

        template < index_t dimension >
        RegularGridFDMDerivativeMinimizationImpl< dimension >::
            RegularGridFDMDerivativeMinimizationImpl( const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints,
                index_t nb_points,
                local_index_t nb_derivatives,
                absl::string_view name )
            : grid_( grid ),
              constraints_( constraints ),
              name_( name ),
              nb_points_( nb_points ),
              nb_derivatives_( nb_derivatives )
        {
            // Both checks run before the system is sized, so a grid that is too thin or has
            // degenerate cells throws before anything is allocated.
            check_grid_axes( name_, grid_ );
            check_cell_lengths( name_, grid_ );
            // Zero is the start vector unless a preconditioning method replaces it before the
            // solve.
            solution_ = Eigen::VectorXd::Zero( grid_.nb_vertices() );
            size_system( constraints_.nb_value_constraints() );
        }

        template < index_t dimension >
        RegularGridFDMDerivativeMinimizationImpl<
            dimension >::~RegularGridFDMDerivativeMinimizationImpl() = default;

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::size_system(
            index_t nb_constraints )
        {
            // The product is taken in 64 bits so that it cannot wrap before the range check below.
            // For example, a 10 by 10 grid with 4 derivatives and 5 constraints gives 405 rows
            // against 100 columns.
            const std::uint64_t nb_rows =
                static_cast< std::uint64_t >( nb_points_ ) * nb_derivatives_ + nb_constraints;
            const auto nb_vertices = grid_.nb_vertices();
            // There must be strictly more rows than unknowns, one unknown per vertex.
            if( nb_rows <= nb_vertices )
            {
                throw LumivarException{ "[", name_,
                    "::Initialization] There are not enough data and computation points, the "
                    "scalar function computation cannot be achieved." };
            }
            // Sparse entries carry 32-bit signed row indices.
            if( nb_rows > static_cast< std::uint64_t >( std::numeric_limits< int >::max() ) )
            {
                throw LumivarException{ "[", name_, "::Initialization] The system would have ",
                    nb_rows, " rows, more than sparse matrices can index." };
            }
            matrix_.resize( static_cast< Eigen::Index >( nb_rows ), nb_vertices );
            // Rows of constraints skipped for lying outside the grid stay zero on both sides.
            rhs_ = Eigen::VectorXd::Zero( static_cast< Eigen::Index >( nb_rows ) );
            nb_constraint_rows_ = nb_constraints;
            // After the first reservation, a resize caused by a change in the constraint count
            // reserves room for the new count again.
            if( nb_entries_per_point_ > 0 )
            {
                reserve_triplets( nb_entries_per_point_ );
            }
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::reserve_triplets(
            index_t nb_entries_per_point )
        {
            // The entries-per-point count is remembered so that size_system can reserve again
            // after a resize.
            nb_entries_per_point_ = nb_entries_per_point;
            triplets_.reserve( static_cast< std::size_t >( nb_entries_per_point ) * nb_points_
                + static_cast< std::size_t >( nb_constraint_rows_ )
                    * Grid< dimension >::nb_cell_vertices );
        }

        template < index_t dimension >
        auto RegularGridFDMDerivativeMinimizationImpl< dimension >::inward_centre(
            index_t vertex ) const -> Indices
        {
            // Each border coordinate moves one step inward. On an axis of 5 vertices, 0 becomes 1,
            // 4 becomes 3 and 2 stays. A border vertex therefore reuses the stencil of its inward
            // neighbour, which always lies fully inside the grid.
            auto centre = grid_.indices_of_vertex( vertex );
            for( local_index_t d = 0; d < dimension; d++ )
            {
                if( centre[d] == 0 )
                {
                    centre[d] = 1;
                }
                else if( centre[d] == grid_.nb_vertices_in_direction( d ) - 1 )
                {
                    centre[d]--;
                }
            }
            return centre;
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::add_second_difference(
            index_t row,
            const Indices& centre,
            const std::array< int, dimension >& step,
            double coefficient )
        {
            // t - 1 runs over -1, 0 and 1, placing weights 1, -2 and 1 at centre minus step, the
            // centre and centre plus step.
            static constexpr std::array< double, 3 > weights{ 1., -2., 1. };
            for( int t = 0; t < 3; t++ )
            {
                add_triplet( row, offset_indices< dimension >( centre, step, t - 1 ),
                    weights[t] * coefficient );
            }
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::add_mixed_difference(
            index_t row,
            const Indices& centre,
            const std::array< int, dimension >& step1,
            const std::array< int, dimension >& step2,
            double coefficient )
        {
            // This is the difference of two second differences along step1 and step2. Their -2
            // centre terms cancel, so only the four outer vertices get entries.
            add_triplet( row, offset_indices< dimension >( centre, step1, -1 ), coefficient );
            add_triplet( row, offset_indices< dimension >( centre, step1, 1 ), coefficient );
            add_triplet( row, offset_indices< dimension >( centre, step2, -1 ), -coefficient );
            add_triplet( row, offset_indices< dimension >( centre, step2, 1 ), -coefficient );
        }

        template < index_t dimension >
        double RegularGridFDMDerivativeMinimizationImpl< dimension >::derivative_scale() const
        {
            // Squared, each scaled row carries the cell's area or volume, so the sum of squares
            // approximates an integral. For example, a 2 by 3 cell gives a scale of about 2.449.
            return std::sqrt( grid_.cell_size() );
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::add_constraint_rows()
        {
            // Row k is constraint k, so the matrix rows line up with the constraint indices even
            // when a constraint is skipped.
            for( index_t k = 0; k < nb_constraint_rows_; k++ )
            {
                const auto& point = constraints_.value_constraint_point( k );
                const auto cells = grid_.cells( point );
                if( cells.empty() )
                {
                    warn_outside_grid( name_, point );
                    continue;
                }
                // Only constraints inside the grid enter the mean used by the solve.
                constraint_rows_.push_back( k );
                // A point on a shared face or edge lies in several cells; the first is used.
                const auto& cell = cells.front();
                const auto weight = constraints_.value_constraint_weight( k );
                for( local_index_t corner = 0; corner < Grid< dimension >::nb_cell_vertices;
                     corner++ )
                {
                    add_triplet( k, grid_.cell_vertex_indices( cell, corner ),
                        shape_function_value( grid_, cell, corner, point ) * weight );
                }
                // The right-hand side has the same weight, so the row measures weight times the
                // difference between the interpolated value and the data value.
                rhs_[k] = constraints_.value_constraint_value( k ) * weight;
            }
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::assemble()
        {
            // Constraints added or removed since the system was sized would put the rows
            // out of step with the matrix.
            const auto nb_constraints = constraints_.nb_value_constraints();
            if( nb_constraints != nb_constraint_rows_ )
            {
                size_system( nb_constraints );
            }
            // Triplets are rebuilt from scratch on each assembly. Eigen's setFromTriplets sums
            // entries that share a row and column, so repeated add_triplet calls on one vertex
            // accumulate.
            triplets_.clear();
            constraint_rows_.clear();
            add_constraint_rows();
            for( index_t point = 0; point < nb_points_; point++ )
            {
                for( local_index_t derivative = 0; derivative < nb_derivatives_; derivative++ )
                {
                    // The row numbers used for each point and derivative are chosen by
                    // add_derivative_rows.
                    add_derivative_rows( point, derivative );
                }
            }
            matrix_.setFromTriplets( triplets_.begin(), triplets_.end() );
        }

        template < index_t dimension >
        double RegularGridFDMDerivativeMinimizationImpl< dimension >::constraint_rows_mean() const
        {
            // Divided before they are added: values near the largest double would overflow
            // their sum.
            double mean{ 0 };
            // With no constraint inside the grid the loop never runs, so no division by zero
            // happens and the mean is 0.
            const auto count = static_cast< double >( constraint_rows_.size() );
            for( const auto k : constraint_rows_ )
            {
                // Two values of 1e308 would sum to infinity, whereas adding 1e308 / 2 twice gives
                // 1e308.
                mean += constraints_.value_constraint_value( k ) / count;
            }
            return mean;
        }

        template < index_t dimension >
        std::pair< Eigen::VectorXd, double >
        RegularGridFDMDerivativeMinimizationImpl< dimension >::mean_relative_rhs() const
        {
            // The smoothness rows do not see a constant, and the shape functions of a cell
            // add up to one: the fit of the values minus their mean, plus the mean, is the
            // fit of the values. Relative to the mean, values far from zero keep the digits
            // that vary, and data of one value is solved exactly. A deviation whose product
            // with its weight overflows (values of both signs near the largest double) leaves
            // the values as they are.
            const auto mean = constraint_rows_mean();
            // The copy keeps the zero rows of skipped constraints and all derivative rows.
            Eigen::VectorXd rhs = rhs_;
            for( const auto k : constraint_rows_ )
            {
                rhs[k] = ( constraints_.value_constraint_value( k ) - mean )
                    * constraints_.value_constraint_weight( k );
            }
            if( !rhs.allFinite() )
            {
                // Returning a mean of 0 makes solve use the unshifted values and start.
                return { rhs_, 0. };
            }
            return { std::move( rhs ), mean };
        }

        template < index_t dimension >
        LeastSquaresSettings RegularGridFDMDerivativeMinimizationImpl< dimension >::solve_settings(
            double mean ) const
        {
            // A stop of the solver is the function once its error is estimated below a
            // quarter of a millionth of the function's range: heavy constraints among light
            // ones would otherwise end the solve with the smooth part unsolved.
            return { absl::StrCat( "[", name_, "::solve]" ), 1e-10,
                static_cast< Eigen::Index >( 10 ) * grid_.nb_vertices(), 1e-6, std::fabs( mean ) };
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl< dimension >::solve()
        {
            // The thread count is read only for the success message.
            const auto nb_threads = Eigen::nbThreads();
            const Timer timer;
            const auto relative = mean_relative_rhs();
            const auto mean = relative.second;
            // The start is shifted by the same mean as the right-hand side, so the solver works on
            // offsets from the mean.
            const Eigen::VectorXd start = solution_.array() - mean;
            Eigen::VectorXd offsets = start;
            const auto settings = solve_settings( mean );
            LeastSquaresReport report;
            // On failure too, the last iterate is kept (it starts the next solve) and the
            // iterations are counted. A result that is the start itself keeps its values bit
            // for bit.
            const auto keep_result = [&] {
                nb_iterations_ = static_cast< index_t >( report.iterations );
                if( report.start_replaced )
                {
                    Logger::log_warn( absl::StrCat( "[", name_,
                        "::solve] The start vector is not finite or far from the data, the "
                        "solve starts from the constraints' mean value" ) );
                }
                // Adding the mean back onto an unchanged start could alter its last bits, so an
                // unchanged result is left as it was.
                if( offsets != start )
                {
                    solution_ = offsets.array() + mean;
                }
            };
            try
            {
                // offsets is both the start and the result of the solve.
                solve_least_squares( matrix_, relative.first, offsets, settings, report );
            }
            catch( ... )
            {
                // Rethrown after the iterate and the iteration count are stored, so the caller
                // still sees the failure.
                keep_result();
                throw;
            }
            keep_result();
            Logger::log_info( absl::StrCat(
                "Solving succeeded in ", timer.duration(), " on ", nb_threads, " cores." ) );
        }

        template < index_t dimension >
        RegularGridScalarFunction< dimension >
        RegularGridFDMDerivativeMinimizationImpl< dimension >::compute_scalar_function(
            absl::string_view function_name )
        {
            // Assembling on each call picks up constraints changed since the last call. The start
            // is whatever solution_ holds from the previous solve or from preconditioning.
            assemble();
            solve();
            // The value 0 is a placeholder; the loop overwrites every vertex.
            auto function =
                RegularGridScalarFunction< dimension >::create( grid_, function_name, 0. );
            for( index_t vertex = 0; vertex < grid_.nb_vertices(); vertex++ )
            {
                function.set_value( vertex, solution_[vertex] );
            }
            return function;
        }

        template < index_t dimension >
        void RegularGridFDMDerivativeMinimizationImpl<
            dimension >::use_constraint_value_preconditioning()
        {
            // Vertices near no constraint start at the mean. Each corner of a constrained cell
            // takes that constraint's value, and where cells share corners, later constraints
            // overwrite earlier ones.
            const auto mean = constraints_.value_constraints_mean_value();
            solution_.setConstant( mean );
            for( index_t k = 0; k < constraints_.nb_value_constraints(); k++ )
            {
                const auto& point = constraints_.value_constraint_point( k );
                const auto cells = grid_.cells( point );
                if( cells.empty() )
                {
                    warn_outside_grid( name_, point );
                    continue;
                }
                const auto value = constraints_.value_constraint_value( k );
                for( local_index_t corner = 0; corner < Grid< dimension >::nb_cell_vertices;
                     corner++ )
                {
                    solution_[grid_.cell_vertex( cells.front(), corner )] = value;
                }
            }
        }

        template < index_t dimension >
        void
        RegularGridFDMDerivativeMinimizationImpl< dimension >::use_scalar_function_preconditioning(
            absl::string_view function_name )
        {
            // Every value is validated before any is written, so a throw leaves solution_ as it
            // was.
            const auto function =
                RegularGridScalarFunction< dimension >::find( grid_, function_name );
            // Checked before the start vector is touched: a start that is not finite would
            // make the solver run to its cap and fail.
            for( index_t vertex = 0; vertex < grid_.nb_vertices(); vertex++ )
            {
                const auto value = function.value( vertex );
                if( !std::isfinite( value ) )
                {
                    throw LumivarException{ "[", name_,
                        "::use_scalar_function_preconditioning] The function '", function_name,
                        "' has the value ", value, " at vertex ", vertex,
                        ", a start must be finite" };
                }
            }
            for( index_t vertex = 0; vertex < grid_.nb_vertices(); vertex++ )
            {
                solution_[vertex] = function.value( vertex );
            }
        }

        template < index_t dimension >
        RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >::
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl(
                const RegularGrid< dimension >& grid,
                const DataConstraintManager< dimension >& constraints,
                local_index_t nb_derivatives,
                absl::string_view name )
            : RegularGridFDMDerivativeMinimizationImpl< dimension >(
                grid, constraints, nb_interior_vertices( name, grid ), nb_derivatives, name )
        {
            interior_vertices_.reserve( this->nb_points() );
            for( index_t vertex = 0; vertex < grid.nb_vertices(); vertex++ )
            {
                // Interior vertices are kept in increasing index order, so computation point i is
                // the i-th interior vertex.
                if( !grid.is_vertex_on_border( vertex ) )
                {
                    interior_vertices_.push_back( vertex );
                }
            }
        }

        template < index_t dimension >
        RegularGridFDMBoundaryFreeDerivativeMinimizationImpl<
            dimension >::~RegularGridFDMBoundaryFreeDerivativeMinimizationImpl() = default;

        // Only dimensions 2 and 3 are instantiated here, for both the all-vertex and the
        // interior-only variants.
        template class RegularGridFDMDerivativeMinimizationImpl< 2 >;
        template class RegularGridFDMDerivativeMinimizationImpl< 3 >;
        template class RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 2 >;
        template class RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 3 >;
    } // namespace detail
} // namespace ostrel
