#pragma once

#include <map>
#include <memory>
#include <vector>

#include "lumivar/basic/common.h"
#include "lumivar/basic/component_id.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/model/block.h"
#include "lumivar/model/brep.h"
#include "lumivar/model/component_mesh_vertex.h"
#include "lumivar/modifier/ostrel_molvar_modifier_model_export.h"

namespace ostrel
{
    // What one edge split created.
    struct BRepSplitPolygonEdgeInfo
    {
        // The unique vertex of the new point.
        index_t unique_vertex{ NO_ID };
        // The new vertex of the mesh of the Block given to split_edge.
        index_t block_vertex{ NO_ID };
        // Every component mesh vertex created for the point (one per component mesh edge
        // that was split), in the model's order: Blocks, Surfaces, then Lines, each in its
        // range order.
        std::vector< ComponentMeshVertex > component_mesh_vertices;
    };

    // What clean removed: for each component mesh that lost elements (polyhedra of a Block,
    // polygons of a Surface, edges of a Line), the old-to-new element mapping, NO_ID for a
    // removed element. Components that lost nothing are absent. Vertices are never removed,
    // so vertex indices and unique vertices stay as they were.
    struct CleanMappings
    {
        std::map< ComponentID, std::vector< index_t > > elements;
    };

    // Changes the geometry of a model in place while keeping it conforming: every component
    // mesh sharing a split element is split with it, and the new point is one unique vertex
    // of the model.
    //
    // Splits do not delete anything: the elements they replace stay in their meshes, marked
    // inactive, until clean removes them. Meanwhile every index of the meshes stays valid,
    // new elements are appended, and active elements only ever point to active neighbours.
    // Between the first split and clean, the meshes the modifier changed must not be changed
    // otherwise (their inactive elements are tracked by index).
    //
    // Block meshes holding a split edge must be tetrahedral, and Surface polygons holding it
    // triangles; the model, which must outlive the modifier, is changed only through it.
    class OSTREL_MODIFIER_MODEL_API BRepGeometricModifier
    {
    public:
        explicit BRepGeometricModifier( BRep& brep );
        ~BRepGeometricModifier();
        BRepGeometricModifier( const BRepGeometricModifier& ) = delete;
        BRepGeometricModifier& operator=( const BRepGeometricModifier& ) = delete;

        // Splits the tetrahedron edge at the point, in every component that holds the edge:
        // - the Blocks whose meshes have tetrahedra with the edge's two unique vertices as an
        //   edge, the Surfaces whose triangles have them as an edge, the Lines whose edges
        //   join them (found through the unique vertices, so Blocks sharing a face, Surfaces
        //   bounding or inside them and Lines bounding or inside those all follow);
        // - each component mesh gets one new vertex per split mesh edge, at the point, its
        //   other vertex attributes interpolated between the edge's ends by the point's
        //   position along the edge; all new vertices are linked to one new unique vertex;
        // - each active element holding the edge is replaced by two elements appended to its
        //   mesh (from the element count before the split upwards): the elements around the
        //   edge by increasing index, and for each the half holding the edge's first vertex
        //   (the facet edge's start) before the half holding its second. Each half keeps the
        //   local numbering and orientation of the element it replaces (the edge's far end
        //   is swapped for the new vertex) and a copy of its attribute values;
        // - adjacencies: the two halves are linked across their new common facet (edge), to
        //   the halves of the neighbouring replaced elements across the split facets
        //   (edges), and to the old neighbours across the others, which are linked back.
        //
        // Throws LumivarException, changing nothing, when: the Block is not one of the
        // model's; its mesh is not tetrahedral; the polyhedron, facet or facet edge does not
        // exist; the tetrahedron is inactive (a split replaced it: split the active
        // tetrahedra that now hold the edge instead); the point is not finite or does not
        // lie strictly between the edge's ends (its projection on the edge); an end of the
        // edge is not linked to a unique vertex; another component holding the edge has a
        // non-tetrahedral mesh or a non-triangular polygon there.
        BRepSplitPolygonEdgeInfo split_edge(
            const Block3D& block, const PolyhedronFacetEdge& edge, const Point3D& point );

        // False for a tetrahedron that a split has replaced (until clean), true otherwise.
        // Throws LumivarException for a Block of another model or a polyhedron beyond its
        // mesh.
        bool is_tetrahedron_active( const Block3D& block, index_t tetrahedron ) const;

        // Removes every replaced element from its mesh, keeping the order of the others, and
        // forgets them: afterwards every element is active. Vertices are all kept.
        CleanMappings clean();

    private:
        class OSTREL_MODIFIER_MODEL_NO_EXPORT Impl;
        std::unique_ptr< Impl > impl_;
    };
} // namespace ostrel
