#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "lumivar/basic/lumivar_exception.h"
#include "shared/detail/least_squares_iteration.h"

namespace ostrel
{
    namespace detail
    {
        // How one caller solves its sparse least-squares problem.
        struct LeastSquaresSettings
        {
            // Tag of the failure messages, such as "[LSCM::solve]".
            std::string tag;
            // The solver's stop: its residual of the normal equations, |A^T r|, relative to
            // |A^T b|.
            double tolerance;
            Eigen::Index max_iterations;
            // When positive, a stop of the solver is the answer only once its error is
            // estimated below a quarter of this fraction of the solution's range (see
            // solve_least_squares); 0 takes the solver's stop as it is.
            double accepted_error{ 0 };
            // The magnitude of a value the caller adds to every unknown after the solve (the
            // unknowns are offsets from it): the rounding of the sums it writes is part of
            // the scale an error is measured against.
            double offset{ 0 };
        };

        // What a solve reached.
        struct LeastSquaresReport
        {
            // Updates of the iterate, those that judged the result included.
            Eigen::Index iterations{ 0 };
            // The estimated error of the result relative to its range (0 when the solver's
            // stop is taken as it is).
            double estimate{ 0 };
            // The start could not be used (see solve_least_squares) and zero was used
            // instead.
            bool start_replaced{ false };
        };

        namespace least_squares
        {
            // A start is used unless its residual is over 2^20 times the right-hand side:
            // the residual of such a start, rounded once, carries errors the solver's
            // tolerance does not allow, and zero is a better start anyway.
            constexpr double LARGEST_START_RESIDUAL{ 1048576 };

            // The scale an error of x is measured against: the range of its values, or at a
            // constant, a few rounding units of the largest value written.
            inline double error_scale( const Eigen::VectorXd& x, double offset )
            {
                if( x.size() == 0 )
                {
                    return 0;
                }
                const auto extent = x.maxCoeff() - x.minCoeff();
                const auto rounding = 8 * std::numeric_limits< double >::epsilon()
                    * ( x.lpNorm< Eigen::Infinity >() + offset );
                return std::max( extent, rounding );
            }

            // Checked before anything is solved: coefficients or right-hand sides that are
            // not numbers make every product meaningless, and the solver's tests compare
            // squared norms of the normal equations, whose overflow makes its stop
            // meaningless (a column whose squared norm overflows is never moved, and a
            // threshold that overflows stops at once).
            inline void check_system( const Eigen::SparseMatrix< double >& matrix,
                const Eigen::VectorXd& rhs,
                const std::string& tag )
            {
                for( Eigen::Index column = 0; column < matrix.outerSize(); column++ )
                {
                    for( Eigen::SparseMatrix< double >::InnerIterator entry{ matrix, column };
                         entry; ++entry )
                    {
                        if( !std::isfinite( entry.value() ) )
                        {
                            throw LumivarException{ tag,
                                " Solving failed: the system has coefficients that are not "
                                "finite" };
                        }
                    }
                }
                if( !rhs.allFinite() )
                {
                    throw LumivarException{ tag,
                        " Solving failed: the system's right-hand side has values that are "
                        "not finite" };
                }
                if( !std::isfinite(
                        matrix.squaredNorm() * static_cast< double >( matrix.rows() ) ) )
                {
                    throw LumivarException{ tag,
                        " Solving failed: the system's coefficients are too large, the "
                        "squares of its normal equations overflow" };
                }
            }
        } // namespace least_squares

