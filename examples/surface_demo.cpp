#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "examples/demos.h"
#include "lumivar/basic/timer.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/testing/surface_fixtures.h"
#include "surface/convert_surface3d_into_2d.h"
#include "surface/detail/lscm.h"
#include "surface/fenric_surface.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;

    // The corner angles (radians) of a triangle, at local vertices 0, 1, 2.
    template < index_t dimension >
    std::array< double, 3 > corner_angles( const ostrel::Triangle< dimension >& triangle )
    {
        const auto& points = triangle.vertices();
        std::array< double, 3 > angles;
        for( local_index_t k = 0; k < 3; k++ )
        {
            const ostrel::Vector< dimension > next{ points[k], points[( k + 1 ) % 3] };
            const ostrel::Vector< dimension > previous{ points[k], points[( k + 2 ) % 3] };
            const auto cosine = next.dot( previous ) / ( next.length() * previous.length() );
            angles[k] = std::acos( std::max( -1., std::min( 1., cosine ) ) );
        }
        return angles;
    }

    struct AngleDistortion
    {
        double mean_degrees{ 0 };
        double max_degrees{ 0 };
    };

    // How far the map is from conformal: the change of every triangle corner's angle
    // between the surface and its flattening.
    AngleDistortion angle_distortion(
        const ostrel::TriangulatedSurface3D& surface, const ostrel::TriangulatedSurface2D& flat )
    {
        constexpr double degrees_per_radian = 180. / 3.14159265358979323846;
        AngleDistortion distortion;
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            const auto angles = corner_angles( surface.triangle( t ) );
            const auto flat_angles = corner_angles( flat.triangle( t ) );
            for( local_index_t k = 0; k < 3; k++ )
            {
                const auto change = std::fabs( angles[k] - flat_angles[k] ) * degrees_per_radian;
                distortion.mean_degrees += change;
                distortion.max_degrees = std::max( distortion.max_degrees, change );
            }
        }
        distortion.mean_degrees /= 3. * surface.nb_polygons();
        return distortion;
    }

    // Flattens the surface by the LSCM road, then prints its counts, the solver's work and
    // the angle distortion of the flattened surface.
    void flatten( const std::string& name, const ostrel::TriangulatedSurface3D& surface )
    {
        const ostrel::Timer timer;
        // The internal solver object is used directly to report its iteration count;
        // compute_LSCM_parameterization does exactly this.
        ostrel::detail::LSCM lscm{ surface, "uv" };
        lscm.solve();
        const auto elapsed = timer.duration();
        const auto flat = ostrel::convert_surface3d_into_2d( surface, "uv" );
        const auto distortion = angle_distortion( surface, *flat );
        std::cout << std::left << std::setw( 24 ) << name << std::right << std::setw( 9 )
                  << surface.nb_vertices() << std::setw( 11 ) << surface.nb_polygons()
                  << std::setw( 12 ) << lscm.nb_iterations() << std::setw( 10 ) << elapsed
                  << std::fixed << std::setprecision( 4 ) << std::setw( 16 )
                  << distortion.mean_degrees << std::setw( 15 ) << distortion.max_degrees
                  << std::defaultfloat << "\n";
    }
} // namespace

void run_surface_demo()
{
    std::cout << "== Surface parameterization (LSCM) ==\n";
    ostrel::FenricSurface::initialize();
    std::cout << "angle distortion: change of every triangle corner's angle between the "
                 "surface and its flattening, in degrees\n";
    std::cout << std::left << std::setw( 24 ) << "surface" << std::right << std::setw( 9 )
              << "vertices" << std::setw( 11 ) << "triangles" << std::setw( 12 )
              << "iterations" << std::setw( 10 ) << "time" << std::setw( 16 )
              << "mean distortion" << std::setw( 15 ) << "max distortion" << "\n";

    // A jittered plane patch turned in space: conformal up to rounding.
    ostrel::fixtures::TriangulatedPatchOptions patch;
    patch.nb_cells_x = 60;
    patch.nb_cells_y = 40;
    patch.cell_size = 0.05;
    patch.jitter = 0.2;
    patch.seed = 3;
    patch.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
        ostrel::Vector3D{ { 1, 2, 0.5 } }, 0.8, ostrel::Vector3D{ { 1, -2, 3 } } );
    flatten( "tilted jittered patch", *ostrel::fixtures::create_triangulated_patch( patch ) );

    // A sphere cap cannot be flattened without distortion; LSCM spreads it.
    ostrel::fixtures::SphereCapOptions cap;
    cap.cap_angle = 1.2;
    cap.nb_rings = 40;
    cap.nb_sectors = 96;
    flatten( "sphere cap (69 degrees)", *ostrel::fixtures::create_sphere_cap( cap ) );
}
