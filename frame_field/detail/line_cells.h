#pragma once

#include <absl/types/optional.h>

#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/mesh_element.h"

namespace ostrel
{
    namespace detail
    {
        // The unit segment of the given centre (an integer plus 0.5) on a Line, searched from
        // the seed edge (not singular, its parameter segment within the grid tolerance of the
        // centre). Breadth first from the seed through the edges' shared vertices that lie in
        // the cell, each edge reached is re-expressed in the chart of the edge that reached it
        // and stored so; each end of the segment goes to the first edge reached that holds it
        // and is mapped into space through that edge. Present only when both ends were found
        // and no singular edge was met inside the cell. The rewritten corners stay, whatever
        // the result.
        absl::optional< GridCell1D > find_line_cell( const EdgedCurve3D& mesh,
            const ParameterizationAttributes< 1 >& attributes,
            const Point1D& centre,
            index_t seed );

        // Edges f and n meet at f's local vertex k and n's local vertex kn: n's stored
        // corners become its shared end at f's value there and its far end beyond it, in the
        // direction f runs into the vertex, by n's own parameter length. Throws
        // LumivarException "[Point::operator/] Cannot divide Point by something close to
        // zero" when f or n has no parameter length.
        void align_line_edge(
            VariableAttribute< ParameterizationAttributes< 1 >::Corners >& corners,
            const EdgeVertex& edge_vertex,
            const EdgeVertex& neighbour_vertex );
    } // namespace detail
} // namespace ostrel
