// How closely the scalar-function computers fit their value constraints, by constraint
// weight: scattered samples of a smooth function on a square or cube grid, all with one
// weight, then the error of the computed function at the samples (max_error, mean_error) and
// its root mean square against the sampled function over the grid's vertices
// (grid_rms_error), with the solver's iterations. The cases change one thing at a time: the
// computer kind, the weight, the grid's resolution, the domain's side and the number of
// samples.
//
// Run: OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive build/bin/scalar_function_weight_bench

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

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
    using ostrel::local_index_t;
    using Type = ostrel::RegularGridScalarFunctionComputerType;

    struct Case
    {
        index_t dimension;
        Type type;
        const char* type_name;
        // Vertices along each axis.
        index_t resolution;
        // Side of the square or cube domain [0, side]^D.
        double side;
        index_t nb_samples;
        double weight;
    };

    // sin(2 x) + sin(3 y) (+ sin(4 z)) over the unit domain, stretched over [0, side]^D.
    template < index_t dimension >
    double sampled( const ostrel::Point< dimension >& point, double side )
    {
        double value{ 0. };
        for( local_index_t d = 0; d < dimension; d++ )
        {
            value += std::sin( ( d + 2. ) * point.value( d ) / side );
        }
        return value;
    }

    // The function's value at a point of the grid, interpolated in its first cell as the
    // constraint rows do.
    template < index_t dimension >
    double interpolated( const ostrel::RegularGrid< dimension >& grid,
        const ostrel::RegularGridScalarFunction< dimension >& function,
        const ostrel::Point< dimension >& point )
    {
        const auto cell = grid.cells( point ).front();
        double value{ 0. };
        for( local_index_t corner = 0; corner < ( 1u << dimension ); corner++ )
        {
            value += ostrel::detail::shape_function_value( grid, cell, corner, point )
                * function.value( grid.cell_vertex( cell, corner ) );
        }
        return value;
    }

    template < index_t dimension >
    void fit( benchmark::State& state, const Case& test )
    {
        ostrel::FenricScalarFunction::initialize();
        ostrel::Logger::set_level( ostrel::Logger::Level::warn );
        std::array< index_t, dimension > nb_vertices;
        std::array< double, dimension > lengths;
        nb_vertices.fill( test.resolution );
        lengths.fill( test.side / ( test.resolution - 1 ) );
        const auto grid = ostrel::RegularGrid< dimension >::create(
            ostrel::Point< dimension >{}, nb_vertices, lengths );
        // The same samples, relative to the side, for every case of a dimension.
        std::mt19937_64 engine{ 3 };
        std::uniform_real_distribution< double > unit{ 0., 1. };
        ostrel::DataConstraintManager< dimension > constraints;
        for( index_t k = 0; k < test.nb_samples; k++ )
        {
            ostrel::Point< dimension > point;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                point.set_value( d, unit( engine ) * test.side );
            }
            constraints.add_value_constraint( point, sampled( point, test.side ), test.weight );
        }
        // What the computer of the kind forwards to, so that the iterations can be read.
        const auto computer =
            ostrel::detail::create_fdm_system< dimension >( test.type, *grid, constraints );
        index_t run{ 0 };
        std::string name;
        for( auto _ : state )
        {
            name = absl::StrCat( "fit ", run++ );
            computer->compute_scalar_function( name );
        }
        const auto function = ostrel::RegularGridScalarFunction< dimension >::find( *grid, name );
        double max_error{ 0. };
        double sum_error{ 0. };
        for( index_t k = 0; k < constraints.nb_value_constraints(); k++ )
        {
            const auto error =
                std::fabs( interpolated( *grid, function, constraints.value_constraint_point( k ) )
                    - constraints.value_constraint_value( k ) );
            max_error = std::max( max_error, error );
            sum_error += error;
        }
        double grid_squares{ 0. };
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            const auto error = function.value( v ) - sampled( grid->point( v ), test.side );
            grid_squares += error * error;
        }
        state.counters["vertices"] = grid->nb_vertices();
        state.counters["samples"] = test.nb_samples;
        state.counters["weight"] = test.weight;
        state.counters["max_error"] = max_error;
        state.counters["mean_error"] = sum_error / test.nb_samples;
        state.counters["grid_rms_error"] =
            std::sqrt( grid_squares / static_cast< double >( grid->nb_vertices() ) );
        state.counters["iterations"] = computer->nb_iterations();
    }

    std::vector< Case > cases()
    {
        constexpr std::array< double, 4 > weights{ { 1., 10., 100., 1000. } };
        std::vector< Case > result;
        // Each kind, on a 64 x 64 grid of the unit square with 300 samples.
        for( const auto& kind : { std::make_pair( Type::laplacian, "Laplacian" ),
                 std::make_pair( Type::hessian, "Hessian" ),
                 std::make_pair( Type::curvature, "curvature" ) } )
        {
            for( const auto weight : weights )
            {
                result.push_back( { 2, kind.first, kind.second, 64, 1., 300, weight } );
            }
        }
        // Then one thing changed at a time, with the Hessian: a finer grid, a square of side
        // 10, four times the samples; a 32^3 grid of the unit cube, and of a cube of side 4.
        for( const auto weight : weights )
        {
            result.push_back( { 2, Type::hessian, "Hessian", 128, 1., 300, weight } );
        }
        for( const auto weight : { 0.1, 1., 10., 100. } )
        {
            result.push_back( { 2, Type::hessian, "Hessian", 64, 10., 300, weight } );
        }
        for( const auto weight : weights )
        {
            result.push_back( { 2, Type::hessian, "Hessian", 64, 1., 1200, weight } );
        }
        for( const auto weight : weights )
        {
            result.push_back( { 3, Type::hessian, "Hessian", 32, 1., 300, weight } );
        }
        for( const auto weight : { 5., 50. } )
        {
            result.push_back( { 3, Type::hessian, "Hessian", 32, 4., 300, weight } );
        }
        return result;
    }
} // namespace

int main( int argc, char** argv )
{
    return ostrel::bench::run_each_once(
        argc, argv, cases(),
        []( const Case& test ) {
            return absl::StrCat( "fit/", test.dimension, "D/", test.type_name, "/", test.resolution,
                "/side:", test.side, "/samples:", test.nb_samples, "/weight:", test.weight );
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
