/*
 * Implements BRepBuilder on the BRep's Impl, which it reaches as a friend. Each add_* call checks
 * the mesh and wraps it in a new component. It registers the component's mesh with the model's
 * vertex identifier, stores the component at the end of its kind's store and appends one empty
 * slot to each relation list of that kind. Mesh accessors look components up by uuid and hand out
 * their modifiable meshes, which the *_mesh_builder methods pass to the mesh layer's create.
 * Relation methods find the kinds of both uuids and write both directions; unique vertex methods
 * forward to the BRep.
 */
#include "lumivar/model/brep_builder.h"

#include <utility>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/model/detail/brep_impl.h"

namespace ostrel
{
    namespace
    {
        // Throws before anything is built or registered, so a null mesh leaves the model
        // unchanged.
        template < typename Mesh >
        void check_mesh( const std::unique_ptr< Mesh >& mesh, absl::string_view tag )
        {
            if( !mesh )
            {
                throw LumivarException{ "[BRepBuilder::", tag, "] No mesh given" };
            }
        }
    } // namespace

    BRepBuilder::BRepBuilder( BRep& brep ) : brep_( brep ) {}

    BRepBuilder::~BRepBuilder() = default;

    uuid BRepBuilder::add_block( std::unique_ptr< SolidMesh3D > mesh )
    {
        check_mesh( mesh, "add_block" );
        // Built with new because Block's constructor is private and only its friends, BRepBuilder
        // among them, may call it.
        std::unique_ptr< Block3D > block{ new Block3D{ std::move( mesh ) } };
        // The uuid is read now because block is empty once it has been moved into the store.
        const auto id = block->id();
        brep_.register_component( block->component_id(), block->get_mesh() );
        auto& impl = *brep_.impl_;
        impl.blocks.add( std::move( block ) );
        // Relation lists are indexed by a component's position in its kind's store, so each list
        // needs a slot for the new Block; a Block has only boundary and internal lists.
        impl.block_boundaries.add_component();
        impl.block_internals.add_component();
        return id;
    }

    uuid BRepBuilder::add_surface( std::unique_ptr< SurfaceMesh3D > mesh )
    {
        check_mesh( mesh, "add_surface" );
        std::unique_ptr< Surface3D > surface{ new Surface3D{ std::move( mesh ) } };
        const auto id = surface->id();
        brep_.register_component( surface->component_id(), surface->get_mesh() );
        auto& impl = *brep_.impl_;
        impl.surfaces.add( std::move( surface ) );
        // A Surface takes part in all four kinds of relation: bounded by Lines, bounding Blocks,
        // lying inside Blocks and holding Lines.
        impl.surface_boundaries.add_component();
        impl.surface_incidences.add_component();
        impl.surface_embeddings.add_component();
        impl.surface_internals.add_component();
        return id;
    }

    uuid BRepBuilder::add_line( std::unique_ptr< EdgedCurve3D > mesh )
    {
        check_mesh( mesh, "add_line" );
        std::unique_ptr< Line3D > line{ new Line3D{ std::move( mesh ) } };
        const auto id = line->id();
        brep_.register_component( line->component_id(), line->mesh() );
        auto& impl = *brep_.impl_;
        impl.lines.add( std::move( line ) );
        // Lines have no internal list, since nothing is placed inside a Line.
        impl.line_boundaries.add_component();
        impl.line_incidences.add_component();
        impl.line_embeddings.add_component();
        return id;
    }

    uuid BRepBuilder::add_corner( std::unique_ptr< PointSet3D > mesh )
    {
        check_mesh( mesh, "add_corner" );
        std::unique_ptr< Corner3D > corner{ new Corner3D{ std::move( mesh ) } };
        const auto id = corner->id();
        brep_.register_component( corner->component_id(), corner->mesh() );
        auto& impl = *brep_.impl_;
        impl.corners.add( std::move( corner ) );
        // Corners only bound Lines, so incidences are their only list.
        impl.corner_incidences.add_component();
        return id;
    }

    SolidMesh3D& BRepBuilder::block_mesh( const uuid& block )
    {
        // Unknown uuids, including those of other kinds, throw with the tag; modifiable_mesh is
        // reachable because BRepBuilder is Block's friend.
        return brep_.impl_->blocks.component( block, "BRepBuilder::block_mesh" ).modifiable_mesh();
    }

    SurfaceMesh3D& BRepBuilder::surface_mesh( const uuid& surface )
    {
        return brep_.impl_->surfaces.component( surface, "BRepBuilder::surface_mesh" )
            .modifiable_mesh();
    }

