#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/model/brep.h"
#include "shared/frame.h"

// Checks shared by the frame-field tests.
namespace ostrel
{
    namespace fixtures
    {
        constexpr double ONE_DEGREE_COSINE = 0.99984769515639127;

        // Signed volume of a tetrahedron of the solid (positive when well oriented).
        inline double tetrahedron_volume( const SolidMesh3D& solid, index_t tetrahedron )
        {
            std::array< Point3D, 4 > points;
            for( local_index_t k = 0; k < 4; k++ )
            {
                points[k] = solid.point( solid.polyhedron_vertex( { tetrahedron, k } ) );
            }
            const Vector3D a{ points[0], points[1] };
            const Vector3D b{ points[0], points[2] };
            const Vector3D c{ points[0], points[3] };
            return a.dot( b.cross( c ) ) / 6.;
        }

        inline double total_volume( const SolidMesh3D& solid )
        {
            double volume{ 0 };
            for( index_t t = 0; t < solid.nb_polyhedra(); t++ )
            {
                volume += tetrahedron_volume( solid, t );
            }
            return volume;
        }

        // Vertices of the Block's tetrahedron that are also vertices of a model Corner.
        inline index_t nb_corner_vertices(
            const BRep& brep, const Block3D& block, index_t tetrahedron )
        {
            index_t count{ 0 };
            for( local_index_t k = 0; k < 4; k++ )
            {
                const auto v = block.get_mesh().polyhedron_vertex( { tetrahedron, k } );
                const auto unique_vertex = brep.unique_vertex( { block.component_id(), v } );
                if( brep.has_component_mesh_vertices(
                        unique_vertex, Corner3D::component_type_static() ) )
                {
                    count++;
                }
            }
            return count;
        }

        // The largest |cosine| between a direction of the frame and the vector: 1 when an
        // axis of the frame lies along it.
        inline double best_alignment( const Frame3D& frame, const Vector3D& vector )
        {
            double best{ 0 };
            for( local_index_t d = 0; d < 3; d++ )
            {
                const auto& direction = frame.direction( d );
                best = std::max( best,
                    std::fabs( direction.dot( vector ) )
                        / ( direction.length() * vector.length() ) );
            }
            return best;
        }

        // The largest deviation of the frame from orthonormality.
        inline double orthonormality_error( const Frame3D& frame )
        {
            double error{ 0 };
            for( local_index_t i = 0; i < 3; i++ )
            {
                for( local_index_t j = 0; j < 3; j++ )
                {
                    const auto expected = i == j ? 1. : 0.;
                    const auto dot = frame.direction( i ).dot( frame.direction( j ) );
                    error = std::max( error, std::fabs( dot - expected ) );
                }
            }
            return error;
        }
    } // namespace fixtures
} // namespace ostrel
