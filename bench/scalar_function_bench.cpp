// Solve time, solver iterations and peak memory of the scalar-function computers.
//
// Peak memory is the process high-water mark (VmHWM): run one case per process to read it
// for that case alone, e.g. --benchmark_filter='Laplacian/3D/50/constraint_values$'.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include <absl/strings/str_cat.h>
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "lumivar/basic/logger.h"
#include "lumivar/mesh/regular_grid.h"
#include "lumivar/mesh/regular_grid_scalar_function.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_systems.h"
#include "scalar_function/fenric_scalar_function.h"

namespace
{
    using ostrel::index_t;
    using Type = ostrel::RegularGridScalarFunctionComputerType;

    // The start of a solve: zero applies no preconditioning, while the other two select constraint
    // value or scalar function preconditioning in solve.
    enum struct Start
    {
        zero,
        constraint_values,
        scalar_function
    };

    // The same function gives the sampled constraint values and the start attribute, so the
    // scalar_function start matches the samples' source exactly at the vertices.
    template < index_t dimension >
    double smooth( const ostrel::Point< dimension >& p )
    {
        double value{ 0. };
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            value += std::sin( ( d + 2. ) * p.value( d ) );
        }
        return value;
    }

    // A unit box cut into side - 1 cells per axis, with one constraint per 20 vertices.
    template < index_t dimension >
    struct Problem
    {
        // side is the vertex count per axis. In 2D, side 100 gives 10000 vertices and 10000 / 20 =
        // 500 constraints, using integer division.
        explicit Problem( index_t side )
        {
            std::array< index_t, dimension > nb_vertices;
            std::array< double, dimension > lengths;
            nb_vertices.fill( side );
            lengths.fill( 1. / ( side - 1 ) );
            grid = ostrel::RegularGrid< dimension >::create(
                ostrel::Point< dimension >{}, nb_vertices, lengths );
            // The fixed seed gives each case the same constraint points.
            std::mt19937_64 engine{ 3 };
            std::uniform_real_distribution< double > unit{ 0., 1. };
            for( index_t k = 0; k < grid->nb_vertices() / 20; k++ )
            {
                ostrel::Point< dimension > point;
                for( ostrel::local_index_t d = 0; d < dimension; d++ )
                {
                    point.set_value( d, unit( engine ) );
                }
                constraints.add_value_constraint( point, smooth( point ), 1. );
            }
            // The attribute is created with 0 and then overwritten at each vertex. Its name
            // "start" is the one solve passes to use_scalar_function_preconditioning.
            auto start =
                ostrel::RegularGridScalarFunction< dimension >::create( *grid, "start", 0. );
            for( index_t v = 0; v < grid->nb_vertices(); v++ )
            {
                start.set_value( v, smooth( grid->point( v ) ) );
            }
        }

        std::unique_ptr< ostrel::RegularGrid< dimension > > grid;
        ostrel::DataConstraintManager< dimension > constraints;
    };

    template < index_t dimension >
    void solve( benchmark::State& state, Type type, index_t side, Start start )
    {
        ostrel::FenricScalarFunction::initialize();
        ostrel::Logger::set_level( ostrel::Logger::Level::warn );
        // The peak of this case alone: grid, constraints and solve.
        ostrel::bench::reset_peak_memory();
        // The peak reset comes before the Problem is built, so the reading at the end covers the
        // grid, the constraints and the solve.
        Problem< dimension > problem{ side };
        index_t iterations{ 0 };
        index_t run{ 0 };
        std::int64_t nb_entries{ 0 };
        for( auto _ : state )
        {
            // What the computer of the kind forwards to, so that the iterations can be read.
            auto computer = ostrel::detail::create_fdm_system< dimension >(
                type, *problem.grid, problem.constraints );
            if( start == Start::constraint_values )
            {
                computer->use_constraint_value_preconditioning();
            }
            else if( start == Start::scalar_function )
            {
                computer->use_scalar_function_preconditioning( "start" );
            }
            // run numbers the result attributes, so each run writes under a new name.
            const auto name = absl::StrCat( "result ", run++ );
            // Reading value( 0 ) through DoNotOptimize keeps the computed result in use.
            benchmark::DoNotOptimize( computer->compute_scalar_function( name ).value( 0 ) );
            iterations = computer->nb_iterations();
            nb_entries = computer->matrix().nonZeros();
            state.PauseTiming();
            // The result attribute is deleted outside the timed part, so repeated runs do not pile
            // up attributes on the grid.
            problem.grid->vertex_attribute_manager().delete_attribute( name );
            state.ResumeTiming();
        }
        state.counters["vertices"] = problem.grid->nb_vertices();
        state.counters["iterations"] = iterations;
        state.counters["nonzeros"] = static_cast< double >( nb_entries );
        state.counters["peak_MiB"] = ostrel::bench::status_mib( "VmHWM" );
    }

    // The loops register 2 kinds x 3 starts x 4 sizes = 24 benchmarks, named like
    // Laplacian/3D/50/constraint_values, each run once.
    void register_cases()
    {
        const std::array< std::pair< Type, const char* >, 2 > kinds{ {
            { Type::laplacian, "Laplacian" },
            { Type::hessian, "Hessian" },
        } };
        const std::array< std::pair< Start, const char* >, 3 > starts{ {
            { Start::zero, "zero" },
            { Start::constraint_values, "constraint_values" },
            { Start::scalar_function, "scalar_function" },
        } };
        for( const auto& kind : kinds )
        {
            for( const auto& start : starts )
            {
                for( const index_t side : { 100u, 300u } )
                {
                    benchmark::RegisterBenchmark(
                        absl::StrCat( kind.second, "/2D/", side, "/", start.second ).c_str(),
                        [=]( benchmark::State& state ) {
                            solve< 2 >( state, kind.first, side, start.first );
                        } )
                        ->Unit( benchmark::kMillisecond )
                        ->Iterations( 1 );
                }
                for( const index_t side : { 20u, 50u } )
                {
                    benchmark::RegisterBenchmark(
                        absl::StrCat( kind.second, "/3D/", side, "/", start.second ).c_str(),
                        [=]( benchmark::State& state ) {
                            solve< 3 >( state, kind.first, side, start.first );
                        } )
                        ->Unit( benchmark::kMillisecond )
                        ->Iterations( 1 );
                }
            }
        }
    }
} // namespace

int main( int argc, char** argv )
{
    // Cases are registered before Initialize parses the flags, so --benchmark_filter can select
    // among them.
    register_cases();
    benchmark::Initialize( &argc, argv );
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
