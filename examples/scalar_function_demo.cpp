/*
 * Fits a scalar function on a regular grid of the unit cube to 1500 random samples of a smooth
 * function, once with each of six computer kinds. For each kind it prints the time taken, and the
 * RMS and maximum error at the samples. The error is measured by trilinear interpolation of the
 * computed vertex values at each sample point. The logger is held at warnings during the runs and
 * set back to info at the end.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <random>
#include <string>
#include <utility>

#include "demos.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/timer.h"
#include "lumivar/mesh/grid.h"
#include "lumivar/mesh/regular_grid.h"
#include "lumivar/mesh/regular_grid_scalar_function.h"
#include "scalar_function/create_scalar_function_computer.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/fenric_scalar_function.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;
    using Type = ostrel::RegularGridScalarFunctionComputerType;

    double smooth_function( const ostrel::Point3D& p )
    {
        // For example, it gives 0 at the origin, and 0.5 at (0, 0, 1).
        return std::sin( 2. * p.value( 0 ) ) * std::cos( p.value( 1 ) )
            + 0.5 * p.value( 2 ) * p.value( 2 );
    }

    // The function's trilinear interpolation at a point of the grid, in the first cell that
    // holds it: each corner's value weighted by the product, along every axis, of the
    // point's relative distance to the opposite side of the cell.
    double interpolate(
        const ostrel::RegularGridScalarFunction3D& function, const ostrel::Point3D& point )
    {
        const auto& grid = function.grid();
        // A point on a face shared by several cells takes the first one listed.
        const auto cell = grid.cells( point ).front();
        const auto lowest = grid.grid_point( grid.cell_vertex_indices( cell, 0 ) );
        std::array< double, 3 > local;
        for( local_index_t d = 0; d < 3; d++ )
        {
            // The relative offset along axis d, between 0 and 1 inside the cell.
            local[d] =
                ( point.value( d ) - lowest.value( d ) ) / grid.cell_length_in_direction( d );
        }
        double value{ 0. };
        for( local_index_t corner = 0; corner < ostrel::Grid3D::nb_cell_vertices; corner++ )
        {
            double weight{ 1. };
            for( local_index_t d = 0; d < 3; d++ )
            {
                // Bit d of the corner number picks the upper side along axis d. With local (0.25,
                // 0.5, 0), corner 1 weighs 0.25 * 0.5 * 1 = 0.125.
                weight *= ( ( corner >> d ) & 1 ) ? local[d] : 1. - local[d];
            }
            value += weight * function.value( grid.cell_vertex( cell, corner ) );
        }
        return value;
    }
} // namespace

void run_scalar_function_demo()
{
    std::cout << "== Scalar function on a regular grid ==\n";
    ostrel::FenricScalarFunction::initialize();
    // The demo prints its own summary lines.
    ostrel::Logger::set_level( ostrel::Logger::Level::warn );

    const std::array< index_t, 3 > nb_vertices{ 17, 17, 17 };
    // Seventeen vertices 1/16 apart make 16 cells per axis, covering [0, 1] on each axis.
    const auto grid = ostrel::RegularGrid3D::create(
        ostrel::Point3D{ { 0., 0., 0. } }, nb_vertices, { 1. / 16, 1. / 16, 1. / 16 } );

    ostrel::DataConstraintManager3D constraints;
    // The fixed seed draws the same samples on every run, so the printed errors can be compared
    // between runs.
    std::mt19937_64 engine{ 42 };
    std::uniform_real_distribution< double > unit{ 0., 1. };
    const index_t nb_constraints = 1500;
    for( index_t k = 0; k < nb_constraints; k++ )
    {
        // All coordinates fall in [0, 1), so each sample lies inside the grid, as interpolate
        // needs.
        const ostrel::Point3D point{ { unit( engine ), unit( engine ), unit( engine ) } };
        constraints.add_value_constraint( point, smooth_function( point ), 10. );
    }
    std::cout << "grid " << nb_vertices[0] << " x " << nb_vertices[1] << " x " << nb_vertices[2]
              << " vertices, " << nb_constraints
              << " constraints of weight 10 sampled from sin(2x) cos(y) + z^2 / 2\n";

    const std::array< std::pair< Type, const char* >, 6 > kinds{ {
        { Type::laplacian, "laplacian" },
        { Type::hessian, "hessian" },
        { Type::curvature, "curvature" },
        { Type::boundary_free_laplacian, "boundary_free_laplacian" },
        { Type::boundary_free_hessian, "boundary_free_hessian" },
        { Type::boundary_free_curvature, "boundary_free_curvature" },
    } };
    std::cout << "error at the constraints: interpolated function minus constraint value\n";
    std::cout << std::left << std::setw( 26 ) << "computer" << std::right << std::setw( 10 )
              << "time" << std::setw( 16 ) << "RMS error" << std::setw( 16 ) << "max error"
              << "\n";
    for( const auto& kind : kinds )
    {
        // The timer covers creating the computer and computing the function, but not the error
        // loop.
        const ostrel::Timer timer;
        auto computer =
            ostrel::create_scalar_function_computer< 3 >( kind.first, *grid, constraints );
        computer->use_constraint_value_preconditioning();
        const auto function =
            computer->compute_scalar_function( std::string{ "f_" } + kind.second );
        const auto elapsed = timer.duration();
        double sum_squares{ 0. };
        double max_error{ 0. };
        for( index_t k = 0; k < nb_constraints; k++ )
        {
            const auto error =
                std::fabs( interpolate( function, constraints.value_constraint_point( k ) )
                    - constraints.value_constraint_value( k ) );
            sum_squares += error * error;
            max_error = std::max( max_error, error );
        }
        std::cout << std::left << std::setw( 26 ) << kind.second << std::right << std::setw( 10 )
                  << elapsed << std::scientific << std::setprecision( 3 ) << std::setw( 16 )
                  << std::sqrt( sum_squares / nb_constraints ) << std::setw( 16 ) << max_error
                  << std::defaultfloat << std::setprecision( 6 ) << "\n";
    }
    ostrel::Logger::set_level( ostrel::Logger::Level::info );
}
