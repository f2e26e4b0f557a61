#pragma once

#include <absl/types/optional.h>

#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/surface_mesh.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "shared/frame.h"

namespace ostrel
{
    namespace detail
    {
        // The unit square of the given centre (integers plus 0.5) on a Surface, searched
        // from the seed triangle (not singular, its parameter triangle within the grid
        // tolerance of the centre). Breadth first from the seed across the triangle edges
        // whose parameter segments meet the square, each triangle reached is unfolded into
        // the chart of the triangle that reached it and stored so; each corner goes to the
        // first triangle reached that holds it and is mapped into space through it. Present
        // only when all four corners were found and no singular triangle was reached. The
        // rewritten corners stay, whatever the result.
        absl::optional< GridCell2D > find_surface_cell( const TriangulatedSurface3D& mesh,
            const ParameterizationAttributes< 2 >& attributes,
            const Point2D& centre,
            index_t seed );

        // Rewrites the stored corners of the neighbour across the edge (the edge seen from the
        // triangle, then from the neighbour) in the triangle's chart: the two shared vertices,
        // paired by vertex identity whatever the two triangles' orientations, take the
        // triangle's values; the third vertex keeps its distance and angle to the shared edge
        // and lands on the far side of it from the triangle's own third vertex (a neighbour
        // whose chart is mirrored is reflected back). Throws LumivarException
        // "[Point::operator/] Cannot divide Point by something close to zero" when the shared
        // edge has no parameter length in either chart, and absl's bad_optional_access when
        // the neighbour does not hold both of the edge's vertices.
        void align_surface_triangle( const SurfaceMesh3D& mesh,
            VariableAttribute< ParameterizationAttributes< 2 >::Corners >& corners,
            const PolygonEdge& edge,
            const PolygonEdge& adjacent_edge );

        // Direction 0 runs from corner i0 to corner i1, normalised; direction 1 is it turned
        // a quarter turn counter-clockwise. Throws as Point's division when the two corners
        // are closer than 1e-30 (or not numbers).
        Frame2D edge_frame( const ParameterizationAttributes< 2 >::Corners& corners,
            local_index_t i0,
            local_index_t i1 );
    } // namespace detail
} // namespace ostrel
