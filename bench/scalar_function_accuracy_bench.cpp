// How close a reported success of the scalar-function computers is to the least-squares
// solution, with weights of very different sizes and values far from 1: whether the
// computer reported success (succeeded), its iterations (those that judge the stop included) and time, and
// for a success the largest difference over the grid between the computed function and the
// solution of the same system in long double (see reference_solution), relative to the
// latter's range (error). 300 scattered samples of sin 2x + sin 3y (+ sin 4z) on a 64 x 64
// grid of the unit square and a 24^3 grid of the unit cube.
//
// Run: OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive build/bin/scalar_function_accuracy_bench
// (the references take minutes each; --benchmark_filter selects cases).

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseQR>
#include <absl/strings/str_cat.h>
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/regular_grid.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_systems.h"
#include "scalar_function/fenric_scalar_function.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;
    using Type = ostrel::RegularGridScalarFunctionComputerType;

    struct Case
    {
        index_t dimension;
        Type type;
        const char* type_name;
        // Weight of every sample but the first nb_heavy, which get heavy_weight.
        double weight;
        index_t nb_heavy;
        double heavy_weight;
        // Factor of every sampled value.
        double value_scale;
    };

    // The least-squares solution of the system in long double: a sparse QR for the square's
    // grid; for the cube's, whose QR fills in beyond reach, the least-squares conjugate
    // gradient in long double from zero, run until going on moves no value by more than
    // 1e-12 of the range (empty when that is not reached).
    Eigen::VectorXd reference_solution( const Eigen::SparseMatrix< double >& matrix,
        const Eigen::VectorXd& rhs,
        index_t dimension )
    {
        using LongMatrix = Eigen::SparseMatrix< long double >;
        using LongVector = Eigen::Matrix< long double, Eigen::Dynamic, 1 >;
        LongMatrix long_matrix = matrix.cast< long double >();
        long_matrix.makeCompressed();
        const LongVector long_rhs = rhs.cast< long double >();
        if( dimension == 2 )
        {
            const Eigen::SparseQR< LongMatrix, Eigen::COLAMDOrdering< int > > qr{ long_matrix };
            const LongVector solution = qr.solve( long_rhs );
            return solution.cast< double >();
        }
        Eigen::LeastSquaresConjugateGradient< LongMatrix > solver{ long_matrix };
        const long double rhs_gradient = ( long_matrix.transpose() * long_rhs ).norm();
        LongVector solution = LongVector::Zero( matrix.cols() );
        for( int round = 0; round < 1000; round++ )
        {
            const LongVector residual = long_rhs - long_matrix * solution;
            const long double gradient = ( long_matrix.transpose() * residual ).norm();
            solver.setTolerance( gradient / rhs_gradient / 100 );
            solver.setMaxIterations( 100 * matrix.cols() );
            const LongVector next = solver.solveWithGuess( long_rhs, solution );
            const long double change = ( next - solution ).template lpNorm< Eigen::Infinity >()
                / ( next.maxCoeff() - next.minCoeff() );
            if( !std::isfinite( change ) )
            {
                break;
            }
            solution = next;
            if( change < 1e-12L )
            {
                return solution.cast< double >();
            }
        }
        return {};
    }

    template < index_t dimension >
    void fit( benchmark::State& state, const Case& test )
    {
        ostrel::FenricScalarFunction::initialize();
        ostrel::Logger::set_level( ostrel::Logger::Level::warn );
        const index_t resolution = dimension == 2 ? 64 : 24;
        std::array< index_t, dimension > nb_vertices;
        std::array< double, dimension > lengths;
        nb_vertices.fill( resolution );
        lengths.fill( 1. / ( resolution - 1 ) );
        const auto grid = ostrel::RegularGrid< dimension >::create(
            ostrel::Point< dimension >{}, nb_vertices, lengths );
        std::mt19937_64 engine{ 3 };
        std::uniform_real_distribution< double > unit{ 0., 1. };
        ostrel::DataConstraintManager< dimension > constraints;
        for( index_t k = 0; k < 300; k++ )
        {
            ostrel::Point< dimension > point;
            double value{ 0 };
            for( local_index_t d = 0; d < dimension; d++ )
            {
                point.set_value( d, unit( engine ) );
                value += std::sin( ( d + 2. ) * point.value( d ) );
            }
            constraints.add_value_constraint( point, value * test.value_scale,
                k < test.nb_heavy ? test.heavy_weight : test.weight );
        }
        const auto computer =
            ostrel::detail::create_fdm_system< dimension >( test.type, *grid, constraints );
        // One run: the computer starts from zero, as a new computer does.
        bool succeeded{ false };
        double seconds{ 0 };
        for( auto _ : state )
        {
            const auto start = std::chrono::steady_clock::now();
            try
            {
                computer->compute_scalar_function( "fit" );
                succeeded = true;
            }
            catch( const ostrel::LumivarException& error )
            {
                state.SetLabel( error.what() );
            }
            seconds =
                std::chrono::duration< double >( std::chrono::steady_clock::now() - start )
                    .count();
        }
        state.counters["succeeded"] = succeeded;
        state.counters["iterations"] = computer->nb_iterations();
        state.counters["seconds"] = seconds;
        // How far a success is from the least-squares solution (-1 for a failure, -2 when
        // the reference could not be computed).
        double error{ -1 };
        if( succeeded )
        {
            const auto reference =
                reference_solution( computer->matrix(), computer->rhs(), dimension );
            error = reference.size() == 0
                ? -2
                : ( computer->solution() - reference ).cwiseAbs().maxCoeff()
                    / ( reference.maxCoeff() - reference.minCoeff() );
        }
        state.counters["error"] = error;
    }

    std::vector< Case > cases()
    {
        std::vector< Case > result;
        for( const index_t dimension : { 2u, 3u } )
        {
            for( const auto& kind : { std::make_pair( Type::laplacian, "Laplacian" ),
                     std::make_pair( Type::hessian, "Hessian" ) } )
            {
                for( const auto weight : { 100., 1e3, 1e4, 3e5, 1e6, 1e8 } )
                {
                    result.push_back( { dimension, kind.first, kind.second, weight, 0, 0, 1 } );
                }
                for( const auto heavy : { 1e4, 1e5, 1e6 } )
                {
                    result.push_back( { dimension, kind.first, kind.second, 1, 1, heavy, 1 } );
                }
                for( const auto heavy : { 1e4, 1e6 } )
                {
                    result.push_back( { dimension, kind.first, kind.second, 1, 5, heavy, 1 } );
                }
                for( const auto scale : { 1e150, 1e153, 1e-160 } )
                {
                    result.push_back( { dimension, kind.first, kind.second, 100, 0, 0, scale } );
                }
            }
        }
        return result;
    }
} // namespace

int main( int argc, char** argv )
{
    return ostrel::bench::run_each_once(
        argc, argv, cases(),
        []( const Case& test ) {
            return absl::StrCat( "fit/", test.dimension, "D/", test.type_name,
                "/weight:", test.weight, "/heavy:", test.nb_heavy, "x", test.heavy_weight,
                "/values:", test.value_scale );
        },
        []( benchmark::State& state, const Case& test ) {
            if( test.dimension == 2 )
            {
                fit< 2 >( state, test );
            }
            else
            {
                fit< 3 >( state, test );
            }
        } );
}
