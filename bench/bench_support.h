#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Helpers shared by the benchmark programs.
namespace ostrel
{
    namespace bench
    {
        // A value of /proc/self/status in MiB ("VmHWM", "VmRSS"), or -1 where it cannot be
        // read.
        inline double status_mib( const std::string& key )
        {
            std::ifstream status{ "/proc/self/status" };
            std::string line;
            while( std::getline( status, line ) )
            {
                if( line.compare( 0, key.size() + 1, key + ":" ) == 0 )
                {
                    return std::stod( line.substr( key.size() + 1 ) ) / 1024.;
                }
            }
            return -1;
        }

        // Sets the peak resident size back to the current one, so that each measured step
        // reports its own peak (Linux 4.0 and later; otherwise the peak of the whole run is
        // reported).
        inline void reset_peak_memory()
        {
            std::ofstream{ "/proc/self/clear_refs" } << "5";
        }

        // The Setup built from the key, built on first use and kept for the benchmarks that
        // run after it. One Setup lives at a time: asking for another key frees the one kept
        // before and sets the peak resident size back before building, so the memory figures
        // of a step count only its own setup. Register the benchmarks of one key together, or
        // their setup is built again.
        template < typename Setup, typename Key >
        Setup& kept_setup( const Key& key )
        {
            static std::unique_ptr< Key > kept_key;
            static std::unique_ptr< Setup > kept;
            if( !kept || *kept_key != key )
            {
                kept.reset();
                reset_peak_memory();
                kept = std::make_unique< Setup >( key );
                kept_key = std::make_unique< Key >( key );
            }
            return *kept;
        }

        // Registers one run of measure( state, case ) per case, under name( case ), in
        // milliseconds, then runs those the command line selects: for measurements whose
        // figures are the counters of a single run.
        template < typename Case, typename Name, typename Measure >
        int run_each_once(
            int argc, char** argv, const std::vector< Case >& cases, Name name, Measure measure )
        {
            for( const auto& test : cases )
            {
                benchmark::RegisterBenchmark( name( test ).c_str(),
                    [test, measure]( benchmark::State& state ) { measure( state, test ); } )
                    ->Unit( benchmark::kMillisecond )
                    ->Iterations( 1 );
            }
            benchmark::Initialize( &argc, argv );
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        }
    } // namespace bench
} // namespace ostrel