    EdgedCurve3D& BRepBuilder::line_mesh( const uuid& line )
    {
        return brep_.impl_->lines.component( line, "BRepBuilder::line_mesh" ).modifiable_mesh();
    }

    PointSet3D& BRepBuilder::corner_mesh( const uuid& corner )
    {
        return brep_.impl_->corners.component( corner, "BRepBuilder::corner_mesh" )
            .modifiable_mesh();
    }

    std::unique_ptr< SolidMeshBuilder3D > BRepBuilder::block_mesh_builder( const uuid& block )
    {
        // The builder is created on the mesh in place, so its edits show through the model.
        return SolidMeshBuilder3D::create( block_mesh( block ) );
    }

    std::unique_ptr< SurfaceMeshBuilder3D > BRepBuilder::surface_mesh_builder( const uuid& surface )
    {
        return SurfaceMeshBuilder3D::create( surface_mesh( surface ) );
    }

    std::unique_ptr< EdgedCurveBuilder3D > BRepBuilder::line_mesh_builder( const uuid& line )
    {
        return EdgedCurveBuilder3D::create( line_mesh( line ) );
    }

    std::unique_ptr< PointSetBuilder3D > BRepBuilder::corner_mesh_builder( const uuid& corner )
    {
        return PointSetBuilder3D::create( corner_mesh( corner ) );
    }

    void BRepBuilder::add_boundary_relation( const uuid& boundary, const uuid& incidence )
    {
        auto& impl = *brep_.impl_;
        // The boundary's kind picks the expected kind of incidence, and a match on the first uuid
        // with a wrong second falls through to the throw. E.g. a Line then a Corner: lines.find
        // matches, surfaces.find fails, so it throws.
        if( const auto* corner = impl.corners.find( boundary ) )
        {
            if( const auto* line = impl.lines.find( incidence ) )
            {
                // Both directions are written so that incidences(corner) and boundaries(line)
                // agree.
                impl.corner_incidences.add( *corner, *line );
                impl.line_boundaries.add( *line, *corner );
                return;
            }
        }
        else if( const auto* line = impl.lines.find( boundary ) )
        {
            if( const auto* surface = impl.surfaces.find( incidence ) )
            {
                impl.line_incidences.add( *line, *surface );
                impl.surface_boundaries.add( *surface, *line );
                return;
            }
        }
        else if( const auto* surface = impl.surfaces.find( boundary ) )
        {
            if( const auto* block = impl.blocks.find( incidence ) )
            {
                impl.surface_incidences.add( *surface, *block );
                impl.block_boundaries.add( *block, *surface );
                return;
            }
        }
        throw LumivarException{ "[BRepBuilder::add_boundary_relation] ", boundary.string(), " and ",
            incidence.string(),
            " are not a Corner and a Line, a Line and a Surface, or a Surface and a Block "
            "of the model" };
    }

    void BRepBuilder::add_internal_relation( const uuid& internal, const uuid& embedding )
    {
        auto& impl = *brep_.impl_;
        // Same dispatch as add_boundary_relation: a Surface in a Block, else a Line in a Surface,
        // else throw.
        if( const auto* surface = impl.surfaces.find( internal ) )
        {
            if( const auto* block = impl.blocks.find( embedding ) )
            {
                impl.surface_embeddings.add( *surface, *block );
                impl.block_internals.add( *block, *surface );
                return;
            }
        }
        else if( const auto* line = impl.lines.find( internal ) )
        {
            if( const auto* surface_embedding = impl.surfaces.find( embedding ) )
            {
                impl.line_embeddings.add( *line, *surface_embedding );
                impl.surface_internals.add( *surface_embedding, *line );
                return;
            }
        }
        throw LumivarException{ "[BRepBuilder::add_internal_relation] ", internal.string(), " and ",
            embedding.string(),
            " are not a Surface and a Block, or a Line and a Surface of the model" };
    }

    index_t BRepBuilder::create_unique_vertex()
    {
        // One vertex is the batch case with nb = 1; the returned index is that of the first new
        // unique vertex.
        return create_unique_vertices( 1 );
    }

    index_t BRepBuilder::create_unique_vertices( index_t nb )
    {
        return brep_.create_unique_vertices( nb );
    }

    void BRepBuilder::set_unique_vertex(
        const ComponentMeshVertex& component_mesh_vertex, index_t unique_vertex )
    {
        // The checks and the link itself are done by the BRep's vertex identifier.
        brep_.set_unique_vertex( component_mesh_vertex, unique_vertex );
    }

    void BRepBuilder::unset_unique_vertex( const ComponentMeshVertex& component_mesh_vertex )
    {
        brep_.unset_unique_vertex( component_mesh_vertex );
    }
} // namespace ostrel
