#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::bench::reset_peak_memory;
    using ostrel::bench::status_mib;

    constexpr index_t NB_CELLS{ 20 };

    // The box of NB_CELLS^3 unit cells, its frames (identity, or smoothed) and its
    // parameterization of one unit per cell, built on first use and kept.
    struct Setup
    {
        explicit Setup( bool smoothed )
        {
            ostrel::FenricFrameField::initialize();
            ostrel::fixtures::BoxModelOptions options;
            options.nb_cells = { { NB_CELLS, NB_CELLS, NB_CELLS } };
            model = ostrel::fixtures::create_box_model( options );
            frame_field = std::make_unique< ostrel::FrameField >( model.brep );
            if( smoothed )
            {
                ostrel::FrameFieldSmoother{ *frame_field }.initialize_frame_field();
            }
            parameterization =
                std::make_unique< ostrel::FrameFieldParameterization >( *frame_field );
            parameterization->compute_parameterization( 1. );
        }

        ostrel::fixtures::BoxModel model;
        std::unique_ptr< ostrel::FrameField > frame_field;
        std::unique_ptr< ostrel::FrameFieldParameterization > parameterization;
    };

    Setup& setup( bool smoothed )
    {
        return ostrel::bench::kept_setup< Setup >( smoothed );
    }

    // Resident size before extracting, the peak while extracting, and their difference.
    void add_memory_counters( benchmark::State& state, double before_mib )
    {
        const auto peak_mib = status_mib( "VmHWM" );
        state.counters["rss_MiB"] = before_mib;
        state.counters["peak_MiB"] = peak_mib;
        state.counters["extra_MiB"] = peak_mib - before_mib;
    }

    // Argument: 0 for identity frames, 1 for smoothed frames.
    void extract_hexahedra( benchmark::State& state )
    {
        auto& box = setup( state.range( 0 ) != 0 );
        reset_peak_memory();
        const auto before_mib = status_mib( "VmRSS" );
        index_t nb_hexahedra{ 0 };
        for( auto _ : state )
        {
            const auto hexahedra = box.parameterization->extract_hexahedra();
            nb_hexahedra = 0;
            for( const auto& solid : hexahedra )
            {
                nb_hexahedra += solid.second->nb_polyhedra();
            }
        }
        state.counters["tetrahedra"] =
            box.model.brep.blocks().begin()->get_mesh().nb_polyhedra();
        state.counters["hexahedra"] = nb_hexahedra;
        add_memory_counters( state, before_mib );
    }

    void extract_quadrangles( benchmark::State& state )
    {
        auto& box = setup( state.range( 0 ) != 0 );
        reset_peak_memory();
        const auto before_mib = status_mib( "VmRSS" );
        index_t nb_quadrangles{ 0 };
        index_t nb_triangles{ 0 };
        for( const auto& surface : box.model.brep.surfaces() )
        {
            nb_triangles += surface.get_mesh().nb_polygons();
        }
        for( auto _ : state )
        {
            const auto quadrangles = box.parameterization->extract_quadrangles();
            nb_quadrangles = 0;
            for( const auto& surface : quadrangles )
            {
                nb_quadrangles += surface.second->nb_polygons();
            }
        }
        state.counters["triangles"] = nb_triangles;
        state.counters["quadrangles"] = nb_quadrangles;
        add_memory_counters( state, before_mib );
    }
} // namespace

// Identity frames first, then smoothed ones, so that a single kept setup serves both steps.
#define OSTREL_EXTRACTION_BENCHMARKS( smoothed )                                              \
    BENCHMARK( extract_hexahedra )                                                            \
        ->Arg( smoothed )                                                                     \
        ->Iterations( 3 )                                                                     \
        ->Unit( benchmark::kMillisecond );                                                    \
    BENCHMARK( extract_quadrangles )                                                          \
        ->Arg( smoothed )                                                                     \
        ->Iterations( 3 )                                                                     \
        ->Unit( benchmark::kMillisecond )

OSTREL_EXTRACTION_BENCHMARKS( 0 );
OSTREL_EXTRACTION_BENCHMARKS( 1 );

BENCHMARK_MAIN();
