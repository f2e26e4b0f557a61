#pragma once

#include <array>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/types/optional.h>

#include "frame_field/detail/frame_field_parameterization_impl.h"
#include "frame_field/detail/parameterization_edge.h"
#include "lumivar/basic/common.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/model/block.h"
#include "lumivar/model/brep.h"

namespace ostrel
{
    namespace detail
    {
        // The solid vertex of every vertex of each Block's mesh, keyed by Block uuid.
        using BlockSolidVertices = absl::flat_hash_map< uuid, std::vector< index_t > >;

        // Throws LumivarException "[FrameFieldParameterization::compute_parameterization]
        // Every Block vertex must be linked to a vertex of the frame field" for a Block
        // vertex without a unique vertex, or with one beyond the solid's vertices.
        BlockSolidVertices block_solid_vertices( const BRep& brep, index_t nb_solid_vertices );

        // The first axis on which every point's coordinate lies within 1e-6 of one and the
        // same whole number, or nothing.
        absl::optional< local_index_t > shared_integer_axis(
            const std::array< Point2D, 2 >& points );
        absl::optional< local_index_t > shared_integer_axis(
            const std::array< Point3D, 3 >& points );

        // Writes the result of a solve into the attributes of the model's components:
        // per Block the facet flags and the corner parameters of every tetrahedron none of
        // whose facets is singular; per Surface the parameters of every triangle lying on a
        // whole level of a neighbouring Block's tetrahedron; per Line those of every edge
        // lying on a whole level of a neighbouring Surface's triangle. Elements left out
        // keep their previous corners.
        class ParameterizationResult
        {
        public:
            // All references must outlive the object: values and singular_facets are per
            // solid vertex and per solid facet.
            ParameterizationResult( FrameFieldParameterizationImpl& parameterization,
                ParameterValuesView values,
                const std::vector< bool >& singular_facets,
                const BlockSolidVertices& block_vertices,
                double inverse_size );

            // Blocks (entries created where missing, flags, then corners), then Surfaces,
            // then Lines: each pass reads what the one before wrote.
            void save();

            // Each adds the pair of every component of its kind that has none, then gives a
            // pair that its mesh no longer holds (removed by a delete operation) the elements
            // the mesh has gained since, so that the passes write within every attribute.
            void create_block_entries();
            void create_surface_entries();
            void create_line_entries();

            // Throws absl's bad_optional_access, before any flag is written, when a Block
            // facet is not a facet of the solid.
            void fill_block_singularities();
            void fill_block_corners();
            void fill_surface_attributes();
            void fill_line_attributes();

            // The parameters of the tetrahedron's four corners in the chart of its local
            // vertex 0: corner 0 is that vertex's values; corner k its vertex's values read
            // along vertex 0's axes, shifted by the whole-number jump of the edge 0 -> k.
            std::array< Point3D, 4 > tetrahedron_corner_parameters(
                const Block3D& block, const SolidMesh3D& mesh, index_t tetrahedron ) const;

        private:
            FrameFieldParameterizationImpl& parameterization_;
            ParameterValuesView values_;
            const std::vector< bool >& singular_facets_;
            const BlockSolidVertices& block_vertices_;
            double inverse_size_;
        };
    } // namespace detail
} // namespace ostrel
