#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include "frame_field/frame_field.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/model/brep.h"
#include "lumivar/testing/model_fixtures.h"
#include "shared/frame.h"

// Fixtures and checks shared by the parameterization tests.
namespace ostrel
{
    namespace fixtures
    {
        inline BoxModel parameterization_box( const std::array< index_t, 3 >& nb_cells,
            double cell_size,
            const RigidTransform& transform = RigidTransform{},
            bool shuffle = false )
        {
            BoxModelOptions options;
            options.nb_cells = nb_cells;
            options.cell_size = cell_size;
            options.transform = transform;
            options.shuffle = shuffle;
            options.seed = 11;
            return create_box_model( options );
        }

        // A frame whose directions are those of the given one, reordered and flipped.
        inline Frame3D signed_permutation( const Frame3D& frame,
            const std::array< local_index_t, 3 >& order,
            const std::array< double, 3 >& signs )
        {
            Frame3D result;
            for( local_index_t d = 0; d < 3; d++ )
            {
                result.set_direction( d, frame.direction( order[d] ) * signs[d] );
            }
            return result;
        }

        // Replaces every frame by a signed permutation of itself, drawn at random among the
        // 48 (reflections included); same seed, same frames.
        inline void permute_frames( FrameField& frame_field, std::uint32_t seed )
        {
            std::mt19937 random{ seed };
            std::bernoulli_distribution flip{ 0.5 };
            for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
            {
                std::array< local_index_t, 3 > order{ { 0, 1, 2 } };
                std::shuffle( order.begin(), order.end(), random );
                std::array< double, 3 > signs;
                for( auto& sign : signs )
                {
                    sign = flip( random ) ? -1. : 1.;
                }
                frame_field.set_frame(
                    v, signed_permutation( frame_field.frame( v ), order, signs ) );
            }
        }

        // Every frame turned by the rotation of the transform.
        inline void rotate_frames( FrameField& frame_field, const RigidTransform& transform )
        {
            for( index_t v = 0; v < frame_field.solid().nb_vertices(); v++ )
            {
                Frame3D frame;
                for( local_index_t d = 0; d < 3; d++ )
                {
                    frame.set_direction(
                        d, transform.rotate( frame_field.frame( v ).direction( d ) ) );
                }
                frame_field.set_frame( v, frame );
            }
        }

        // How far the stored corners of a Block tetrahedron are from the chart of the frame
        // of its local vertex 0 (orthonormal frames): corner k, coordinate i, should be
        // direction i of that frame dotted with the position of vertex k, over size, plus one
        // whole number per coordinate, the same for the four corners.
        inline double chart_error( const BRep& brep,
            const Block3D& block,
            const FrameField& frame_field,
            const std::array< Point3D, 4 >& corners,
            index_t tetrahedron,
            double size )
        {
            const auto& mesh = block.get_mesh();
            const auto vertex0 = mesh.polyhedron_vertex( { tetrahedron, 0 } );
            const auto& frame =
                frame_field.frame( brep.unique_vertex( { block.component_id(), vertex0 } ) );
            double error{ 0 };
            for( local_index_t i = 0; i < 3; i++ )
            {
                const Vector3D axis = frame.direction( i );
                const auto shift =
                    corners[0].value( i ) - axis.dot( Vector3D{ mesh.point( vertex0 ) } ) / size;
                error = std::max( error, std::fabs( shift - std::round( shift ) ) );
                for( local_index_t k = 1; k < 4; k++ )
                {
                    const auto vertex = mesh.polyhedron_vertex( { tetrahedron, k } );
                    const auto shift_k =
                        corners[k].value( i ) - axis.dot( Vector3D{ mesh.point( vertex ) } ) / size;
                    error = std::max( error, std::fabs( shift_k - shift ) );
                }
            }
            return error;
        }
    } // namespace fixtures
} // namespace ostrel
