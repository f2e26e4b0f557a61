/*
 * Tests solve_least_squares on a smoothing system built by Chain, comparing its results with
 * Eigen's LeastSquaresConjugateGradient and with a dense QR solved in long double. Chain supplies
 * the matrix and right-hand side, and its direct solution is the reference for accuracy;
 * relative_error measures a result against that reference's range, and settings and solved wrap
 * the call. The cases check that the plain stop matches Eigen exactly, that power-of-two scaling
 * gives scaled iterates, and that judged results are accurate and stay within their estimate. They
 * also cover replacing unusable starts, the failure messages, refusal of non-finite or overflowing
 * systems, and a zero right-hand side.
 */
#include "shared/detail/least_squares_solve.h"

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/IterativeLinearSolvers>
#include <gtest/gtest.h>

namespace
{
    using ostrel::LumivarException;
    using ostrel::detail::LeastSquaresReport;
    using ostrel::detail::LeastSquaresSettings;
    using ostrel::detail::solve_least_squares;

    // A smoothing of data along a line of n unknowns: one row per second difference
    // x[i-1] - 2 x[i] + x[i+1], then one row weight (x[k] - value) per datum, datum k
    // sampling sin(k) at unknown (7 k) mod n. The first nb_heavy data get heavy_weight.
    struct Chain
    {
        // Rows 0 to n-3 hold the second differences, and rows from n-2 on hold the data, one row
        // each. For example, n = 3 and nb_data = 2 give one difference row and data rows at
        // unknowns 0 and 7 mod 3 = 1, so the system has three rows and three unknowns.
        Chain( int n, int nb_data, double weight, int nb_heavy, double heavy_weight )
            : matrix( n - 2 + nb_data, n ), rhs( Eigen::VectorXd::Zero( n - 2 + nb_data ) )
        {
            std::vector< Eigen::Triplet< double > > triplets;
            // The difference rows leave constants and straight lines free; the data rows, at
            // distinct unknowns, fix them.
            for( int i = 1; i + 1 < n; i++ )
            {
                triplets.emplace_back( i - 1, i - 1, 1. );
                triplets.emplace_back( i - 1, i, -2. );
                triplets.emplace_back( i - 1, i + 1, 1. );
            }
            for( int k = 0; k < nb_data; k++ )
            {
                // The heavy data are the first ones, so each heavy row sits right after the
                // difference rows.
                const auto w = k < nb_heavy ? heavy_weight : weight;
                triplets.emplace_back( n - 2 + k, ( 7 * k ) % n, w );
                // The right-hand side is weighted like the coefficient, so the row reads w (x[k']
                // - sin(k)) with k' the sampled unknown. For k = 0 the value is w sin(0) = 0.
                rhs[n - 2 + k] = w * std::sin( k );
            }
            matrix.setFromTriplets( triplets.begin(), triplets.end() );
        }

        // The direct solution for the right-hand side: a dense QR in long double, whose
        // range holds the squares of any double.
        Eigen::Matrix< long double, Eigen::Dynamic, 1 > direct( const Eigen::VectorXd& b ) const
        {
            // The sparse matrix goes through a dense double matrix before the cast, because the
            // cast needs a dense expression.
            const Eigen::Matrix< long double, Eigen::Dynamic, Eigen::Dynamic > long_matrix =
                Eigen::MatrixXd{ matrix }.cast< long double >();
            // Column-pivoted QR gives the least-squares solution of the overdetermined system.
            return long_matrix.colPivHouseholderQr().solve( b.cast< long double >() );
        }

        Eigen::VectorXd direct() const
        {
            return direct( rhs ).cast< double >();
        }

        Eigen::SparseMatrix< double > matrix;
        Eigen::VectorXd rhs;
    };

    double relative_error( const Eigen::VectorXd& x, const Eigen::VectorXd& reference )
    {
        // Dividing by the reference's range puts errors on the same scale as the solver's
        // estimate, which error_scale also measures against the solution's range.
        return ( x - reference ).lpNorm< Eigen::Infinity >()
            / ( reference.maxCoeff() - reference.minCoeff() );
    }

