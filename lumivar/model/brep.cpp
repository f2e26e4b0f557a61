/*
 * Answers BRep's read-only queries from its Impl. Counts and ranges come from each kind's
 * component store, and lookups by uuid come from the store's component call. A relation query
 * first turns the given component's uuid into its position in its own kind's store. It then reads
 * the list kept at that position and pairs it with the related kind's components to form the
 * returned range. Each lookup is given the calling method's name as a tag, as in the message
 * "[BRep::block] The model has no Block ..." thrown for an unknown uuid.
 */
#include "lumivar/model/brep.h"

#include "lumivar/model/detail/brep_impl.h"

namespace ostrel
{
    // Every BRep starts with a fresh Impl; only a moved-from BRep has none, which is why it may
    // only be destroyed.
    BRep::BRep() : impl_{ std::make_unique< Impl >() } {}

    BRep::~BRep() = default;

    // Defaulted moves transfer the Impl pointer, so components and their meshes keep their
    // addresses in the new model.
    BRep::BRep( BRep&& other ) noexcept = default;

    BRep& BRep::operator=( BRep&& other ) noexcept = default;

    index_t BRep::nb_blocks() const
    {
        // Counts are the sizes of the ranges, so they agree with what a traversal yields.
        return blocks().size();
    }

    index_t BRep::nb_surfaces() const
    {
        return surfaces().size();
    }

    index_t BRep::nb_lines() const
    {
        return lines().size();
    }

    index_t BRep::nb_corners() const
    {
        return corners().size();
    }

    ComponentRange< Block3D > BRep::blocks() const
    {
        return ComponentRange< Block3D >{ impl_->blocks.components() };
    }

    ComponentRange< Surface3D > BRep::surfaces() const
    {
        return ComponentRange< Surface3D >{ impl_->surfaces.components() };
    }

    ComponentRange< Line3D > BRep::lines() const
    {
        return ComponentRange< Line3D >{ impl_->lines.components() };
    }

    ComponentRange< Corner3D > BRep::corners() const
    {
        return ComponentRange< Corner3D >{ impl_->corners.components() };
    }

    const Block3D& BRep::block( const uuid& id ) const
    {
        return impl_->blocks.component( id, "BRep::block" );
    }

    const Surface3D& BRep::surface( const uuid& id ) const
    {
        return impl_->surfaces.component( id, "BRep::surface" );
    }

    const Line3D& BRep::line( const uuid& id ) const
    {
        return impl_->lines.component( id, "BRep::line" );
    }

    const Corner3D& BRep::corner( const uuid& id ) const
    {
        return impl_->corners.component( id, "BRep::corner" );
    }

    ComponentRange< Line3D > BRep::incidences( const Corner3D& corner ) const
    {
        // Throws for a Corner not in this model, e.g. one from another BRep, because its position
        // is looked up by uuid.
        return { impl_->lines.components(),
            impl_->corner_incidences.list(
                impl_->corners.position( corner.id(), "BRep::incidences" ) ) };
    }

    ComponentRange< Surface3D > BRep::incidences( const Line3D& line ) const
    {
        return { impl_->surfaces.components(),
            impl_->line_incidences.list( impl_->lines.position( line.id(), "BRep::incidences" ) ) };
    }

    ComponentRange< Block3D > BRep::incidences( const Surface3D& surface ) const
    {
        return { impl_->blocks.components(),
            impl_->surface_incidences.list(
                impl_->surfaces.position( surface.id(), "BRep::incidences" ) ) };
    }

    // Boundary lists are read at the bounded component's position, and incidence lists at the
    // bounding one's position.
    ComponentRange< Corner3D > BRep::boundaries( const Line3D& line ) const
    {
        return { impl_->corners.components(),
            impl_->line_boundaries.list( impl_->lines.position( line.id(), "BRep::boundaries" ) ) };
    }

    ComponentRange< Line3D > BRep::boundaries( const Surface3D& surface ) const
    {
        return { impl_->lines.components(),
            impl_->surface_boundaries.list(
                impl_->surfaces.position( surface.id(), "BRep::boundaries" ) ) };
    }

    ComponentRange< Surface3D > BRep::boundaries( const Block3D& block ) const
    {
        return { impl_->surfaces.components(),
            impl_->block_boundaries.list(
                impl_->blocks.position( block.id(), "BRep::boundaries" ) ) };
    }

    // Embedding lists are kept apart from boundary lists, so a Surface inside a Block is not among
    // its incidences.
    ComponentRange< Block3D > BRep::embedding_blocks( const Surface3D& surface ) const
    {
        return { impl_->blocks.components(),
            impl_->surface_embeddings.list(
                impl_->surfaces.position( surface.id(), "BRep::embedding_blocks" ) ) };
    }

    ComponentRange< Surface3D > BRep::embedding_surfaces( const Line3D& line ) const
    {
        return { impl_->surfaces.components(),
            impl_->line_embeddings.list(
                impl_->lines.position( line.id(), "BRep::embedding_surfaces" ) ) };
    }

    ComponentRange< Surface3D > BRep::internal_surfaces( const Block3D& block ) const
    {
        return { impl_->surfaces.components(),
            impl_->block_internals.list(
                impl_->blocks.position( block.id(), "BRep::internal_surfaces" ) ) };
    }

    ComponentRange< Line3D > BRep::internal_lines( const Surface3D& surface ) const
    {
        return { impl_->lines.components(),
            impl_->surface_internals.list(
                impl_->surfaces.position( surface.id(), "BRep::internal_lines" ) ) };
    }
} // namespace ostrel
