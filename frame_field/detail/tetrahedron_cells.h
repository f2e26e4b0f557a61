#pragma once

#include <array>

#include <absl/types/optional.h>
#include <absl/types/span.h>

#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/bounding_box.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "shared/frame.h"

namespace ostrel
{
    namespace detail
    {
        // The unit cube of the given centre (integers plus 0.5) in a Block, searched from the
        // seed tetrahedron (none of its facets singular, its parameter tetrahedron within the
        // grid tolerance of the centre). Breadth first from the seed across the facets whose
        // parameter triangles meet the cube, each tetrahedron reached is unfolded into the
        // chart of the tetrahedron that reached it and stored so; each corner goes to the
        // first tetrahedron reached that holds it and is mapped into space through it.
        // Present only when all eight corners were found and no tetrahedron with a singular
        // facet was reached. The rewritten corners stay, whatever the result. The mesh's
        // facets must be enabled.
        absl::optional< GridCell3D > find_block_cell( const TetrahedralSolid3D& mesh,
            const ParameterizationAttributes< 3 >& attributes,
            const Point3D& centre,
            index_t seed );

        // Whether a box meets the triangles of a tetrahedron's corners, as
        // BoundingBox::intersects answers: triangles that its first test (the box's axes)
        // separates, and those with a vertex inside the box, are settled without it.
        class BoxFacetTest
        {
        public:
            BoxFacetTest(
                const BoundingBox3D& box, const ParameterizationAttributes< 3 >::Corners& corners );

            // The triangle of the corners of these local indices.
            bool meets( const std::array< local_index_t, 3 >& triangle ) const;

        private:
            const BoundingBox3D& box_;
            const ParameterizationAttributes< 3 >::Corners& corners_;
            // Per corner, bit d when it lies below the box on axis d, bit 3 + d when above.
            std::array< unsigned, 4 > sides_;
        };

        // Whether a facet of the tetrahedron is flagged. Throws absl's bad_optional_access
        // when a facet is missing from the mesh's facets.
        bool has_singular_facet( const SolidMesh3D& mesh,
            const VariableAttribute< bool >& singularities,
            index_t tetrahedron );

        // Rewrites the stored corners of the neighbour across the facet (its three vertices,
        // in the tetrahedron's facet order) in the tetrahedron's chart: the three shared
        // vertices take the tetrahedron's values; the opposite vertex keeps its place
        // relative to the facet, turned and moved with it, and lands on the far side of it
        // from the tetrahedron's own opposite vertex (a neighbour whose chart is mirrored is
        // reflected back). Throws LumivarException "[Point::operator/] Cannot divide Point
        // by something close to zero" when the facet is degenerate in either chart, and
        // absl's bad_optional_access when a vertex is not where it should be.
        void align_block_tetrahedron( absl::Span< const index_t > facet_vertices,
            const SolidMesh3D& mesh,
            VariableAttribute< ParameterizationAttributes< 3 >::Corners >& corners,
            index_t tetrahedron,
            index_t neighbour,
            index_t opposite_vertex );

        // The local indices of the three facet vertices in the tetrahedron, in the facet's
        // order. Throws absl's bad_optional_access for a vertex not in the tetrahedron.
        std::array< local_index_t, 3 > facet_local_indices(
            absl::Span< const index_t > facet_vertices,
            const SolidMesh3D& mesh,
            index_t tetrahedron );

        // Right-handed orthonormal frame of the triangle of corners i0, i1, i2: direction 0
        // from i0 towards i1, direction 2 normal to the triangle, direction 1 completing
        // them. Throws as Point's division when the triangle is degenerate.
        Frame3D facet_frame( const ParameterizationAttributes< 3 >::Corners& corners,
            local_index_t i0,
            local_index_t i1,
            local_index_t i2 );
    } // namespace detail
} // namespace ostrel
