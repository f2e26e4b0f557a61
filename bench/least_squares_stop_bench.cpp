// What judging the solver's stop costs: for the grid fits of the README's tables and of the
// demo, and for the LSCM of the demo's surfaces and of long strips, the iterations of the
// solver's own stop (plain), those of the judged stop that the libraries return (judged),
// their ratio, the estimated error of the result relative to its range (estimate), and the
// iterations of a second solve from the judged result (again; grid fits, whose computers
// start from their last result). A judged solve that fails counts -1 in estimate.
//
// Run: OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive build/bin/least_squares_stop_bench

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <absl/strings/str_cat.h>
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "examples/demo_inputs.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/regular_grid.h"
#include "lumivar/testing/surface_fixtures.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/detail/regular_grid_fdm_systems.h"
#include "scalar_function/fenric_scalar_function.h"
#include "shared/detail/least_squares_solve.h"
#include "surface/detail/lscm.h"
#include "surface/fenric_surface.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::detail::LeastSquaresReport;
    using ostrel::detail::LeastSquaresSettings;
    using ostrel::detail::solve_least_squares;
    using Type = ostrel::RegularGridScalarFunctionComputerType;

    // Solves from the start and returns the report; a failure is counted, not thrown.
    LeastSquaresReport solve( const Eigen::SparseMatrix< double >& matrix,
        const Eigen::VectorXd& rhs,
        Eigen::VectorXd& x,
        const LeastSquaresSettings& settings,
        bool& succeeded )
    {
        // On a throw the report keeps whatever solve_least_squares had written into it before
        // throwing, and the caller still reads it.
        LeastSquaresReport report;
        succeeded = true;
        try
        {
            solve_least_squares( matrix, rhs, x, settings, report );
        }
        catch( const ostrel::LumivarException& )
        {
            // Only LumivarException is caught; any other exception leaves the benchmark.
            succeeded = false;
        }
        return report;
    }

    // The judged solve from the start, the solver's own stop from it, and a second judged
    // solve from the first one's result (when `again`).
    void measure( benchmark::State& state,
        const Eigen::SparseMatrix< double >& matrix,
        const Eigen::VectorXd& rhs,
        const Eigen::VectorXd& start,
        const LeastSquaresSettings& settings,
        bool again )
    {
        auto plain_settings = settings;
        // Zeroing accepted_error turns the judged settings into the plain ones, which rely only on
        // the solver's own stop.
        plain_settings.accepted_error = 0;
        LeastSquaresReport plain;
        LeastSquaresReport judged;
        bool succeeded{ false };
        for( auto _ : state )
        {
            // x is reset from start in each run, so the judged solve never begins from an earlier
            // run's result.
            Eigen::VectorXd x = start;
            judged = solve( matrix, rhs, x, settings, succeeded );
            // Only the judged solve is timed; the plain solve and the second solve run while
            // timing is paused.
            state.PauseTiming();
            Eigen::VectorXd y = start;
            bool plain_succeeded{ false };
            plain = solve( matrix, rhs, y, plain_settings, plain_succeeded );
            // x now holds the first judged result, so the second solve measures the cost of
            // restarting from it. It runs only when the first solve succeeded; otherwise no again
            // counter is set.
            if( again && succeeded )
            {
                bool again_succeeded{ false };
                const auto second = solve( matrix, rhs, x, settings, again_succeeded );
                state.counters["again"] = again_succeeded ? second.iterations : -1;
            }
            state.ResumeTiming();
        }
        state.counters["unknowns"] = static_cast< double >( matrix.cols() );
        state.counters["plain"] = static_cast< double >( plain.iterations );
        state.counters["judged"] = static_cast< double >( judged.iterations );
        // The divisor is at least 1, so a plain solve of 0 iterations gives the judged count
        // itself. For example, judged 150 and plain 100 give 1.5.
        state.counters["ratio"] = static_cast< double >( judged.iterations )
            / static_cast< double >( std::max< Eigen::Index >( 1, plain.iterations ) );
        // Both succeeded and judged come from the last run, so the estimate is that run's.
        state.counters["estimate"] = succeeded ? judged.estimate : -1;
    }

    struct GridCase
    {
        std::string name;
        index_t dimension;
        Type type;
        index_t resolution;
        // Every sample constraint gets this same weight.
        double weight;
        // The demo's data: 1500 samples of sin 2x cos y + z^2 / 2, a start from the values;
        // otherwise 300 samples of sin 2x + sin 3y (+ sin 4z) from zero.
        bool demo;
    };

    template < index_t dimension >
    void grid_fit( benchmark::State& state, const GridCase& test )
    {
        ostrel::FenricScalarFunction::initialize();
        ostrel::Logger::set_level( ostrel::Logger::Level::warn );
        std::array< index_t, dimension > nb_vertices;
        std::array< double, dimension > lengths;
        nb_vertices.fill( test.resolution );
        // With resolution 64, the 64 vertices per axis span 63 cells of length 1/63, which covers
        // the unit interval.
        lengths.fill( 1. / ( test.resolution - 1 ) );
        const auto grid = ostrel::RegularGrid< dimension >::create(
            ostrel::Point< dimension >{}, nb_vertices, lengths );
        // Fixed seeds give every run of a case the same samples.
        std::mt19937_64 engine{ test.demo ? 42u : 3u };
        std::uniform_real_distribution< double > unit{ 0., 1. };
        ostrel::DataConstraintManager< dimension > constraints;
        for( index_t k = 0; k < ( test.demo ? 1500u : 300u ); k++ )
        {
            ostrel::Point< dimension > point;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                point.set_value( d, unit( engine ) );
            }
            double value{ 0 };
            if( test.demo )
            {
                // This formula reads coordinate 2, and every demo case built by grid_cases is 3D.
                value = std::sin( 2. * point.value( 0 ) ) * std::cos( point.value( 1 ) )
                    + 0.5 * point.value( 2 ) * point.value( 2 );
            }
            else
            {
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    // With d + 2, axis 0 contributes sin 2x, axis 1 sin 3y and axis 2 sin 4z.
                    value += std::sin( ( d + 2. ) * point.value( d ) );
                }
            }
            constraints.add_value_constraint( point, value, test.weight );
        }
        const auto system =
            ostrel::detail::create_fdm_system< dimension >( test.type, *grid, constraints );
        if( test.demo )
        {
            // Only demo cases switch on constraint value preconditioning, and they do so before
            // assembly.
            system->use_constraint_value_preconditioning();
        }
        system->assemble();
        const auto relative = system->mean_relative_rhs();
        // measure receives relative.first as the right-hand side, the current solution minus
        // relative.second as the start, and settings built from relative.second.
        const Eigen::VectorXd start = system->solution().array() - relative.second;
        measure( state, system->matrix(), relative.first, start,
            system->solve_settings( relative.second ), true );
    }

    // The list holds 12 2D cases (3 kinds x 4 weights), 2 at 3D/24, 3 at 3D/32 and 6 demo cases,
    // 23 in all.
    std::vector< GridCase > grid_cases()
    {
        std::vector< GridCase > result;
        const std::array< std::pair< Type, const char* >, 3 > kinds{ {
            { Type::laplacian, "Laplacian" },
            { Type::hessian, "Hessian" },
            { Type::curvature, "curvature" },
        } };
        for( const auto& kind : kinds )
        {
            for( const auto weight : { 1., 10., 100., 1000. } )
            {
                result.push_back( { absl::StrCat( "grid/2D/64/", kind.second, "/weight:", weight ),
                    2, kind.first, 64, weight, false } );
            }
        }
        // Only Laplacian and Hessian are run at 3D/24; curvature is left out there.
        for( const auto& kind : { kinds[0], kinds[1] } )
        {
            result.push_back( { absl::StrCat( "grid/3D/24/", kind.second, "/weight:100" ), 3,
                kind.first, 24, 100., false } );
        }
        for( const auto weight : { 1., 10., 100. } )
        {
            result.push_back( { absl::StrCat( "grid/3D/32/Hessian/weight:", weight ), 3,
                Type::hessian, 32, weight, false } );
        }
        // The demo kinds use lowercase names of their own and add the three boundary_free
        // variants.
        const std::array< std::pair< Type, const char* >, 6 > demo_kinds{ {
            { Type::laplacian, "laplacian" },
            { Type::hessian, "hessian" },
            { Type::curvature, "curvature" },
            { Type::boundary_free_laplacian, "boundary_free_laplacian" },
            { Type::boundary_free_hessian, "boundary_free_hessian" },
            { Type::boundary_free_curvature, "boundary_free_curvature" },
        } };
        for( const auto& kind : demo_kinds )
        {
            result.push_back(
                { absl::StrCat( "demo/3D/17/", kind.second ), 3, kind.first, 17, 10., true } );
        }
        return result;
    }

    struct SurfaceCase
    {
        std::string name;
        std::function< std::unique_ptr< ostrel::TriangulatedSurface3D >() > surface;
    };

    // Vertices are pinned before the system is built. The measure then runs on the free part:
    // free_matrix, right_hand_side, and the current free coordinates as the start.
    void lscm( benchmark::State& state, const SurfaceCase& test )
    {
        ostrel::FenricSurface::initialize();
        const auto surface = test.surface();
        ostrel::detail::LSCM map{ *surface, "uv" };
        map.pin_vertices();
        map.build_system();
        // The third setting grows with the mesh at 100 per vertex; for example, 2400 vertices give
        // 240000.
        const LeastSquaresSettings settings{ "[LSCM::solve]", 1e-10,
            100 * static_cast< Eigen::Index >( surface->nb_vertices() ), 1e-6 };
        // again is false, so LSCM cases never run a second solve and get no again counter.
        measure( state, map.free_matrix(), map.right_hand_side(), map.free_coordinates(), settings,
            false );
    }

    std::vector< SurfaceCase > surface_cases()
    {
        std::vector< SurfaceCase > result;
        // The demo's surfaces, built by the demo's own code.
        result.push_back( { "lscm/demo tilted jittered patch", [] {
                               // The tilt and the patch arguments are passed as the demo passes
                               // them, so the surface matches the demo's.
                               RigidMotion tilt;
                               tilt.axis = ostrel::Vector3D{ { 1., 2., 0.5 } };
                               tilt.angle = 0.8;
                               tilt.translation = ostrel::Vector3D{ { 1., -2., 3. } };
                               return create_jittered_patch( 60, 40, 0.05, 0.2, 3, tilt );
                           } } );
        result.push_back( { "lscm/demo sphere cap", [] {
                               return create_sphere_cap( 1.2, 40, 96 );
                           } } );
        // Strips of one cell across: the longer, the slower their bending modes.
        for( const index_t length : { 200u, 1000u } )
        {
            // length is captured by value, so each factory builds its own strip even after the
            // loop has moved on.
            result.push_back( { absl::StrCat( "lscm/strip ", length, " x 1" ), [length] {
                                   ostrel::fixtures::FoldedStripOptions options;
                                   options.nb_cells_along = length;
                                   options.nb_cells_across = 1;
                                   return ostrel::fixtures::create_folded_strip( options ).surface;
                               } } );
        }
        return result;
    }
} // namespace

// Every grid and surface case is wrapped in a named closure that holds a copy of its test. The
// list goes to run_each_once together with a name getter and a runner.
int main( int argc, char** argv )
{
    struct Case
    {
        std::string name;
        std::function< void( benchmark::State& ) > run;
    };
    std::vector< Case > cases;
    for( const auto& test : grid_cases() )
    {
        cases.push_back( { test.name, [test]( benchmark::State& state ) {
                              // The dimension is chosen at run time to pick a template
                              // instantiation; any value other than 2 runs as 3D.
                              if( test.dimension == 2 )
                              {
                                  grid_fit< 2 >( state, test );
                              }
                              else
                              {
                                  grid_fit< 3 >( state, test );
                              }
                          } } );
    }
    for( const auto& test : surface_cases() )
    {
        cases.push_back( { test.name, [test]( benchmark::State& state ) {
                              lscm( state, test );
                          } } );
    }
    return ostrel::bench::run_each_once(
        argc, argv, cases, []( const Case& test ) { return test.name; },
        []( benchmark::State& state, const Case& test ) { test.run( state ); } );
}
