#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

#include "demo_inputs.h"
#include "demos.h"
#include "lumivar/basic/timer.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "surface/convert_surface3d_into_2d.h"
#include "surface/fenric_surface.h"
#include "surface/lscm_parameterization.h"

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

    // How far the map is from conformal: the change of every triangle corner's angle
    // between the surface and its flattening (same triangles, same order).
    AngleSummary angle_distortion(
        const ostrel::TriangulatedSurface3D& surface, const ostrel::TriangulatedSurface2D& flat )
    {
        AngleSummary distortion;
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            const auto angles = corner_angles( surface.triangle( t ) );
            const auto flat_angles = corner_angles( flat.triangle( t ) );
            for( local_index_t k = 0; k < 3; k++ )
            {
                distortion.add( std::fabs( angles[k] - flat_angles[k] ) );
            }
        }
        return distortion;
    }

    // Flattens the surface by LSCM into its vertex attribute "uv", then prints its counts,
    // the time taken and the angle distortion of the flattened surface.
    void flatten( const std::string& name, const ostrel::TriangulatedSurface3D& surface )
    {
        const ostrel::Timer timer;
        ostrel::compute_LSCM_parameterization( surface, "uv" );
        const auto elapsed = timer.duration();
        const auto flat = ostrel::convert_surface3d_into_2d( surface, "uv" );
        std::cout << std::left << std::setw( 28 ) << name << std::right << std::setw( 9 )
                  << surface.nb_vertices() << std::setw( 11 ) << surface.nb_polygons()
                  << std::setw( 10 ) << elapsed << "   " << angle_distortion( surface, *flat )
                  << "\n";
    }
} // namespace

void run_surface_demo()
{
    std::cout << "== Surface parameterization (LSCM) ==\n";
    ostrel::FenricSurface::initialize();
    std::cout << "angle distortion: change of every triangle corner's angle between the "
                 "surface and its flattening\n";
    std::cout << std::left << std::setw( 28 ) << "surface" << std::right << std::setw( 9 )
              << "vertices" << std::setw( 11 ) << "triangles" << std::setw( 10 ) << "time"
              << "   angle distortion\n";

    // A jittered plane patch turned in space: conformal up to rounding.
    RigidMotion tilt;
    tilt.axis = ostrel::Vector3D{ { 1., 2., 0.5 } };
    tilt.angle = 0.8;
    tilt.translation = ostrel::Vector3D{ { 1., -2., 3. } };
    flatten( "tilted jittered patch", *create_jittered_patch( 60, 40, 0.05, 0.2, 3, tilt ) );

    // A sphere cap cannot be flattened without distortion; LSCM spreads it.
    flatten( "sphere cap (69 degrees)", *create_sphere_cap( 1.2, 40, 96 ) );
}
