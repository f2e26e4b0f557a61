/*
 * Times the LSCM solve on sphere caps built by a shared fixture, from 100 sectors and 50 rings to
 * 448 and 224. After the timed runs it records the mesh size, the solver iterations, the OpenMP
 * thread count, the resident memory with the cap built, and the peak memory.
 */
#include <benchmark/benchmark.h>
#include <omp.h>

#include "bench/bench_support.h"
#include "lumivar/testing/surface_fixtures.h"
#include "surface/detail/lscm.h"
#include "surface/fenric_surface.h"

namespace
{
    using ostrel::bench::reset_peak_memory;
    using ostrel::bench::status_mib;

    // LSCM of a sphere cap of 69 degrees: nb_sectors (2 nb_rings - 1) triangles.
    void lscm_sphere_cap( benchmark::State& state )
    {
        ostrel::FenricSurface::initialize();
        ostrel::fixtures::SphereCapOptions options;
        options.cap_angle = 1.2;
        // Args( { 100, 50 } ) gives range 0 as the sector count and range 1 as the ring count.
        options.nb_sectors = static_cast< ostrel::index_t >( state.range( 0 ) );
        options.nb_rings = static_cast< ostrel::index_t >( state.range( 1 ) );
        const auto cap = ostrel::fixtures::create_sphere_cap( options );
        // The attribute is created once, outside the measured runs.
        cap->vertex_attribute_manager()
            .find_or_create_attribute< ostrel::VariableAttribute, ostrel::Point2D >(
                "uv", ostrel::Point2D{} );

        // The peak is reset after the cap and its attribute exist, so the VmHWM read at the end
        // covers the solves.
        reset_peak_memory();
        const auto surface_mib = status_mib( "VmRSS" );
        ostrel::index_t iterations{ 0 };
        for( auto _ : state )
        {
            // The solver is built inside the loop, so each timed run includes its setup as well as
            // the solve.
            ostrel::detail::LSCM lscm{ *cap, "uv" };
            lscm.solve();
            // Only the last run's count is kept; it is reported after the loop.
            iterations = lscm.nb_iterations();
        }
        state.counters["vertices"] = cap->nb_vertices();
        state.counters["triangles"] = cap->nb_polygons();
        state.counters["iterations"] = iterations;
        state.counters["threads"] = omp_get_max_threads();
        // Resident size with the surface built, and the peak while solving.
        state.counters["rss_MiB"] = surface_mib;
        state.counters["peak_MiB"] = status_mib( "VmHWM" );
    }
} // namespace

BENCHMARK( lscm_sphere_cap )
    ->Args( { 100, 50 } )
    ->Args( { 224, 112 } )
    ->Args( { 448, 224 } )
    ->Unit( benchmark::kMillisecond );

BENCHMARK_MAIN();
