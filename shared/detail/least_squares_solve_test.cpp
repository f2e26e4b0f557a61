#include "shared/detail/least_squares_solve.h"

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <Eigen/Dense>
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
        Chain( int n, int nb_data, double weight, int nb_heavy, double heavy_weight )
            : matrix( n - 2 + nb_data, n ), rhs( Eigen::VectorXd::Zero( n - 2 + nb_data ) )
        {
            std::vector< Eigen::Triplet< double > > triplets;
            for( int i = 1; i + 1 < n; i++ )
            {
                triplets.emplace_back( i - 1, i - 1, 1. );
                triplets.emplace_back( i - 1, i, -2. );
                triplets.emplace_back( i - 1, i + 1, 1. );
            }
            for( int k = 0; k < nb_data; k++ )
            {
                const auto w = k < nb_heavy ? heavy_weight : weight;
                triplets.emplace_back( n - 2 + k, ( 7 * k ) % n, w );
                rhs[n - 2 + k] = w * std::sin( k );
            }
            matrix.setFromTriplets( triplets.begin(), triplets.end() );
        }

        // The direct solution for the right-hand side: a dense QR in long double, whose
        // range holds the squares of any double.
        Eigen::Matrix< long double, Eigen::Dynamic, 1 > direct( const Eigen::VectorXd& b ) const
        {
            const Eigen::Matrix< long double, Eigen::Dynamic, Eigen::Dynamic > long_matrix =
                Eigen::MatrixXd{ matrix }.cast< long double >();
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
        return ( x - reference ).lpNorm< Eigen::Infinity >()
            / ( reference.maxCoeff() - reference.minCoeff() );
    }

    LeastSquaresSettings settings( double accepted_change, Eigen::Index max_iterations = 100000 )
    {
        return { "[Test::solve]", 1e-10, max_iterations, accepted_change };
    }

    TEST( SolveLeastSquares, ValuesScaledByAPowerOfTwoGiveTheSameIteratesScaled )
    {
        const Chain chain{ 60, 25, 1., 0, 0 };
        Eigen::VectorXd x = Eigen::VectorXd::Zero( 60 );
        LeastSquaresReport report;
        solve_least_squares( chain.matrix, chain.rhs, x, settings( 1e-6 ), report );
        for( const auto exponent : { -1000, -600, -3, 5, 900 } )
        {
            SCOPED_TRACE( exponent );
            const auto factor = std::ldexp( 1., exponent );
            Eigen::VectorXd scaled = Eigen::VectorXd::Zero( 60 );
            LeastSquaresReport scaled_report;
            solve_least_squares(
                chain.matrix, chain.rhs * factor, scaled, settings( 1e-6 ), scaled_report );
            EXPECT_EQ( scaled_report.iterations, report.iterations );
            EXPECT_EQ( scaled, x * factor );
        }
    }

    TEST( SolveLeastSquares, ValuesNearTheLimitsOfDoubleAreSolvedAsValuesNearOne )
    {
        // Squared norms of such values overflow or underflow unless the solve scales them.
        const Chain chain{ 60, 25, 1., 0, 0 };
        for( const auto factor : { 1e300, 1e-300, 1e-305 } )
        {
            SCOPED_TRACE( factor );
            const Eigen::VectorXd rhs = chain.rhs * factor;
            const Eigen::Matrix< long double, Eigen::Dynamic, 1 > reference =
                chain.direct( rhs ) / factor;
            Eigen::VectorXd x = Eigen::VectorXd::Zero( 60 );
            LeastSquaresReport report;
            solve_least_squares( chain.matrix, rhs, x, settings( 1e-6 ), report );
            EXPECT_LT( relative_error( x / factor, reference.cast< double >() ), 1e-9 );
        }
    }

    TEST( SolveLeastSquares, HeavyRowsDoNotEndTheSolveBeforeTheLightOnesAreSolved )
    {
        // The solver's own stop, relative to |A^T b|, comes early when a few rows outweigh
        // the others; the look-ahead goes on until the result is the solution.
        for( const auto heavy : { 1e4, 1e6 } )
        {
            SCOPED_TRACE( heavy );
            const Chain chain{ 200, 40, 1., 3, heavy };
            const auto reference = chain.direct();
            Eigen::VectorXd stopped = Eigen::VectorXd::Zero( 200 );
            LeastSquaresReport report;
            solve_least_squares( chain.matrix, chain.rhs, stopped, settings( 0 ), report );
            EXPECT_GT( relative_error( stopped, reference ), 1e-4 );

            Eigen::VectorXd judged = Eigen::VectorXd::Zero( 200 );
            solve_least_squares( chain.matrix, chain.rhs, judged, settings( 1e-6 ), report );
            EXPECT_LT( relative_error( judged, reference ), 1e-6 );
            EXPECT_LE( report.change, 1e-6 );
        }
    }

    TEST( SolveLeastSquares, AnAccurateStopIsReturnedAsTheSolverLeftIt )
    {
        const Chain chain{ 60, 25, 1., 0, 0 };
        Eigen::VectorXd stopped = Eigen::VectorXd::Zero( 60 );
        LeastSquaresReport plain;
        solve_least_squares( chain.matrix, chain.rhs, stopped, settings( 0 ), plain );
        Eigen::VectorXd judged = Eigen::VectorXd::Zero( 60 );
        LeastSquaresReport report;
        solve_least_squares( chain.matrix, chain.rhs, judged, settings( 1e-6 ), report );
        EXPECT_EQ( judged, stopped );
        // The look-ahead iterated, and moved the result by less than it accepts.
        EXPECT_GT( report.iterations, plain.iterations );
        EXPECT_LE( report.change, 1e-6 );
    }

    TEST( SolveLeastSquares, FailuresSayWhatWasAskedAndReachedAndKeepTheLastIterate )
    {
        const std::string head{ "\\[Test::solve\\] Solving failed: " };
        // The solver's own stop is out of reach.
        const Chain light{ 200, 40, 1., 0, 0 };
        Eigen::VectorXd x = Eigen::VectorXd::Zero( 200 );
        LeastSquaresReport report;
        try
        {
            solve_least_squares( light.matrix, light.rhs, x, settings( 1e-6, 5 ), report );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_TRUE( std::regex_match( error.what(),
                std::regex{ head
                    + "the solver's relative residual [-+.e0-9]+ did not reach the "
                      "tolerance 1e-10 within the 5 iterations allowed" } ) )
                << error.what();
        }
        EXPECT_EQ( report.iterations, 5 );
        EXPECT_TRUE( x.allFinite() );
        EXPECT_GT( x.norm(), 0. );

        // The stop is reached, the look-ahead that would judge it is not.
        const Chain chain{ 200, 40, 1., 3, 1e6 };
        Eigen::VectorXd stopped = Eigen::VectorXd::Zero( 200 );
        solve_least_squares( chain.matrix, chain.rhs, stopped, settings( 0 ), report );
        const auto cap = report.iterations + 1;
        x.setZero();
        try
        {
            solve_least_squares( chain.matrix, chain.rhs, x, settings( 1e-6, cap ), report );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_TRUE( std::regex_match( error.what(),
                std::regex{ head
                    + "the solution still moved by [-+.e0-9]+ of its range \\(at most "
                      "1e-06 is accepted\\) within the "
                    + std::to_string( cap ) + " iterations allowed" } ) )
                << error.what();
        }
        EXPECT_EQ( report.iterations, cap );
        EXPECT_TRUE( x.allFinite() );
        EXPECT_NE( x, stopped );
    }

    TEST( SolveLeastSquares, CoefficientsWhoseSquaresOverflowAreRefused )
    {
        Chain chain{ 20, 5, 1., 1, 1e160 };
        chain.rhs[18] = 1.;
        Eigen::VectorXd x = Eigen::VectorXd::Zero( 20 );
        LeastSquaresReport report;
        try
        {
            solve_least_squares( chain.matrix, chain.rhs, x, settings( 1e-6 ), report );
            ADD_FAILURE() << "no exception";
        }
        catch( const LumivarException& error )
        {
            EXPECT_STREQ( error.what(),
                "[Test::solve] Solving failed: the system's coefficients are too large, the "
                "squares of its normal equations overflow" );
        }
        EXPECT_EQ( x, Eigen::VectorXd::Zero( 20 ) );
    }

    TEST( SolveLeastSquares, AZeroRightHandSideGivesZeroWithoutIterating )
    {
        const Chain chain{ 40, 10, 1., 0, 0 };
        Eigen::VectorXd x = Eigen::VectorXd::Zero( 40 );
        LeastSquaresReport report;
        solve_least_squares( chain.matrix, Eigen::VectorXd::Zero( chain.matrix.rows() ), x,
            settings( 1e-6 ), report );
        EXPECT_EQ( x, Eigen::VectorXd::Zero( 40 ) );
        EXPECT_EQ( report.iterations, 0 );
    }
} // namespace