        // Minimises |A x - b| by the least-squares conjugate gradient with the diagonal
        // (inverse squared column norm) preconditioner, from the start held in x. The result,
        // or the last iterate when the solve fails, is written back into x.
        //
        // Scale. The iterates scale exactly with b and the start when both are divided by a
        // power of two: the solve runs on them divided by the power of two of b's largest
        // magnitude, so that values near the limits of double get the accuracy and the
        // iteration count of values near 1, and results for values near 1 do not move by a
        // bit. A start that is not finite, or whose residual is over 2^20 times b (a stale
        // start of other data, or values far from those of b), is replaced by zero.
        //
        // Stop. The solver stops once |A^T r| <= tolerance |A^T b|. Rows much heavier than
        // others dominate |A^T b| and end the solve with the light part of the problem
        // unsolved, so with an accepted error the stop is judged: the iteration goes on
        // from it (the same recurrence, nothing is restarted) until a candidate's error is
        // estimated below a quarter of the accepted error times the range of the solution.
        // The candidates are the start (when the solver moved from it), the solver's stop and
        // the current iterate, in that order, and the first that passes is returned as it
        // is, so that a result that was accurate does not move; the start and the stop drop
        // out once the iteration has moved them by more than that threshold.
        //
        // Estimate. The error of a candidate x, unknown by unknown, is at most what the
        // current iterate x_K moved it by, |x_K,j - x_j|, plus the error of x_K, which is at
        // most LeastSquaresIteration::error_bound over the norm of column j. That bound sees
        // components of the error that hardly show in the gradient, for it divides by the
        // smallest eigenvalue of the preconditioned normal equations that the iteration has
        // found; it holds once the iteration has found that eigenvalue, and is then
        // pessimistic (measured: 100 to 2000 times the error of the iterate it bounds on the
        // grid fits of the benchmarks). An error along an eigenvector that the iteration has
        // not found, which its gradient does not show, is not seen: the estimate is not a
        // guarantee. Going on until the bound is small usually brings such a component to
        // light, as on every case of the tests and benchmarks: it is then found, and the
        // bound grows until it is solved.
        //
        // Throws "<tag> Solving failed: ..." with what was asked and what was reached when
        // the iteration cap is spent first, or when the system has coefficients or
        // right-hand sides that are not finite or whose squares overflow. The report counts
        // the iterations also when the solve fails.
        inline void solve_least_squares( const Eigen::SparseMatrix< double >& matrix,
            const Eigen::VectorXd& rhs,
            Eigen::VectorXd& x,
            const LeastSquaresSettings& settings,
            LeastSquaresReport& report )
        {
            report = LeastSquaresReport{};
            least_squares::check_system( matrix, rhs, settings.tag );

            const auto largest = rhs.size() > 0 ? rhs.lpNorm< Eigen::Infinity >() : 0.;
            const auto exponent = largest > 0 ? std::ilogb( largest ) : 0;
            // Element by element: 2^-exponent itself may not be a double.
            const auto scale = [exponent]( const Eigen::VectorXd& v, int sign ) {
                return Eigen::VectorXd{ v.unaryExpr( [exponent, sign]( double value ) {
                    return std::ldexp( value, sign * exponent );
                } ) };
            };
            const Eigen::VectorXd scaled_rhs = scale( rhs, -1 );
            Eigen::VectorXd start = scale( x, -1 );
            if( !start.allFinite()
                || ( scaled_rhs - matrix * start ).lpNorm< Eigen::Infinity >()
                    > least_squares::LARGEST_START_RESIDUAL
                        * ( largest > 0 ? scaled_rhs.lpNorm< Eigen::Infinity >() : 1. ) )
            {
                start.setZero();
                report.start_replaced = true;
            }

            LeastSquaresIteration iteration{ matrix, scaled_rhs, start };
            if( iteration.rhs_gradient_is_zero() )
            {
                // b has no part in the range of A: the solution of least norm is zero.
                x.setZero();
                return;
            }
            const auto fail = [&]( const auto&... reached ) {
                report.iterations = iteration.iterations();
                x = scale( iteration.solution(), 1 );
                throw LumivarException{ settings.tag, " Solving failed: ", reached... };
            };

            while( !iteration.reached( settings.tolerance ) )
            {
                if( iteration.iterations() >= settings.max_iterations || !iteration.can_step() )
                {
                    fail( "the solver's relative residual ", iteration.relative_gradient(),
                        " did not reach the tolerance ", settings.tolerance, " within the ",
                        settings.max_iterations, " iterations allowed" );
                }
                iteration.step();
            }
            if( settings.accepted_error > 0 )
            {
                const auto threshold = settings.accepted_error / 4;
                const auto offset = std::ldexp( settings.offset, -exponent );
                // The iterates that may be the answer: the start, when it was not already the
                // solver's stop, then the stop.
                std::vector< Eigen::VectorXd > candidates;
                if( iteration.iterations() > 0 )
                {
                    candidates.push_back( std::move( start ) );
                }
                candidates.push_back( iteration.solution() );
                auto measure = least_squares::error_scale( iteration.solution(), offset );
                const auto& inverse_norms = iteration.inverse_norms();
                const auto largest_inverse_norm =
                    inverse_norms.size() > 0 ? inverse_norms.maxCoeff() : 0.;
                const auto change_of = [&iteration]( const Eigen::VectorXd& candidate ) {
                    return ( iteration.solution() - candidate ).lpNorm< Eigen::Infinity >();
                };
                // The error of a candidate, unknown by unknown: what the current iterate moved
                // it by, plus the bound of the current iterate's error.
                const auto estimate_of = [&]( const Eigen::VectorXd& candidate, double bound ) {
                    return ( ( iteration.solution() - candidate ).cwiseAbs()
                               + bound * inverse_norms )
                               .maxCoeff()
                        / measure;
                };
                while( true )
                {
                    // The bound alone tells whether a candidate may pass; the estimates, and a
                    // smallest Ritz value found anew, are only worked out then.
                    if( iteration.error_bound( false ) * largest_inverse_norm
                        <= 2 * threshold * measure )
                    {
                        measure = least_squares::error_scale( iteration.solution(), offset );
                        // A candidate that moved by more than the threshold cannot pass: the
                        // current iterate is judged instead.
                        candidates.erase( std::remove_if( candidates.begin(), candidates.end(),
                                              [&]( const Eigen::VectorXd& candidate ) {
                                                  return change_of( candidate )
                                                      > threshold * measure;
                                              } ),
                            candidates.end() );
                        // The earlier candidates first, so that a result that was accurate
                        // does not move; the current iterate, which has not moved, last.
                        candidates.push_back( iteration.solution() );
                        for( const auto& candidate : candidates )
                        {
                            if( estimate_of( candidate, iteration.error_bound( false ) )
                                    <= threshold
                                && estimate_of( candidate, iteration.error_bound( true ) )
                                    <= threshold )
                            {
                                report.iterations = iteration.iterations();
                                report.estimate =
                                    estimate_of( candidate, iteration.error_bound( false ) );
                                x = scale( candidate, 1 );
                                return;
                            }
                        }
                        candidates.pop_back();
                    }
                    if( iteration.iterations() >= settings.max_iterations || !iteration.can_step() )
                    {
                        measure = least_squares::error_scale( iteration.solution(), offset );
                        const auto bound = iteration.error_bound( true );
                        // The current iterate is always a candidate.
                        report.estimate = estimate_of( iteration.solution(), bound );
                        for( const auto& candidate : candidates )
                        {
                            report.estimate =
                                std::min( report.estimate, estimate_of( candidate, bound ) );
                        }
                        const auto cut_short = iteration.iterations() >= settings.max_iterations;
                        const auto* const ended = cut_short
                            ? " iterations allowed ran out while the result was checked"
                            : " iterations, unable to go on, while the result was "
                              "checked";
                        const auto* const head =
                            cut_short ? "the " : "the iteration stopped after ";
                        const auto count =
                            cut_short ? settings.max_iterations : iteration.iterations();
                        // An iteration that has broken down bounds nothing.
                        if( !std::isfinite( report.estimate ) )
                        {
                            fail( head, count, ended,
                                ": its error could not be estimated (at most ", threshold,
                                " of its range is accepted, a quarter of the ",
                                settings.accepted_error, " asked)" );
                        }
                        fail( head, count, ended, ": its error is still estimated at ",
                            report.estimate, " of its range (at most ", threshold,
                            " is accepted, a quarter of the ", settings.accepted_error, " asked)" );
                    }
                    iteration.step();
                }
            }
            report.iterations = iteration.iterations();
            x = scale( iteration.solution(), 1 );
        }
    } // namespace detail
} // namespace ostrel
