// Calls each installed library once and checks what comes back: a frame field on a
// one-tetrahedron model, a scalar function that reproduces a linear function, and the
// flattening of a planar patch. Exits with 1 when a result is wrong.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "frame_field/fenric_frame_field.h"
#include "frame_field/frame_field.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/regular_grid.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/model/block.h"
#include "lumivar/model/brep.h"
#include "lumivar/model/brep_builder.h"
#include "scalar_function/create_scalar_function_computer.h"
#include "scalar_function/data_constraint_manager.h"
#include "scalar_function/fenric_scalar_function.h"
#include "surface/convert_surface3d_into_2d.h"
#include "surface/fenric_surface.h"
#include "surface/lscm_parameterization.h"

namespace
{
    using ostrel::index_t;

    // Prints one status line and hands the flag back, so each test can return its own result.
    bool check( bool ok, const char* what )
    {
        std::cout << ( ok ? "ok:     " : "FAILED: " ) << what << "\n";
        return ok;
    }

    // A model of one Block meshed with one tetrahedron: the frame field's solid holds it.
    bool frame_field()
    {
        ostrel::FenricFrameField::initialize();
        ostrel::BRep brep;
        ostrel::BRepBuilder builder{ brep };
        auto tetrahedron = ostrel::TetrahedralSolid3D::create();
        auto mesh = ostrel::TetrahedralSolidBuilder3D::create( *tetrahedron );
        // The four corners of the unit tetrahedron, at mesh vertices 0 to 3, which the next line
        // joins into one tetrahedron.
        mesh->create_point( ostrel::Point3D{ { 0, 0, 0 } } );
        mesh->create_point( ostrel::Point3D{ { 1, 0, 0 } } );
        mesh->create_point( ostrel::Point3D{ { 0, 1, 0 } } );
        mesh->create_point( ostrel::Point3D{ { 0, 0, 1 } } );
        mesh->create_tetrahedron( { 0, 1, 2, 3 } );
        const auto block = builder.add_block( std::move( tetrahedron ) );
        // Each of the block's 4 mesh vertices is tied to the unique vertex with the same index, so
        // vertex v of the component maps to unique vertex v.
        builder.create_unique_vertices( 4 );
        for( index_t v = 0; v < 4; v++ )
        {
            builder.set_unique_vertex( { brep.block( block ).component_id(), v }, v );
        }
        // The field is built from the whole model, so its solid should hold the block's single
        // tetrahedron with its 4 vertices.
        const ostrel::FrameField field{ brep };
        return check( field.solid().nb_vertices() == 4 && field.solid().nb_polyhedra() == 1,
            "frame field: the solid of a one-tetrahedron model" );
    }

    // Constraints sampled from a linear function on a 5 x 5 grid: the Laplacian computer
    // gives it back at every grid vertex.
    bool scalar_function()
    {
        ostrel::FenricScalarFunction::initialize();
        // For example, at (0.1, 0.2) it gives 1 + 0.2 - 0.2 = 1.0.
        const auto linear = []( const ostrel::Point2D& p ) {
            return 1. + 2. * p.value( 0 ) - p.value( 1 );
        };
        // With 5 vertices per axis one unit apart, the grid spans [0, 4] x [0, 4], while every
        // constraint below lies in its first cell.
        const auto grid =
            ostrel::RegularGrid2D::create( ostrel::Point2D{ { 0, 0 } }, { 5, 5 }, { 1, 1 } );
        ostrel::DataConstraintManager2D constraints;
        for( const auto& point : { ostrel::Point2D{ { 0.1, 0.2 } }, ostrel::Point2D{ { 0.9, 0.1 } },
                 ostrel::Point2D{ { 0.5, 0.7 } }, ostrel::Point2D{ { 0.2, 0.9 } },
                 ostrel::Point2D{ { 0.6, 0.4 } } } )
        {
            // Every sample gets the same weight 1, with its value taken from the linear function.
            constraints.add_value_constraint( point, linear( point ), 1. );
        }
        auto computer = ostrel::create_scalar_function_computer< 2 >(
            ostrel::RegularGridScalarFunctionComputerType::laplacian, *grid, constraints );
        const auto function = computer->compute_scalar_function( "linear" );
        double error{ 0 };
        // Keeps the largest absolute gap between the computed value and the exact one over all 25
        // vertices.
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            error =
                std::max( error, std::fabs( function.value( v ) - linear( grid->point( v ) ) ) );
        }
        return check( error < 1e-6, "scalar function: a linear function is reproduced" );
    }

    // A planar 3 x 3 patch flattens without changing its triangles' shapes.
    bool surface()
    {
        ostrel::FenricSurface::initialize();
        auto patch = ostrel::TriangulatedSurface3D::create();
        auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *patch );
        for( index_t j = 0; j < 3; j++ )
        {
            for( index_t i = 0; i < 3; i++ )
            {
                // Vertex i + 3 j lies on the plane z = 0.5 x + 0.25 y, so the patch is flat but
                // tilted.
                builder->create_point( ostrel::Point3D{ { 1. * i, 1. * j, 0.5 * i + 0.25 * j } } );
            }
        }
        for( index_t j = 0; j < 2; j++ )
        {
            for( index_t i = 0; i < 2; i++ )
            {
                // Each of the 4 squares is cut along its diagonal from v to v + 4, for example (0,
                // 1, 4) and (0, 4, 3) when v = 0, which gives 8 triangles.
                const index_t v = i + 3 * j;
                builder->create_triangle( { v, v + 1, v + 4 } );
                builder->create_triangle( { v, v + 4, v + 3 } );
            }
        }
        builder->compute_polygon_adjacencies();
        // The flattened coordinates are written to the vertex attribute "uv", which the conversion
        // then reads.
        ostrel::compute_LSCM_parameterization( *patch, "uv" );
        const auto flat = ostrel::convert_surface3d_into_2d( *patch, "uv" );
        // A similarity scales every length by one factor.
        const auto ratio = []( const auto& mesh, index_t a, index_t b, index_t c ) {
            return ostrel::point_point_distance( mesh.point( a ), mesh.point( b ) )
                / ostrel::point_point_distance( mesh.point( a ), mesh.point( c ) );
        };
        // Vertices 0, 8 and 2 sit at (0,0,0), (2,2,1.5) and (2,0,1), so the 3D ratio is
        // sqrt(10.25) / sqrt(5), about 1.432, and the flat one must match it.
        const auto error = std::fabs( ratio( *patch, 0, 8, 2 ) - ratio( *flat, 0, 8, 2 ) );
        return check( flat->nb_polygons() == 8 && error < 1e-6,
            "surface: a planar patch flattens to a similar one" );
    }
} // namespace

int main()
{
    // Bitwise & rather than && runs all three tests even after one fails, so every status line is
    // printed.
    const bool ok = frame_field() & scalar_function() & surface();
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