    LeastSquaresSettings settings( double accepted_error, Eigen::Index max_iterations = 100000 )
    {
        // The tolerance is always 1e-10 and the offset is left at 0, so error_scale uses the range
        // alone unless the solution is nearly constant.
        return { "[Test::solve]", 1e-10, max_iterations, accepted_error };
    }

    // Solves from the start and returns the result.
    Eigen::VectorXd solved( const Eigen::SparseMatrix< double >& matrix,
        const Eigen::VectorXd& rhs,
        Eigen::VectorXd start,
        const LeastSquaresSettings& with,
        LeastSquaresReport& report )
    {
        // The start is taken by value, so each call works on its own copy, which the solve
        // overwrites with the result.
        solve_least_squares( matrix, rhs, start, with, report );
        return start;
    }

    TEST( SolveLeastSquares, TheSolversStopIsEigensBitForBit )
    {
        // Values whose largest magnitude lies in [1, 2): the solve scales nothing.
        const Chain smooth{ 60, 25, 1., 0, 0 };
        const Chain heavy{ 80, 30, 1., 3, 1e4 };
        // This start has 80 values, matching the heavy chain's 80 unknowns that it is paired with.
        Eigen::VectorXd start = Eigen::VectorXd::LinSpaced( 80, -0.5, 0.5 );
        struct Case
        {
            const char* what;
            const Chain& chain;
            Eigen::VectorXd start;
        };
        const std::vector< Case > cases{ { "zero start", smooth, Eigen::VectorXd::Zero( 60 ) },
            { "heavy rows", heavy, Eigen::VectorXd::Zero( 80 ) }, { "a start", heavy, start } };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            const auto largest = test.chain.rhs.lpNorm< Eigen::Infinity >();
            // Setting the largest magnitude to 1.5 gives ilogb 0, so the solve scales by 2^0 and
            // runs on exactly the values Eigen receives.
            const Eigen::VectorXd rhs = test.chain.rhs / largest * 1.5;
            Eigen::LeastSquaresConjugateGradient< Eigen::SparseMatrix< double > > eigen;
            eigen.setTolerance( 1e-10 );
            eigen.setMaxIterations( 100000 );
            eigen.compute( test.chain.matrix );
            const Eigen::VectorXd expected = eigen.solveWithGuess( rhs, test.start );
            LeastSquaresReport report;
            EXPECT_EQ(
                solved( test.chain.matrix, rhs, test.start, settings( 0 ), report ), expected );
            // Eigen counts the updates before the last one.
            EXPECT_EQ( report.iterations, eigen.iterations() + 1 );
            // An accepted error of 0 takes the solver's stop as it is, so no estimate is made.
            EXPECT_EQ( report.estimate, 0. );
        }
    }

    TEST( SolveLeastSquares, ValuesScaledByAPowerOfTwoGiveTheSameIteratesScaled )
    {
        const Chain chain{ 60, 25, 1., 0, 0 };
        LeastSquaresReport report;
        const auto x = solved(
            chain.matrix, chain.rhs, Eigen::VectorXd::Zero( 60 ), settings( 1e-6 ), report );
        // Take largest magnitude L with exponent e. Multiplied by 2^p, its exponent becomes e + p,
        // and the solve divides by 2^(e+p). That leaves rhs times 2^-e, which is what the plain
        // run solves. Hence the iterates and the iteration count are the same; for p = 5, for
        // example, the exponent grows by 5.
        for( const auto exponent : { -1000, -600, -3, 5, 900 } )
        {
            SCOPED_TRACE( exponent );
            const auto factor = std::ldexp( 1., exponent );
            LeastSquaresReport scaled_report;
            EXPECT_EQ( solved( chain.matrix, chain.rhs * factor, Eigen::VectorXd::Zero( 60 ),
                           settings( 1e-6 ), scaled_report ),
                x * factor );
            EXPECT_EQ( scaled_report.iterations, report.iterations );
        }
    }

    TEST( SolveLeastSquares, ValuesNearTheLimitsOfDoubleAreSolvedAsValuesNearOne )
    {
        // Squared norms of such values overflow or underflow unless the solve scales them.
        const Chain chain{ 60, 25, 1., 0, 0 };
        // These factors are not powers of two, so the scaled values round differently and are
        // compared within a tolerance rather than bit for bit.
        for( const auto factor : { 1e300, 1e-300, 1e-305 } )
        {
            SCOPED_TRACE( factor );
            const Eigen::VectorXd rhs = chain.rhs * factor;
            const Eigen::Matrix< long double, Eigen::Dynamic, 1 > reference =
                chain.direct( rhs ) / factor;
            LeastSquaresReport report;
            const auto x =
                solved( chain.matrix, rhs, Eigen::VectorXd::Zero( 60 ), settings( 1e-6 ), report );
            EXPECT_LT( relative_error( x / factor, reference.cast< double >() ), 1e-9 );
        }
    }

    // Against the direct solution, over systems whose solver stop is exact already, far
    // off, or anywhere between: every success is within a millionth of the range, within
    // its estimate, and the estimate within a quarter of that.
    TEST( SolveLeastSquares, SuccessesAreTheLeastSquaresSolution )
    {
        struct Case
        {
            const char* what;
            Chain chain;
            // Whether the solver's own stop is more than a millionth of the range off.
            bool stop_is_off;
        };
        const std::vector< Case > cases{
            { "three unknowns, exact at the first stop", { 3, 2, 1., 0, 0 }, false },
            { "eight unknowns", { 8, 5, 1., 0, 0 }, false },
            { "smooth data", { 60, 25, 1., 0, 0 }, false },
            { "light data, ill-conditioned", { 60, 25, 1e-3, 0, 0 }, false },
            { "three heavy rows among light ones", { 200, 40, 1., 3, 1e4 }, true },
            { "one row a million times heavier", { 200, 40, 1., 1, 1e6 }, false },
            { "two rows a million times heavier", { 200, 40, 1., 2, 1e6 }, true },
            { "five rows 1e5 times heavier", { 150, 40, 1., 5, 1e5 }, true },
            { "heavy rows among very light ones", { 120, 30, 1e-3, 3, 1e3 }, true },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            const auto reference = test.chain.direct();
            const auto n = test.chain.matrix.cols();
            LeastSquaresReport plain;
            const auto stopped = solved( test.chain.matrix, test.chain.rhs,
                Eigen::VectorXd::Zero( n ), settings( 0 ), plain );
            // The plain run is checked first, so each case shows whether judging the stop had work
            // to do.
            EXPECT_EQ( relative_error( stopped, reference ) > 1e-6, test.stop_is_off );

            LeastSquaresReport report;
            const auto judged = solved( test.chain.matrix, test.chain.rhs,
                Eigen::VectorXd::Zero( n ), settings( 1e-6 ), report );
            const auto error = relative_error( judged, reference );
            EXPECT_LT( error, 1e-6 );
            // The estimate bounds the error it reports on; 1e-15 only absorbs rounding in the
            // comparison.
            EXPECT_LE( error, report.estimate + 1e-15 );
            // 2.5e-7 is the quarter of the accepted 1e-6 that a returned candidate must pass.
            EXPECT_LE( report.estimate, 2.5e-7 );
            // The judged run goes on from the solver's stop, so it never counts fewer updates than
            // the plain run.
            EXPECT_GE( report.iterations, plain.iterations );
        }
    }

    TEST( SolveLeastSquares, AnAccurateStopIsReturnedAsTheSolverLeftIt )
    {
        const Chain chain{ 60, 25, 1., 0, 0 };
        LeastSquaresReport plain;
        const auto stopped =
            solved( chain.matrix, chain.rhs, Eigen::VectorXd::Zero( 60 ), settings( 0 ), plain );
        LeastSquaresReport report;
        const auto judged = solved(
            chain.matrix, chain.rhs, Eigen::VectorXd::Zero( 60 ), settings( 1e-6 ), report );
        // The zero start moved by more than the threshold and drops out, so the stop is the first
        // candidate to pass and is returned unchanged.
        EXPECT_EQ( judged, stopped );
        EXPECT_GT( report.estimate, 0. );
        EXPECT_LE( report.estimate, 2.5e-7 );
    }

    TEST( SolveLeastSquares, AStartThatIsTheAnswerIsKeptAfterAHandfulOfIterations )
    {
        for( const auto heavy : { 1., 1e4 } )
        {
            SCOPED_TRACE( heavy );
            // A heavy weight of 1 makes every datum row equal, for comparison with rows 1e4 times
            // heavier.
            const Chain chain{ 200, 40, 1., 3, heavy };
            LeastSquaresReport first;
            const auto answer = solved(
                chain.matrix, chain.rhs, Eigen::VectorXd::Zero( 200 ), settings( 1e-6 ), first );
            LeastSquaresReport again;
            // The start's residual is small, so it is kept. The solver's stop comes within a few
            // updates, and the start, judged first, passes and is returned bit for bit.
            EXPECT_EQ( solved( chain.matrix, chain.rhs, answer, settings( 1e-6 ), again ), answer );
            EXPECT_LE( again.iterations, 10 );
            EXPECT_LT( again.iterations, first.iterations );
        }
    }

    TEST( SolveLeastSquares, StartsThatCannotBeUsedAreReplacedByZero )
    {
        const Chain chain{ 60, 25, 1., 0, 0 };
        // The same report is reused across the cases below; each solve resets it first.
        LeastSquaresReport report;
        const auto from_zero = solved(
            chain.matrix, chain.rhs, Eigen::VectorXd::Zero( 60 ), settings( 1e-6 ), report );
        EXPECT_FALSE( report.start_replaced );
        const auto reference = chain.direct();
        Eigen::VectorXd not_finite = Eigen::VectorXd::Zero( 60 );
        not_finite[7] = std::numeric_limits< double >::quiet_NaN();
        struct Case
        {
            const char* what;
            Eigen::VectorXd start;
            bool replaced;
        };
        const std::vector< Case > cases{
            // A stale start from far larger data: its residual would drown the data.
            { "values of 1e300", Eigen::VectorXd::Constant( 60, 1e300 ), true },
            { "a value of 1e100", Eigen::VectorXd::Unit( 60, 3 ) * 1e100, true },
            { "a value that is not a number", not_finite, true },
            { "values ten times the data's", Eigen::VectorXd::Constant( 60, 10. ), false },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            const auto x = solved( chain.matrix, chain.rhs, test.start, settings( 1e-6 ), report );
            EXPECT_EQ( report.start_replaced, test.replaced );
            if( test.replaced )
            {
                // A replaced start is zero, so the run repeats the zero-start solve exactly.
                EXPECT_EQ( x, from_zero );
            }
            EXPECT_LT( relative_error( x, reference ), 1e-6 );
        }
    }

    TEST( SolveLeastSquares, FailuresSayWhatWasAskedAndReachedAndKeepTheLastIterate )
    {
        const std::string head{ "\\[Test::solve\\] Solving failed: " };
        // Matches the stream form of a double, such as 0.0123 or 2.5e-07.
        const std::string number{ "[-+.e0-9]+" };
        // The solver's own stop is out of reach.
        const Chain light{ 200, 40, 1., 0, 0 };
        Eigen::VectorXd x = Eigen::VectorXd::Zero( 200 );
        LeastSquaresReport report;
        try
        {
            // Five updates cannot reach the 1e-10 tolerance, so the solve fails in the solver's
            // own loop, before any judging.
            solve_least_squares( light.matrix, light.rhs, x, settings( 1e-6, 5 ), report );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_TRUE( std::regex_match( error.what(),
                std::regex{ head + "the solver's relative residual " + number
                    + " did not reach the tolerance 1e-10 within the 5 iterations "
                      "allowed" } ) )
                << error.what();
        }
        EXPECT_EQ( report.iterations, 5 );
        EXPECT_TRUE( x.allFinite() );
        // On failure x holds the scaled-back last iterate, not the zero start.
        EXPECT_GT( x.norm(), 0. );

        // The stop is reached, the check of it is not: the cap counts every iteration, the
        // check's included.
        const Chain chain{ 200, 40, 1., 3, 1e6 };
        LeastSquaresReport plain;
        const auto stopped =
            solved( chain.matrix, chain.rhs, Eigen::VectorXd::Zero( 200 ), settings( 0 ), plain );
        // One update beyond the plain stop is allowed. That is not enough to bring the estimate
        // under the threshold with three rows a million times heavier, so the judging spends the
        // cap.
        const auto cap = plain.iterations + 1;
        x.setZero();
        try
        {
            solve_least_squares( chain.matrix, chain.rhs, x, settings( 1e-6, cap ), report );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_TRUE( std::regex_match( error.what(),
                std::regex{ head + "the " + std::to_string( cap )
                    + " iterations allowed ran out while the result was checked: its "
                      "error is still estimated at "
                    + number
                    + " of its range \\(at most 2.5e-07 is accepted, a quarter of "
                      "the 1e-06 asked\\)" } ) )
                << error.what();
        }
        EXPECT_EQ( report.iterations, cap );
        EXPECT_GT( report.estimate, 2.5e-7 );
        EXPECT_TRUE( x.allFinite() );
        // The failure writes the current iterate, which has moved one update past the stop.
        EXPECT_NE( x, stopped );
    }

    TEST( SolveLeastSquares, SystemsThatAreNotNumbersOrWhoseSquaresOverflowAreRefused )
    {
        struct Case
        {
            const char* what;
            Chain chain;
            std::string message;
        };
        // A weight of 1e160 squares to 1e320, beyond the largest double (about 1.8e308), so the
        // squared-norm check overflows. Row 18 is the first datum's row, whose right-hand side w
        // sin(0) is set to 1 here.
        Chain overflowing{ 20, 5, 1., 1, 1e160 };
        overflowing.rhs[18] = 1.;
        // An infinite weight times sin(0) gives a NaN right-hand side, so row 18 is set to 1 to
        // keep the right-hand side finite and test only the coefficient.
        Chain not_finite{ 20, 5, 1., 1, std::numeric_limits< double >::infinity() };
        not_finite.rhs[18] = 1.;
        Chain nan_rhs{ 20, 5, 1., 0, 0 };
        // Row 19 is the second datum's row.
        nan_rhs.rhs[19] = std::numeric_limits< double >::quiet_NaN();
        const std::vector< Case > cases{
            { "squares that overflow", overflowing,
                "[Test::solve] Solving failed: the system's coefficients are too large, the "
                "squares of its normal equations overflow" },
            { "a coefficient that is infinite", not_finite,
                "[Test::solve] Solving failed: the system has coefficients that are not "
                "finite" },
            { "a right-hand side that is not a number", nan_rhs,
                "[Test::solve] Solving failed: the system's right-hand side has values that "
                "are not finite" },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            Eigen::VectorXd x = Eigen::VectorXd::Zero( 20 );
            LeastSquaresReport report;
            try
            {
                solve_least_squares(
                    test.chain.matrix, test.chain.rhs, x, settings( 1e-6 ), report );
                ADD_FAILURE() << "no exception";
            }
            catch( const LumivarException& error )
            {
                EXPECT_EQ( error.what(), test.message );
            }
            // The checks throw before anything writes x, so the start stays as it was and no
            // update is counted.
            EXPECT_EQ( x, Eigen::VectorXd::Zero( 20 ) );
            EXPECT_EQ( report.iterations, 0 );
        }
    }

    TEST( SolveLeastSquares, AZeroRightHandSideGivesZeroWithoutIterating )
    {
        const Chain chain{ 40, 10, 1., 0, 0 };
        Eigen::VectorXd x = Eigen::VectorXd::Constant( 40, 3. );
        LeastSquaresReport report;
        // With b = 0, A^T b = 0 and the solve returns zero at once, whatever the start; the start
        // of 3s is overwritten.
        solve_least_squares( chain.matrix, Eigen::VectorXd::Zero( chain.matrix.rows() ), x,
            settings( 1e-6 ), report );
        EXPECT_EQ( x, Eigen::VectorXd::Zero( 40 ) );
        EXPECT_EQ( report.iterations, 0 );
    }
} // namespace
