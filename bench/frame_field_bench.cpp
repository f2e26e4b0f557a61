/*
 * Times the building of a frame field on a turned tetrahedral box, and then the smoother's
 * assembly, solve and projection and the field line computation, at 20 and 40 cells per side.
 * Construction builds its own model in every iteration. The other steps share one Setup per size,
 * held by kept_setup, whose constructor runs assemble, solve and project once so that each step
 * measured later finds its inputs ready. The peak resident size is set back just before each
 * measured loop, so peak_MiB covers that step, while road_peak_MiB keeps the peak of building and
 * running the setup.
 */
#include <cstddef>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "bench/bench_support.h"
#include "frame_field/detail/frame_field_smoother_impl.h"
#include "frame_field/detail/parallel_projection.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/field_lines.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::bench::reset_peak_memory;
    using ostrel::bench::status_mib;

    // The box [0, 1]^3 of nb_cells^3 cubes, 6 tetrahedra each.
    ostrel::fixtures::BoxModel box_model( index_t nb_cells )
    {
        ostrel::fixtures::BoxModelOptions options;
        options.nb_cells = { { nb_cells, nb_cells, nb_cells } };
        // Scales the cells so the box stays [0, 1]^3 whatever the count: 20 cells give cells of
        // side 0.05.
        options.cell_size = 1. / nb_cells;
        // Turned, so that the projection climbs from its reference rotations.
        options.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
            ostrel::Vector3D{ { 1, 2, 3 } }, 0.6 );
        return ostrel::fixtures::create_box_model( options );
    }

    // One box of each size, its frame field and a smoother that has run each step once,
    // built on first use and kept for the steps measured after it.
    struct Setup
    {
        explicit Setup( index_t nb_cells )
            : model( box_model( nb_cells ) ), frame_field( model.brep ), smoother( frame_field )
        {
            // Each step runs once here so that solve and project, timed on their own later, never
            // start from an empty smoother.
            smoother.assemble();
            smoother.solve();
            smoother.project();
            // kept_setup sets the peak back before constructing, so this peak covers only building
            // and running this Setup.
            road_peak_mib = status_mib( "VmHWM" );
        }

        // Members are built in declaration order: frame_field reads model.brep and smoother reads
        // frame_field, so these three fields must keep this order.
        ostrel::fixtures::BoxModel model;
        ostrel::FrameField frame_field;
        ostrel::detail::FrameFieldSmootherImpl smoother;
        // Peak resident size while the model, frame field and smoother are built and run.
        double road_peak_mib{ 0 };
    };

    Setup& setup( index_t nb_cells )
    {
        // Called before every lookup, also when the Setup is already kept.
        ostrel::FenricFrameField::initialize();
        return ostrel::bench::kept_setup< Setup >( nb_cells );
    }

    void add_setup_counters( benchmark::State& state, const Setup& box )
    {
        state.counters["vertices"] = box.frame_field.solid().nb_vertices();
        state.counters["tetrahedra"] = box.frame_field.solid().nb_polyhedra();
        // Peak since the reset made just before the measured loop.
        state.counters["peak_MiB"] = status_mib( "VmHWM" );
        state.counters["road_peak_MiB"] = box.road_peak_mib;
    }

    void construction( benchmark::State& state )
    {
        ostrel::FenricFrameField::initialize();
        const auto nb_cells = static_cast< index_t >( state.range( 0 ) );
        index_t nb_vertices{ 0 };
        index_t nb_tetrahedra{ 0 };
        for( auto _ : state )
        {
            state.PauseTiming();
            // The model is built with timing paused, and the peak is set back after it, so
            // peak_MiB still counts the resident model.
            auto model = box_model( nb_cells );
            reset_peak_memory();
            state.ResumeTiming();
            const ostrel::FrameField frame_field{ model.brep };
            // Every iteration uses the same size, so the counts of the last one stand for all.
            nb_vertices = frame_field.solid().nb_vertices();
            nb_tetrahedra = frame_field.solid().nb_polyhedra();
        }
        state.counters["vertices"] = nb_vertices;
        state.counters["tetrahedra"] = nb_tetrahedra;
        state.counters["peak_MiB"] = status_mib( "VmHWM" );
    }

    void smoother_assembly( benchmark::State& state )
    {
        auto& box = setup( static_cast< index_t >( state.range( 0 ) ) );
        // Set back after the lookup, which may have just built a Setup, so its peak is not counted
        // here.
        reset_peak_memory();
        for( auto _ : state )
        {
            box.smoother.assemble();
        }
        add_setup_counters( state, box );
        state.counters["constraints"] = box.smoother.constraints().size();
        state.counters["nonzeros"] = box.smoother.matrix().nonZeros();
    }

    void smoother_solve( benchmark::State& state )
    {
        auto& box = setup( static_cast< index_t >( state.range( 0 ) ) );
        // Assembled once, untimed, so that the solve starts from a fresh assembly whatever the
        // previous benchmark left.
        box.smoother.assemble();
        reset_peak_memory();
        for( auto _ : state )
        {
            box.smoother.solve();
        }
        add_setup_counters( state, box );
        state.counters["iterations"] = box.smoother.nb_solve_iterations();
    }

    // Range 1: threads, 0 for all.
    void smoother_projection( benchmark::State& state )
    {
        auto& box = setup( static_cast< index_t >( state.range( 0 ) ) );
        // Args { 20, 1 } run on one thread; { 20, 0 } use projection_thread_count() as read before
        // the limit is set.
        const auto threads = state.range( 1 ) > 0
            ? static_cast< std::size_t >( state.range( 1 ) )
            : static_cast< std::size_t >( ostrel::detail::projection_thread_count() );
        // The limit holds until the function returns, so it covers the loop and the thread count
        // read after it.
        const tbb::global_control limit{ tbb::global_control::max_allowed_parallelism, threads };
        reset_peak_memory();
        for( auto _ : state )
        {
            box.smoother.project();
        }
        add_setup_counters( state, box );
        state.counters["threads"] = ostrel::detail::projection_thread_count();
    }

    void field_lines( benchmark::State& state )
    {
        auto& box = setup( static_cast< index_t >( state.range( 0 ) ) );
        reset_peak_memory();
        index_t nb_edges{ 0 };
        for( auto _ : state )
        {
            // Building FieldLines is inside the timed loop, together with compute_lines.
            ostrel::FieldLines lines{ box.frame_field };
            nb_edges = lines.compute_lines()->nb_edges();
        }
        add_setup_counters( state, box );
        state.counters["lines"] = nb_edges / 10;
    }
} // namespace

// Construction first, while no setup is kept; then one size after the other, so that a
// single kept setup serves every step of a size.
BENCHMARK( construction )->Arg( 20 )->Arg( 40 )->Unit( benchmark::kMillisecond );

#define OSTREL_FRAME_FIELD_BENCHMARKS( nb_cells )                                                  \
    BENCHMARK( smoother_assembly )->Arg( nb_cells )->Unit( benchmark::kMillisecond );              \
    BENCHMARK( smoother_solve )->Arg( nb_cells )->Unit( benchmark::kMillisecond );                 \
    BENCHMARK( smoother_projection )                                                               \
        ->Args( { nb_cells, 1 } )                                                                  \
        ->Args( { nb_cells, 0 } )                                                                  \
        ->Unit( benchmark::kMillisecond );                                                         \
    BENCHMARK( field_lines )->Arg( nb_cells )->Unit( benchmark::kMillisecond )

// Each size's benchmarks are registered together, so the kept Setup is built once per size.
OSTREL_FRAME_FIELD_BENCHMARKS( 20 );
OSTREL_FRAME_FIELD_BENCHMARKS( 40 );

BENCHMARK_MAIN();
