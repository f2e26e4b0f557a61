#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

#include "examples/demos.h"
#include "frame_field/detail/frame_field_smoother_impl.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/field_lines.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/basic/timer.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::index_t;

    // The largest angle, in degrees, between a constrained Surface normal and the nearest
    // axis of its vertex's frame.
    double worst_normal_angle( const ostrel::FrameField& frame_field,
        const ostrel::detail::FrameFieldSmootherImpl& smoother )
    {
        constexpr double degrees_per_radian = 180. / 3.14159265358979323846;
        double worst{ 0 };
        for( const auto& constraint : smoother.constraints() )
        {
            const auto& frame = frame_field.frame( constraint.vertex );
            double best{ 0 };
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                const auto direction = frame.direction( d ).normalize();
                best = std::max( best, std::fabs( direction.dot( constraint.normal ) ) );
            }
            worst = std::max( worst, std::acos( std::min( 1., best ) ) * degrees_per_radian );
        }
        return worst;
    }

    // The number of meshes of an extraction, and of their vertices, then of their elements
    // if asked.
    template < typename Meshes, typename CountElements >
    std::string mesh_counts( const Meshes& meshes,
        const std::string& vertices,
        CountElements count_elements,
        const std::string& elements )
    {
        index_t nb_vertices{ 0 };
        index_t nb_elements{ 0 };
        for( const auto& mesh : meshes )
        {
            nb_vertices += mesh.second->nb_vertices();
            nb_elements += count_elements( *mesh.second );
        }
        auto result = std::to_string( meshes.size() ) + " meshes, "
                      + std::to_string( nb_vertices ) + " " + vertices;
        if( !elements.empty() )
        {
            result += ", " + std::to_string( nb_elements ) + " " + elements;
        }
        return result;
    }

    // Builds the frame field of the model, smooths it, traces its field lines, then
    // parameterizes it with one unit per length 'size' and extracts its integer grid,
    // printing the counts and times of each step.
    void run( const std::string& name, ostrel::BRep& brep, double size )
    {
        std::cout << name << ": " << brep.nb_blocks() << " Blocks, " << brep.nb_surfaces()
                  << " Surfaces, " << brep.nb_lines() << " Lines, " << brep.nb_corners()
                  << " Corners, " << brep.nb_unique_vertices() << " unique vertices\n";

        ostrel::Timer timer;
        ostrel::FrameField frame_field{ brep };
        std::cout << "  frame field:  " << frame_field.solid().nb_vertices() << " vertices, "
                  << frame_field.solid().nb_polyhedra() << " tetrahedra, in "
                  << timer.duration() << "\n";

        timer.reset();
        ostrel::detail::FrameFieldSmootherImpl smoother{ frame_field };
        smoother.initialize_frame_field();
        std::cout << "  smoothing:    " << smoother.constraints().size()
                  << " normal constraints, " << smoother.matrix().rows() << " x "
                  << smoother.matrix().cols() << " system, "
                  << smoother.nb_solve_iterations() << " solver iterations, in "
                  << timer.duration() << "; worst normal-to-axis angle " << std::fixed
                  << std::setprecision( 4 ) << worst_normal_angle( frame_field, smoother )
                  << std::defaultfloat << " degrees\n";

        timer.reset();
        ostrel::FieldLines field_lines{ frame_field };
        const auto curve = field_lines.compute_lines();
        std::cout << "  field lines:  " << curve->nb_edges() / 10 << " lines ("
                  << curve->nb_vertices() << " points, " << curve->nb_edges() << " edges) in "
                  << timer.duration() << "\n";

        timer.reset();
        ostrel::FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( size );
        std::cout << "  parameterization, one unit per " << size << ": in "
                  << timer.duration() << "\n";

        // Nothing is merged: a grid point or cell comes once per element that finds it.
        std::cout << "  integer grid (once per element that finds each item):\n";
        timer.reset();
        const auto points = parameterization.extract_points();
        std::cout << "    points:       "
                  << mesh_counts(
                         points, "points", []( const ostrel::PointSet3D& ) { return 0; }, "" )
                  << ", in " << timer.duration() << "\n";
        timer.reset();
        const auto edges = parameterization.extract_edges();
        std::cout << "    edges:        "
                  << mesh_counts( edges, "vertices",
                         []( const ostrel::EdgedCurve3D& mesh ) { return mesh.nb_edges(); },
                         "edges" )
                  << ", in " << timer.duration() << "\n";
        timer.reset();
        const auto quadrangles = parameterization.extract_quadrangles();
        std::cout << "    quadrangles:  "
                  << mesh_counts( quadrangles, "vertices",
                         []( const ostrel::PolygonalSurface3D& mesh ) {
                             return mesh.nb_polygons();
                         },
                         "quadrangles" )
                  << ", in " << timer.duration() << "\n";
        timer.reset();
        const auto hexahedra = parameterization.extract_hexahedra();
        std::cout << "    hexahedra:    "
                  << mesh_counts( hexahedra, "vertices",
                         []( const ostrel::HybridSolid3D& mesh ) {
                             return mesh.nb_polyhedra();
                         },
                         "hexahedra" )
                  << ", in " << timer.duration() << "\n";
    }
} // namespace

void run_frame_field_demo()
{
    std::cout << "== Frame field ==\n";
    ostrel::FenricFrameField::initialize();

    ostrel::fixtures::BoxModelOptions tilted;
    tilted.nb_cells = { { 16, 16, 16 } };
    tilted.cell_size = 0.25;
    tilted.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
        ostrel::Vector3D{ { 1, 2, 3 } }, 0.6, ostrel::Vector3D{ { 5, 0, -2 } } );
    auto tilted_box = ostrel::fixtures::create_box_model( tilted );
    run( "tilted box, 16^3 cells", tilted_box.brep, tilted.cell_size );

    ostrel::fixtures::BoxModelOptions two_boxes;
    two_boxes.nb_cells = { { 8, 8, 8 } };
    auto two_box = ostrel::fixtures::create_two_box_model( two_boxes );
    run( "two boxes sharing a face, 2 x 8^3 cells", two_box.brep, two_boxes.cell_size );

    // Every vertex of a one-cell box is a Corner: its edges are split first.
    ostrel::fixtures::BoxModelOptions one_cell;
    one_cell.nb_cells = { { 1, 1, 1 } };
    auto one_cell_box = ostrel::fixtures::create_box_model( one_cell );
    run( "one-cell box", one_cell_box.brep, one_cell.cell_size );
}
