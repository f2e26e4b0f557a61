#pragma once

#include <memory>

#include "lumivar/basic/uuid.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/mesh/solid_mesh_builder.h"
#include "lumivar/mesh/surface_mesh.h"
#include "lumivar/mesh/surface_mesh_builder.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/model/brep.h"
#include "lumivar/model/component_mesh_vertex.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    // Changes a BRep: adds components and relations, gives mutable access to the component
    // meshes and links their vertices to unique vertices. The builder holds a reference to
    // the model, which must outlive it; several builders may exist on one model.
    //
    // Component meshes are changed in place (their addresses never change). Whatever is
    // done to a mesh's vertices through its builder (creation, deletion) keeps the unique
    // vertex links in step by itself (see VertexIdentifier): after deleting vertices, the
    // survivors keep their links under their new indices, and new vertices start unlinked.
    // Polygons, polyhedra and edges carry no link, so deleting them needs nothing here.
    //
    // Every operation checks its arguments first and changes nothing when it throws.
    class LUMIVAR_MODEL_API BRepBuilder
    {
    public:
        explicit BRepBuilder( BRep& brep );
        ~BRepBuilder();
        BRepBuilder( const BRepBuilder& ) = delete;
        BRepBuilder& operator=( const BRepBuilder& ) = delete;

        // Adds a component owning the given mesh (by default a new empty tetrahedral solid,
        // triangulated surface, edged curve or point set) at the end of its kind's range;
        // returns its new uuid. The mesh's vertices start unlinked; an attribute named
        // VertexIdentifier::attribute_name that the mesh held is replaced. A null mesh
        // throws.
        uuid add_block( std::unique_ptr< SolidMesh3D > mesh = TetrahedralSolid3D::create() );
        uuid add_surface( std::unique_ptr< SurfaceMesh3D > mesh = TriangulatedSurface3D::create() );
        uuid add_line( std::unique_ptr< EdgedCurve3D > mesh = EdgedCurve3D::create() );
        uuid add_corner( std::unique_ptr< PointSet3D > mesh = PointSet3D::create() );

        // Mutable access to a component's mesh; the component must exist (else
        // LumivarException). Use the mesh's own type through dynamic_cast when a typed
        // builder is needed (e.g. TetrahedralSolidBuilder3D::create on the
        // TetrahedralSolid3D of a Block).
        SolidMesh3D& block_mesh( const uuid& block );
        SurfaceMesh3D& surface_mesh( const uuid& surface );
        EdgedCurve3D& line_mesh( const uuid& line );
        PointSet3D& corner_mesh( const uuid& corner );

        // A new builder of the component's mesh, of the mesh's own type (see the mesh
        // layer's create dispatchers).
        std::unique_ptr< SolidMeshBuilder3D > block_mesh_builder( const uuid& block );
        std::unique_ptr< SurfaceMeshBuilder3D > surface_mesh_builder( const uuid& surface );
        std::unique_ptr< EdgedCurveBuilder3D > line_mesh_builder( const uuid& line );
        std::unique_ptr< PointSetBuilder3D > corner_mesh_builder( const uuid& corner );

        // Records that the boundary component bounds the incident one: a Corner and a Line,
        // a Line and a Surface, or a Surface and a Block. Adding a relation twice changes
        // nothing. Other pairs, or unknown uuids, throw LumivarException.
        void add_boundary_relation( const uuid& boundary, const uuid& incidence );

        // Records that the internal component lies inside the embedding one: a Surface
        // inside a Block, or a Line inside a Surface. Adding it twice changes nothing. Other
        // pairs, or unknown uuids, throw LumivarException.
        void add_internal_relation( const uuid& internal, const uuid& embedding );

        // Appends unlinked unique vertices; returns the index of the first new one.
        index_t create_unique_vertex();
        index_t create_unique_vertices( index_t nb );

        // Links the component mesh vertex to the unique vertex, replacing its previous link.
        // Throws LumivarException for an unknown component, a vertex beyond its mesh or a
        // unique vertex beyond nb_unique_vertices().
        void set_unique_vertex(
            const ComponentMeshVertex& component_mesh_vertex, index_t unique_vertex );

        // Removes the link of the component mesh vertex, if any. Same checks as above.
        void unset_unique_vertex( const ComponentMeshVertex& component_mesh_vertex );

    private:
        BRep& brep_;
    };
} // namespace ostrel
