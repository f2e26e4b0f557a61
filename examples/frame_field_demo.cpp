#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "demo_inputs.h"
#include "demos.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/field_lines.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/basic/timer.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/model/brep.h"

namespace
{
    using ostrel::index_t;

    // "1 Block", "2 Blocks".
    std::string counted( std::size_t count, const std::string& one, const std::string& several )
    {
        return std::to_string( count ) + " " + ( count == 1 ? one : several );
    }

    // The angle between the normal of every Surface vertex and the nearest axis of the frame
    // at that vertex (solid vertex u is unique vertex u).
    AngleSummary normal_to_axis_angles( const ostrel::FrameField& frame_field )
    {
        AngleSummary angles;
        const auto& brep = frame_field.brep();
        for( const auto& surface : brep.surfaces() )
        {
            const auto& mesh = surface.get_mesh();
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                const auto normal = mesh.polygon_vertex_normal( v );
                if( !normal )
                {
                    continue;
                }
                const auto& frame =
                    frame_field.frame( brep.unique_vertex( { surface.component_id(), v } ) );
                double alignment{ 0 };
                for( ostrel::local_index_t d = 0; d < 3; d++ )
                {
                    alignment = std::max( alignment,
                        std::fabs( frame.direction( d ).normalize().dot( normal.value() ) ) );
                }
                angles.add( std::acos( std::min( 1., alignment ) ) );
            }
        }
        return angles;
    }

    // The number of distinct places among the places of one mesh's items. The extraction
    // gives a grid item once per element that finds it, each time at nearly the same place,
    // while in a grid without distortion the distinct items of one mesh are at least one
    // grid unit apart: places within a quarter unit are taken as one.
    index_t count_distinct( const std::vector< ostrel::Point3D >& places, double unit )
    {
        // A key is the cell of a lattice of step unit / 4: the copies of an item fall in
        // neighbouring cells, two distinct items at least two cells apart on some axis.
        using Key = std::array< long long, 3 >;
        std::set< Key > seen;
        index_t count{ 0 };
        for( const auto& place : places )
        {
            Key key;
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                key[d] = std::llround( std::floor( place.value( d ) / ( unit / 4 ) ) );
            }
            bool known{ false };
            for( int neighbour = 0; neighbour < 27 && !known; neighbour++ )
            {
                Key near_key = key;
                for( int d = 0, step = 1; d < 3; d++, step *= 3 )
                {
                    near_key[d] += neighbour / step % 3 - 1;
                }
                known = seen.count( near_key ) > 0;
            }
            if( !known )
            {
                count++;
            }
            seen.insert( key );
        }
        return count;
    }

    // One line of the integer grid: items found, distinct items, meshes, time. An item of a
    // mesh is located by its centre.
    template < typename Meshes, typename CountItems, typename ItemCentre >
    void print_extraction( const std::string& label,
        const Meshes& meshes,
        const std::string& elapsed,
        double size,
        CountItems nb_items,
        ItemCentre item_centre )
    {
        index_t nb_found{ 0 };
        index_t nb_distinct{ 0 };
        for( const auto& mesh : meshes )
        {
            const index_t nb = nb_items( *mesh.second );
            std::vector< ostrel::Point3D > centres;
            for( index_t item = 0; item < nb; item++ )
            {
                centres.push_back( item_centre( *mesh.second, item ) );
            }
            nb_found += nb;
            nb_distinct += count_distinct( centres, size );
        }
        std::cout << "    " << std::left << std::setw( 12 ) << label + ":" << std::right
                  << std::setw( 7 ) << nb_found << " found, " << std::setw( 5 ) << nb_distinct
                  << " distinct (" << counted( meshes.size(), "mesh", "meshes" ) << "), in "
                  << elapsed << "\n";
    }

    // Builds the frame field of the model (which splits its Corner-to-Corner edges in
    // place), smooths it, traces its field lines, then parameterizes it with one unit per
    // length 'size' and extracts its integer grid, printing the counts, times and quality of
    // each step.
    void run( const std::string& name, ostrel::BRep& brep, double size )
    {
        std::cout << name << ": " << counted( brep.nb_blocks(), "Block", "Blocks" ) << ", "
                  << counted( brep.nb_surfaces(), "Surface", "Surfaces" ) << ", "
                  << counted( brep.nb_lines(), "Line", "Lines" ) << ", "
                  << counted( brep.nb_corners(), "Corner", "Corners" ) << ", "
                  << counted( brep.nb_unique_vertices(), "unique vertex", "unique vertices" )
                  << "\n";

        ostrel::Timer timer;
        ostrel::FrameField frame_field{ brep };
        std::cout << "  frame field:       " << frame_field.solid().nb_vertices() << " vertices, "
                  << frame_field.solid().nb_polyhedra() << " tetrahedra, in " << timer.duration()
                  << "\n";

        timer.reset();
        ostrel::FrameFieldSmoother{ frame_field }.initialize_frame_field();
        std::cout << "  smoothing:         in " << timer.duration() << "\n";
        const auto angles = normal_to_axis_angles( frame_field );
        std::cout << "    normal-to-axis angle at " << angles.count()
                  << " Surface vertices: " << angles << "\n";

        timer.reset();
        const auto curve = ostrel::FieldLines{ frame_field }.compute_lines();
        // Every line is 11 points and 10 edges.
        std::cout << "  field lines:       " << curve->nb_edges() / 10 << " lines ("
                  << curve->nb_vertices() << " points, " << curve->nb_edges() << " edges) in "
                  << timer.duration() << "\n";

        timer.reset();
        ostrel::FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( size );
        std::cout << "  parameterization:  one unit per " << size << ", in " << timer.duration()
                  << "\n";

        std::cout << "  integer grid (each item found once per element that reaches it):\n";
        timer.reset();
        const auto points = parameterization.extract_points();
        print_extraction(
            "points", points, timer.duration(), size,
            []( const ostrel::PointSet3D& mesh ) { return mesh.nb_vertices(); },
            []( const ostrel::PointSet3D& mesh, index_t v ) { return mesh.point( v ); } );
        timer.reset();
        const auto edges = parameterization.extract_edges();
        print_extraction(
            "edges", edges, timer.duration(), size,
            []( const ostrel::EdgedCurve3D& mesh ) { return mesh.nb_edges(); },
            []( const ostrel::EdgedCurve3D& mesh, index_t e ) {
                const auto& ends = mesh.edge_vertices( e );
                return ( mesh.point( ends[0] ) + mesh.point( ends[1] ) ) / 2.;
            } );
        timer.reset();
        const auto quadrangles = parameterization.extract_quadrangles();
        print_extraction(
            "quadrangles", quadrangles, timer.duration(), size,
            []( const ostrel::PolygonalSurface3D& mesh ) { return mesh.nb_polygons(); },
            []( const ostrel::PolygonalSurface3D& mesh, index_t q ) {
                return mesh.polygon_barycenter( q );
            } );
        timer.reset();
        const auto hexahedra = parameterization.extract_hexahedra();
        print_extraction(
            "hexahedra", hexahedra, timer.duration(), size,
            []( const ostrel::HybridSolid3D& mesh ) { return mesh.nb_polyhedra(); },
            []( const ostrel::HybridSolid3D& mesh, index_t h ) {
                return mesh.polyhedron_barycenter( h );
            } );
    }
} // namespace

void run_frame_field_demo()
{
    std::cout << "== Frame field ==\n";
    ostrel::FenricFrameField::initialize();

    RigidMotion tilt;
    tilt.axis = ostrel::Vector3D{ { 1., 2., 3. } };
    tilt.angle = 0.6;
    tilt.translation = ostrel::Vector3D{ { 5., 0., -2. } };
    auto tilted_box = create_box_model( { { 20, 16, 12 } }, 0.25, tilt );
    run( "tilted box, 20 x 16 x 12 cells of side 0.25", tilted_box, 0.25 );

    // Half a mesh cell per parameter unit: the integer grid is finer than the mesh.
    auto box = create_box_model( { { 12, 8, 8 } }, 1., RigidMotion{} );
    run( "box, 12 x 8 x 8 cells of side 1", box, 0.5 );

    // Every vertex of a one-cell box is a Corner: its edges are split first.
    auto one_cell_box = create_box_model( { { 1, 1, 1 } }, 1., RigidMotion{} );
    run( "one-cell box", one_cell_box, 1. );
}
