/*
 * Times the three extractions of a frame field parameterization (hexahedra, points, quadrangles)
 * on boxes with identity or smoothed frames, and checks that repeated runs give the same result. A
 * Setup per key builds the model, frames and parameterization and keeps a copy of the corner
 * parameters of every Block and Surface. Each iteration restores those copies untimed, so every
 * extraction starts from the same input. run_extraction takes one of the policy structs as its
 * template argument, which supplies the call, the element count and the components to hash. A hash
 * of the output and of the corners left after it is compared across iterations and reported as the
 * label. Memory counters come from /proc after the free heap is trimmed.
 */
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "frame_field/detail/extraction_hash.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::bench::reset_peak_memory;
    using ostrel::bench::status_mib;
    using BlockCorners = ostrel::detail::ParameterizationAttributes< 3 >::Corners;
    using SurfaceCorners = ostrel::detail::ParameterizationAttributes< 2 >::Corners;

    // Cells per side of the box, and whether the frames are smoothed (else identity).
    using Key = std::pair< index_t, bool >;

    template < typename Corners >
    std::shared_ptr< ostrel::VariableAttribute< Corners > > stored_corners(
        ostrel::AttributeManager& manager )
    {
        // Looked up under the name the parameterization code uses; Corners{} is the default value
        // passed with it.
        return manager.find_or_create_attribute< ostrel::VariableAttribute, Corners >(
            ostrel::detail::parameterization_corners_attribute_name, Corners{} );
    }

    // The box of nb_cells^3 unit cells, its frames and its parameterization of one unit per
    // cell, built on first use and kept, with a copy of the corner parameters as computed:
    // the cell extractions rewrite them, and each measured run starts from the same ones.
    struct Setup
    {
        explicit Setup( const Key& key )
        {
            ostrel::FenricFrameField::initialize();
            ostrel::fixtures::BoxModelOptions options;
            options.nb_cells = { { key.first, key.first, key.first } };
            model = ostrel::fixtures::create_box_model( options );
            frame_field = std::make_unique< ostrel::FrameField >( model.brep );
            // key.second false leaves the frames as FrameField builds them.
            if( key.second )
            {
                ostrel::FrameFieldSmoother{ *frame_field }.initialize_frame_field();
            }
            parameterization =
                std::make_unique< ostrel::FrameFieldParameterization >( *frame_field );
            // One unit of parameter space per cell of the box.
            parameterization->compute_parameterization( 1. );
            // Copies are stored in the order of blocks() and surfaces(); restore_corners walks the
            // same ranges with running indices, so both loops must visit components in the same
            // order.
            for( const auto& block : model.brep.blocks() )
            {
                const auto& mesh = block.get_mesh();
                block_corners.push_back(
                    copy( *stored_corners< BlockCorners >( mesh.polyhedron_attribute_manager() ),
                        mesh.nb_polyhedra() ) );
            }
            for( const auto& surface : model.brep.surfaces() )
            {
                const auto& mesh = surface.get_mesh();
                surface_corners.push_back(
                    copy( *stored_corners< SurfaceCorners >( mesh.polygon_attribute_manager() ),
                        mesh.nb_polygons() ) );
            }
        }

        template < typename Corners >
        static std::vector< Corners > copy(
            const ostrel::VariableAttribute< Corners >& attribute, index_t nb_elements )
        {
            std::vector< Corners > result;
            // Element e of the result holds the value of element e, for e from 0 to nb_elements -
            // 1.
            result.reserve( nb_elements );
            for( index_t e = 0; e < nb_elements; e++ )
            {
                result.push_back( attribute.value( e ) );
            }
            return result;
        }

        template < typename Corners >
        static void restore(
            ostrel::VariableAttribute< Corners >& attribute, const std::vector< Corners >& values )
        {
            // Writes back only as many elements as were copied; any element beyond them keeps its
            // value.
            for( index_t e = 0; e < values.size(); e++ )
            {
                attribute.set_value( e, values[e] );
            }
        }

        // The corner parameters back to their computed values.
        void restore_corners() const
        {
            std::size_t b{ 0 };
            for( const auto& block : model.brep.blocks() )
            {
                // b and s advance in step with the loops, pairing each component with the copy
                // taken from it in the constructor.
                restore( *stored_corners< BlockCorners >(
                             block.get_mesh().polyhedron_attribute_manager() ),
                    block_corners[b++] );
            }
            std::size_t s{ 0 };
            for( const auto& surface : model.brep.surfaces() )
            {
                restore( *stored_corners< SurfaceCorners >(
                             surface.get_mesh().polygon_attribute_manager() ),
                    surface_corners[s++] );
            }
        }

        index_t nb_tetrahedra() const
        {
            // Reads only the first Block, so the model must have at least one; us_per_tetrahedron
            // divides by this count.
            return model.brep.blocks().begin()->get_mesh().nb_polyhedra();
        }

        ostrel::fixtures::BoxModel model;
        std::unique_ptr< ostrel::FrameField > frame_field;
        std::unique_ptr< ostrel::FrameFieldParameterization > parameterization;
        std::vector< std::vector< BlockCorners > > block_corners;
        std::vector< std::vector< SurfaceCorners > > surface_corners;
    };

    Setup& setup( const benchmark::State& state )
    {
        // range(1) nonzero means smoothed frames: (20, identity) and (20, smoothed) are different
        // keys, so moving between them rebuilds the Setup.
        return ostrel::bench::kept_setup< Setup >(
            Key{ static_cast< index_t >( state.range( 0 ) ), state.range( 1 ) != 0 } );
    }

    // What the three measured extractions differ in: the call, what is counted, and the
    // components whose meshes and corner parameters make the hash.
    struct Hexahedra
    {
        // Name of the counter that receives the number of elements made.
        static constexpr const char* made{ "hexahedra" };
        // Passed to add_corners to choose which corner parameters are hashed: 3 for Blocks, 2 for
        // Surfaces.
        static constexpr index_t dimension{ 3 };

        static auto extract( const ostrel::FrameFieldParameterization& parameterization )
        {
            // run_extraction reads the result as a range of pairs whose second member points to a
            // mesh.
            return parameterization.extract_hexahedra();
        }

        static index_t size( const ostrel::HybridSolid3D& mesh )
        {
            return mesh.nb_polyhedra();
        }

        static auto components( const ostrel::BRep& brep )
        {
            return brep.blocks();
        }
    };

    // It only reads: the Blocks' corner parameters stay as computed.
    struct Points
    {
        static constexpr const char* made{ "points" };
        static constexpr index_t dimension{ 3 };

        static auto extract( const ostrel::FrameFieldParameterization& parameterization )
        {
            return parameterization.extract_points();
        }

        static index_t size( const ostrel::PointSet3D& mesh )
        {
            return mesh.nb_vertices();
        }

        static auto components( const ostrel::BRep& brep )
        {
            return brep.blocks();
        }
    };

    struct Quadrangles
    {
        static constexpr const char* made{ "quadrangles" };
        static constexpr index_t dimension{ 2 };

        static auto extract( const ostrel::FrameFieldParameterization& parameterization )
        {
            return parameterization.extract_quadrangles();
        }

        static index_t size( const ostrel::PolygonalSurface3D& mesh )
        {
            return mesh.nb_polygons();
        }

        static auto components( const ostrel::BRep& brep )
        {
            return brep.surfaces();
        }
    };

    // One extraction per iteration, from the computed corner parameters each time. Counters:
    // resident size before, the peak while extracting and their difference; the time per
    // tetrahedron of the Block; the number of elements made. Label: the hash of the output
    // and of the corner parameters it leaves (the same in every iteration, or an error).
    // Arguments: cells per side, then 0 for identity frames or 1 for smoothed frames.
    template < typename Extraction >
    void run_extraction( benchmark::State& state )
    {
        auto& box = setup( state );
        // Heap left free by earlier steps goes back first, or it would hide this step's peak.
        malloc_trim( 0 );
        reset_peak_memory();
        // Resident size after the trim, taken before any extraction of this benchmark.
        const auto before_mib = status_mib( "VmRSS" );
        index_t nb_made{ 0 };
        // The first iteration's hash becomes the reference for the later ones.
        std::uint64_t first_hash{ 0 };
        double seconds{ 0 };
        bool first{ true };
        for( auto _ : state )
        {
            state.PauseTiming();
            // Restored with timing paused, so the copy-back is never part of the measured time.
            box.restore_corners();
            state.ResumeTiming();
            // Clocked separately: meshes is destroyed at the end of the body, after timing
            // resumes, so the benchmark's own time includes freeing the output while seconds
            // covers only the extraction call.
            const auto start = std::chrono::steady_clock::now();
            const auto meshes = Extraction::extract( *box.parameterization );
            seconds +=
                std::chrono::duration< double >( std::chrono::steady_clock::now() - start ).count();
            state.PauseTiming();
            // Reset in every iteration, so the counter reports the count of the last one.
            nb_made = 0;
            for( const auto& mesh : meshes )
            {
                nb_made += Extraction::size( *mesh.second );
            }
            ostrel::detail::ExtractionHash hash;
            const auto components = Extraction::components( box.model.brep );
            ostrel::detail::add_extracted_meshes( hash, components, meshes );
            // The corners are hashed after extracting, so the hash also catches differences in how
            // the extraction rewrites them.
            ostrel::detail::add_corners< Extraction::dimension >( hash, components );
            if( first )
            {
                first_hash = hash.value();
                first = false;
            }
            else if( hash.value() != first_hash )
            {
                // With Iterations( 3 ), iterations two and three are each compared with the first.
                state.SkipWithError( "two runs of the extraction differ" );
            }
            state.ResumeTiming();
        }
        const auto nb_tetrahedra = box.nb_tetrahedra();
        // Peak since the reset before the loop: restores and extractions, on top of the resident
        // Setup.
        const auto peak_mib = status_mib( "VmHWM" );
        state.counters["rss_MiB"] = before_mib;
        state.counters["peak_MiB"] = peak_mib;
        state.counters["extra_MiB"] = peak_mib - before_mib;
        state.counters["tetrahedra"] = nb_tetrahedra;
        state.counters[Extraction::made] = nb_made;
        // Mean time per tetrahedron: 0.6 s over 3 iterations on 50000 tetrahedra gives 0.2 s /
        // 50000 = 4 µs.
        state.counters["us_per_tetrahedron"] =
            seconds * 1e6 / static_cast< double >( state.iterations() ) / nb_tetrahedra;
        // The text is "hash=" plus 16 hex digits, 21 characters and the terminator, which fits in
        // 32 bytes.
        char label[32];
        std::snprintf( label, sizeof( label ), "hash=%016" PRIx64, first_hash );
        state.SetLabel( label );
    }

    void extract_hexahedra( benchmark::State& state )
    {
        run_extraction< Hexahedra >( state );
    }

    void extract_points( benchmark::State& state )
    {
        run_extraction< Points >( state );
    }

    void extract_quadrangles( benchmark::State& state )
    {
        run_extraction< Quadrangles >( state );
    }
} // namespace

// The benchmarks of one box together, so that a single kept setup serves them.
#define OSTREL_EXTRACTION_BENCHMARKS( nb_cells, smoothed )                                         \
    BENCHMARK( extract_hexahedra )                                                                 \
        ->Args( { nb_cells, smoothed } )                                                           \
        ->Iterations( 3 )                                                                          \
        ->Unit( benchmark::kMillisecond );                                                         \
    BENCHMARK( extract_points )                                                                    \
        ->Args( { nb_cells, smoothed } )                                                           \
        ->Iterations( 3 )                                                                          \
        ->Unit( benchmark::kMillisecond );                                                         \
    BENCHMARK( extract_quadrangles )                                                               \
        ->Args( { nb_cells, smoothed } )                                                           \
        ->Iterations( 3 )                                                                          \
        ->Unit( benchmark::kMillisecond )

// Keys (20, identity), (20, smoothed), (40, smoothed); each line keeps its Setup across its three
// extractions, then the next key frees it.
OSTREL_EXTRACTION_BENCHMARKS( 20, 0 );
OSTREL_EXTRACTION_BENCHMARKS( 20, 1 );
OSTREL_EXTRACTION_BENCHMARKS( 40, 1 );

BENCHMARK_MAIN();
