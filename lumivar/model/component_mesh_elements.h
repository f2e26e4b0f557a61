#pragma once

#include <array>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "lumivar/basic/common.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/model/brep.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    // A facet of a Block's mesh and its Block-mesh vertices, listed in the order of the
    // polygon it was matched to (vertices[k] stands for the polygon's local vertex k).
    struct BlockPolyhedronFacet
    {
        PolyhedronFacet polyhedron_facet;
        absl::InlinedVector< index_t, 3 > vertices;
    };

    // An edge of a Surface's polygon and its Surface-mesh vertices, listed in the order of
    // the line edge it was matched to (vertices[k] stands for the edge's local vertex k).
    struct SurfacePolygonEdge
    {
        PolygonEdge polygon_edge;
        std::array< index_t, 2 > vertices;
    };

    // Every (polyhedron, local facet) of the Block's mesh whose vertices are, as unique
    // vertices, those of the Surface polygon: by increasing polyhedron, then local facet.
    // A Surface on the Block's boundary gives one facet per polygon, a Surface inside the
    // Block two (one from each side). Empty when a polygon vertex is unlinked or when
    // nothing matches. The polygon must exist (else LumivarException).
    LUMIVAR_MODEL_API std::vector< BlockPolyhedronFacet > block_vertices_from_surface_polygon(
        const BRep& brep, const Block3D& block, const Surface3D& surface, index_t polygon );

    // Every (polygon, local edge) of the Surface's mesh whose two vertices are, as unique
    // vertices, those of the Line edge: by increasing polygon, then local edge. The vertices
    // follow the Line edge's vertex order. Empty when an edge vertex is unlinked or when
    // nothing matches. The edge must exist (else LumivarException).
    LUMIVAR_MODEL_API std::vector< SurfacePolygonEdge > surface_vertices_from_line_edge(
        const BRep& brep, const Surface3D& surface, const Line3D& line, index_t edge );
} // namespace ostrel
