/*
 * Times one parameterization of a smoothed frame field on a box model with n cells per axis. The
 * model is built and its frames are initialized once, outside the timed loop. Each run then builds
 * a fresh parameterization and computation and times three phases: fixing aligned components with
 * assembly, the solve, and the save. Memory is read from the process status fields: VmRSS once the
 * setup is done, and VmHWM after each phase. The counters report the mesh size, the phase times,
 * the solver iterations and the thread count.
 */
#include <chrono>

#include <benchmark/benchmark.h>
#include <omp.h>

#include "bench/bench_support.h"
#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/parameterization_computation.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/mesh/solid_edges.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using Clock = std::chrono::steady_clock;
    using ostrel::bench::reset_peak_memory;
    using ostrel::bench::status_mib;

    // Wall time on the steady clock as a double in seconds, so phases shorter than a second keep
    // their fraction.
    double seconds_since( Clock::time_point start )
    {
        return std::chrono::duration< double >( Clock::now() - start ).count();
    }

    // The parameterization of a box of n^3 unit cells with smoothed frames, one unit per
    // cell, step by step.
    void parameterization_box( benchmark::State& state )
    {
        ostrel::FenricFrameField::initialize();
        ostrel::fixtures::BoxModelOptions options;
        const auto nb_cells = static_cast< ostrel::index_t >( state.range( 0 ) );
        // Every axis gets the same count, so Arg( 40 ) gives 40 x 40 x 40 = 64000 cells.
        options.nb_cells = { { nb_cells, nb_cells, nb_cells } };
        auto model = ostrel::fixtures::create_box_model( options );
        ostrel::FrameField frame_field{ model.brep };
        ostrel::FrameFieldSmoother{ frame_field }.initialize_frame_field();

        // This is called after the model and frame field are built, so each later VmHWM reading
        // covers only what follows from here.
        reset_peak_memory();
        const auto model_mib = status_mib( "VmRSS" );
        double assembly{ 0 };
        double solve{ 0 };
        double save{ 0 };
        double assembly_peak{ 0 };
        double solve_peak{ 0 };
        ostrel::index_t iterations{ 0 };
        // With Iterations( 1 ) the body runs once, and the counters keep the values of that run.
        for( auto _ : state )
        {
            // Both objects are constructed inside the loop, so each run starts from a new
            // parameterization and none reuses an earlier result.
            ostrel::detail::FrameFieldParameterizationImpl parameterization{ frame_field };
            ostrel::detail::ParameterizationComputation computation{ parameterization, 1. };
            auto start = Clock::now();
            // fix_aligned_components runs before assemble_matrix, and the assembly time covers
            // both calls.
            computation.fix_aligned_components();
            computation.assemble_matrix();
            assembly = seconds_since( start );
            // VmHWM is a high-water mark, so this is the peak reached by the end of assembly, not
            // the memory assembly alone used.
            assembly_peak = status_mib( "VmHWM" );
            start = Clock::now();
            computation.solve();
            solve = seconds_since( start );
            solve_peak = status_mib( "VmHWM" );
            start = Clock::now();
            computation.save_result();
            save = seconds_since( start );
            iterations = computation.nb_solve_iterations();
        }
        const auto& solid = frame_field.solid();
        state.counters["vertices"] = solid.nb_vertices();
        state.counters["tetrahedra"] = solid.nb_polyhedra();
        state.counters["edges"] = solid.edges().nb_edges();
        state.counters["assembly_s"] = assembly;
        state.counters["solve_s"] = solve;
        state.counters["save_s"] = save;
        state.counters["iterations"] = iterations;
        // This is OpenMP's maximum thread count, which OMP_NUM_THREADS sets.
        state.counters["threads"] = omp_get_max_threads();
        // Resident size with the model and frame field built, then the peak by the end of
        // each step.
        state.counters["rss_MiB"] = model_mib;
        state.counters["assembly_peak_MiB"] = assembly_peak;
        state.counters["solve_peak_MiB"] = solve_peak;
        state.counters["peak_MiB"] = status_mib( "VmHWM" );
    }
} // namespace

// Box sides of 20 and 40 cells, one run each, reported in seconds.
BENCHMARK( parameterization_box )
    ->Arg( 20 )
    ->Arg( 40 )
    ->Iterations( 1 )
    ->Unit( benchmark::kSecond );

BENCHMARK_MAIN();
