#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include <Eigen/Core>
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include "lumivar/basic/lumivar_exception.h"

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
            // When positive, a stop of the solver counts as the answer only once going on
            // moves no unknown by more than this fraction of the unknowns' range (see
            // solve_least_squares); 0 takes the solver's stop as it is.
            double accepted_change{ 0 };
        };

        // What a solve reached.
        struct LeastSquaresReport
        {
            // Iterations of every round, look-ahead included.
            Eigen::Index iterations{ 0 };
            // The largest change of the look-ahead that accepted the result, relative to the
            // range of the unknowns (0 without look-ahead).
            double change{ 0 };
        };

        // max |a - b| over the range of b, its largest magnitude when it is constant, or the
        // absolute difference when b is 0.
        inline double relative_change( const Eigen::VectorXd& a, const Eigen::VectorXd& b )
        {
            if( b.size() == 0 )
            {
                return 0;
            }
            auto extent = b.maxCoeff() - b.minCoeff();
            if( !( extent > 0 ) )
            {
                extent = b.lpNorm< Eigen::Infinity >();
            }
            const auto change = ( a - b ).lpNorm< Eigen::Infinity >();
            return extent > 0 ? change / extent : change;
        }

        // Minimises |A x - b| by the least-squares conjugate gradient with the diagonal
        // (inverse squared column norm) preconditioner, from the start held in x. The result,
        // or the last iterate when the solve fails, is written back into x.
        //
        // The iterates scale exactly with b and the start when both are divided by a power of
        // two: the solve runs on b and the start divided by the power of two of their largest
        // magnitude, so that values near the limits of double get the accuracy and the
        // iteration count of values near 1, and results for values near 1 do not move by a
        // bit.
        //
        // The solver stops once |A^T r| <= tolerance |A^T b|. Rows much heavier than others
        // dominate |A^T b| and so end the solve with the light part of the problem unsolved,
        // far from the least-squares solution yet reported as a success. With an accepted
        // change, a stop is therefore judged by looking ahead: the solver goes on from it
        // until its gradient |A^T r| is a hundred times smaller, and the stop is the answer
        // when that moves no unknown by more than the accepted change times the unknowns'
        // range. This estimates the error of the result itself (iterations that cut the
        // gradient a hundredfold cut the error by about as much), whatever the spread of
        // weights, the units or the offset of the values. Otherwise the look-ahead becomes
        // the next stop to judge, while the iteration cap allows. The stop that passes is
        // returned as the solver left it, so that a result that was accurate does not move.
        //
        // Throws "<tag> Decomposition failed" when the solver cannot be set up, and "<tag>
        // Solving failed: ..." with what was asked and what was reached when the cap is
        // spent first. The report counts the iterations also when the solve fails.
        inline void solve_least_squares( const Eigen::SparseMatrix< double >& matrix,
            const Eigen::VectorXd& rhs,
            Eigen::VectorXd& x,
            const LeastSquaresSettings& settings,
            LeastSquaresReport& report )
        {
            report = LeastSquaresReport{};
            // The solver's tests compare squared norms of the normal equations: when they
            // overflow, its stop means nothing (a column whose squared norm overflows is
            // never moved, and a threshold that overflows stops at once).
            if( !std::isfinite( matrix.squaredNorm() * static_cast< double >( matrix.rows() ) ) )
            {
                throw LumivarException{ settings.tag,
                    " Solving failed: the system's coefficients are too large, the squares of "
                    "its normal equations overflow" };
            }
            Eigen::LeastSquaresConjugateGradient< Eigen::SparseMatrix< double >,
                Eigen::LeastSquareDiagonalPreconditioner< double > >
                solver;
            solver.compute( matrix );
            if( solver.info() != Eigen::Success )
            {
                throw LumivarException{ settings.tag, " Decomposition failed" };
            }

            const auto largest = std::max( rhs.size() > 0 ? rhs.lpNorm< Eigen::Infinity >() : 0.,
                x.size() > 0 ? x.lpNorm< Eigen::Infinity >() : 0. );
            const auto exponent =
                std::isfinite( largest ) && largest > 0 ? std::ilogb( largest ) : 0;
            // Element by element: 2^-exponent itself may not be a double.
            const auto scale = [exponent]( const Eigen::VectorXd& v, int sign ) {
                return Eigen::VectorXd{ v.unaryExpr( [exponent, sign]( double value ) {
                    return std::ldexp( value, sign * exponent );
                } ) };
            };
            const Eigen::VectorXd scaled_rhs = scale( rhs, -1 );
            Eigen::VectorXd candidate = scale( x, -1 );

            const auto solve_from = [&]( const Eigen::VectorXd& start, double tolerance ) {
                solver.setTolerance( tolerance );
                solver.setMaxIterations( settings.max_iterations - report.iterations );
                Eigen::VectorXd result = solver.solveWithGuess( scaled_rhs, start );
                report.iterations += solver.iterations();
                return result;
            };
            const auto fail = [&]( const Eigen::VectorXd& last, const auto&... reached ) {
                x = scale( last, 1 );
                throw LumivarException{ settings.tag, " Solving failed: ", reached...,
                    " within the ", settings.max_iterations, " iterations allowed" };
            };

            candidate = solve_from( candidate, settings.tolerance );
            if( solver.info() != Eigen::Success )
            {
                fail( candidate, "the solver's relative residual ", solver.error(),
                    " did not reach the tolerance ", settings.tolerance );
            }
            if( settings.accepted_change > 0 )
            {
                const auto rhs_gradient = ( matrix.transpose() * scaled_rhs ).norm();
                while( true )
                {
                    // The look-ahead asks for a gradient |A^T r| a hundred times smaller than
                    // the candidate's own, so that it has to iterate however small that is
                    // against |A^T b|.
                    const Eigen::VectorXd residual = scaled_rhs - matrix * candidate;
                    const auto gradient = ( matrix.transpose() * residual ).norm();
                    if( gradient == 0 )
                    {
                        break;
                    }
                    const auto look_ahead = solve_from( candidate, gradient / rhs_gradient / 100 );
                    report.change = relative_change( candidate, look_ahead );
                    // A look-ahead cut short by the cap moved less than it would have: it
                    // proves nothing.
                    if( solver.info() != Eigen::Success || !std::isfinite( report.change ) )
                    {
                        fail( look_ahead, "the solution still moved by ", report.change,
                            " of its range (at most ", settings.accepted_change, " is accepted)" );
                    }
                    if( report.change <= settings.accepted_change )
                    {
                        break;
                    }
                    candidate = look_ahead;
                }
            }
            x = scale( candidate, 1 );
        }
    } // namespace detail
} // namespace ostrel
