/*
 * Edits a solid mesh's polyhedra by writing straight into the SolidMesh's flat arrays.
 * polyhedron_vertices_ holds kind.nb_vertices entries per polyhedron, and polyhedron_adjacents_
 * holds kind.nb_facets entries per polyhedron, with NO_ID marking an empty link. Each mutating
 * method checks its input before writing anything. It then keeps any enabled edge and facet tables
 * in step by taking a polyhedron's uses out before a change and putting them back after. Last, it
 * invalidates the cached polyhedra-around-vertex data so the next query rebuilds it. Vertex
 * deletion arrives through do_delete_vertices and becomes a polyhedron deletion followed by
 * renumbering.
 */
#include "lumivar/mesh/solid_mesh_builder.h"

#include <algorithm>

#include "lumivar/mesh/detail/shared_sides.h"
#include "lumivar/mesh/hybrid_solid_builder.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"

namespace ostrel
{
    // Both bases get the same mesh, and mesh_ keeps the SolidMesh reference so the builder can
    // reach its internal arrays directly.
    template < index_t dimension >
    SolidMeshBuilder< dimension >::SolidMeshBuilder( SolidMesh< dimension >& mesh )
        : VertexSetBuilder( mesh ),
          CoordinateReferenceSystemManagersBuilder< dimension >( mesh ),
          mesh_( mesh )
    {
    }

    template < index_t dimension >
    SolidMeshBuilder< dimension >::~SolidMeshBuilder() = default;

    template < index_t dimension >
    std::unique_ptr< SolidMeshBuilder< dimension > > SolidMeshBuilder< dimension >::create(
        SolidMesh< dimension >& mesh )
    {
        // The builder is chosen by the mesh's dynamic type, with the tetrahedral type tried first.
        // Any other SolidMesh type throws, naming its mesh_type_name.
        if( auto* tetrahedral = dynamic_cast< TetrahedralSolid< dimension >* >( &mesh ) )
        {
            return TetrahedralSolidBuilder< dimension >::create( *tetrahedral );
        }
        if( auto* hybrid = dynamic_cast< HybridSolid< dimension >* >( &mesh ) )
        {
            return HybridSolidBuilder< dimension >::create( *hybrid );
        }
        throw LumivarException{ "[SolidMeshBuilder::create] No builder for a mesh of type ",
            mesh.mesh_type_name() };
    }

    template < index_t dimension >
    index_t SolidMeshBuilder< dimension >::create_point( const Point< dimension >& point )
    {
        // The vertex is created first so that set_point has a valid index to write to.
        const auto vertex = create_vertex();
        this->set_point( vertex, point );
        return vertex;
    }

    template < index_t dimension >
    index_t SolidMeshBuilder< dimension >::create_polyhedron( absl::Span< const index_t > vertices )
    {
        const auto& kind = mesh_.kind_;
        // All polyhedra of a mesh share one kind, so the count must match exactly: a tetrahedral
        // mesh rejects 3 vertices as well as 5.
        if( vertices.size() != kind.nb_vertices )
        {
            throw LumivarException{ "[SolidMeshBuilder::create_polyhedron] Polyhedra of a ",
                mesh_.mesh_type_name(), " have ", static_cast< index_t >( kind.nb_vertices ),
                " vertices, not ", vertices.size() };
        }
        // Every vertex is checked before anything is written, so a rejected call leaves all arrays
        // untouched.
        const auto nb_vertices = mesh_.nb_vertices();
        for( const auto vertex : vertices )
        {
            if( vertex >= nb_vertices )
            {
                throw LumivarException{ "[SolidMeshBuilder::create_polyhedron] Vertex ", vertex,
                    " does not exist (", nb_vertices, " vertices)" };
            }
        }
        const auto polyhedron = mesh_.nb_polyhedra_;
        // The new index is the current count. Refusing NO_ID - 1 keeps the count after the
        // increment at most NO_ID - 1, so no polyhedron index or count reaches NO_ID, the value
        // that marks an empty link.
        if( polyhedron == NO_ID - 1 )
        {
            throw LumivarException{ "[SolidMeshBuilder::create_polyhedron] Too many polyhedra" };
        }
        mesh_.polyhedron_vertices_.insert(
            mesh_.polyhedron_vertices_.end(), vertices.begin(), vertices.end() );
        // New facets start unlinked. Neighbours are only set later, by set_polyhedron_adjacent or
        // compute_polyhedron_adjacencies.
        mesh_.polyhedron_adjacents_.resize(
            mesh_.polyhedron_adjacents_.size() + kind.nb_facets, NO_ID );
        mesh_.nb_polyhedra_++;
        // The attribute manager is resized after the increment, so it holds one element per
        // polyhedron.
        mesh_.polyhedron_attribute_manager_.resize( mesh_.nb_polyhedra_ );
        // Edges and facets are told about the polyhedron only after its vertices are stored and
        // the count is raised, so the mesh they receive already contains it.
        if( mesh_.edges_ )
        {
            mesh_.edges_->add_polyhedron( mesh_, polyhedron );
        }
        if( mesh_.facets_ )
        {
            mesh_.facets_->add_polyhedron( mesh_, polyhedron );
        }
        mesh_.polyhedra_around_.invalidate();
        return polyhedron;
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::reserve_polyhedra( index_t nb )
    {
        // The sum is taken in std::size_t so it cannot wrap in index_t. The attribute manager
        // alone takes an index_t, hence the clamp to NO_ID.
        const auto total = static_cast< std::size_t >( mesh_.nb_polyhedra_ ) + nb;
        mesh_.polyhedron_vertices_.reserve( total * mesh_.kind_.nb_vertices );
        mesh_.polyhedron_adjacents_.reserve( total * mesh_.kind_.nb_facets );
        mesh_.polyhedron_attribute_manager_.reserve(
            static_cast< index_t >( std::min< std::size_t >( total, NO_ID ) ) );
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::set_polyhedron_vertex(
        const PolyhedronVertex& polyhedron_vertex, index_t vertex )
    {
        const auto polyhedron = polyhedron_vertex.polyhedron_id;
        // Both the polyhedron and the local vertex (below kind.nb_vertices, so 0 to 3 for a
        // tetrahedron) are checked before any table is touched.
        if( polyhedron >= mesh_.nb_polyhedra_
            || polyhedron_vertex.vertex_id >= mesh_.kind_.nb_vertices )
        {
            throw LumivarException{ "[SolidMeshBuilder::set_polyhedron_vertex] No polyhedron "
                                    "vertex (",
                polyhedron, ", ", static_cast< index_t >( polyhedron_vertex.vertex_id ), ")" };
        }
        if( vertex >= mesh_.nb_vertices() )
        {
            throw LumivarException{ "[SolidMeshBuilder::set_polyhedron_vertex] Vertex ", vertex,
                " does not exist" };
        }
        // Uses are counted off before the change and back after it, so that edges and facets
        // the polyhedron keeps stay where they are.
        if( mesh_.edges_ )
        {
            mesh_.edges_->remove_polyhedron( mesh_, polyhedron );
        }
        if( mesh_.facets_ )
        {
            mesh_.facets_->remove_polyhedron( mesh_, polyhedron );
        }
        // Flat index: local vertex 1 of tetrahedron 2 is entry 2 * 4 + 1 = 9.
        mesh_
            .polyhedron_vertices_[static_cast< std::size_t >( polyhedron ) * mesh_.kind_.nb_vertices
                + polyhedron_vertex.vertex_id] = vertex;
        if( mesh_.edges_ )
        {
            mesh_.edges_->add_polyhedron( mesh_, polyhedron );
            // remove_unused runs after the add, so it drops only entries the replaced vertex alone
            // kept in use, such as an edge from that vertex that no other polyhedron has.
            mesh_.edges_->remove_unused();
        }
        if( mesh_.facets_ )
        {
            mesh_.facets_->add_polyhedron( mesh_, polyhedron );
            mesh_.facets_->remove_unused();
        }
        mesh_.polyhedra_around_.invalidate();
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::check_facet(
        const PolyhedronFacet& facet, absl::string_view tag ) const
    {
        // Shared bounds check for the adjacency setters; tag names the calling method in the
        // message.
        if( facet.polyhedron_id >= mesh_.nb_polyhedra_ || facet.facet_id >= mesh_.kind_.nb_facets )
        {
            throw LumivarException{ "[SolidMeshBuilder::", tag, "] No polyhedron facet (",
                facet.polyhedron_id, ", ", static_cast< index_t >( facet.facet_id ), ")" };
        }
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::set_polyhedron_adjacent(
        const PolyhedronFacet& facet, index_t adjacent )
    {
        check_facet( facet, "set_polyhedron_adjacent" );
        // Only the target's existence is checked. It need not share this facet's vertices, and its
        // own link back is not updated.
        if( adjacent >= mesh_.nb_polyhedra_ )
        {
            throw LumivarException{ "[SolidMeshBuilder::set_polyhedron_adjacent] Polyhedron ",
                adjacent, " does not exist" };
        }
        mesh_.polyhedron_adjacents_[mesh_.facet_slot( facet )] = adjacent;
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::unset_polyhedron_adjacent( const PolyhedronFacet& facet )
    {
        check_facet( facet, "unset_polyhedron_adjacent" );
        mesh_.polyhedron_adjacents_[mesh_.facet_slot( facet )] = NO_ID;
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::compute_polyhedron_adjacencies()
    {
        // find_shared_sides receives the vertex count, the number of facet slots and two
        // callbacks. The first fills a slot's sorted vertex key and says whether it can be shared.
        // The second receives pairs of slots reported as sharing a side.
        const auto& kind = mesh_.kind_;
        const auto& vertices = mesh_.polyhedron_vertices_;
        auto& adjacents = mesh_.polyhedron_adjacents_;
        // Slot s is local facet s mod nb_facets of polyhedron s / nb_facets.
        detail::find_shared_sides(
            mesh_.nb_vertices(), adjacents.size(),
            [&]( std::size_t slot, std::array< index_t, 4 >& key ) {
                // Example: slot 9 is polyhedron 1, facet 3 in a hexahedral mesh (6 facets), and
                // polyhedron 2, facet 1 in a tetrahedral mesh (4 facets).
                const auto polyhedron = slot / kind.nb_facets;
                const auto facet = slot % kind.nb_facets;
                const auto nb = kind.nb_facet_vertices[facet];
                const auto* polyhedron_vertices = vertices.data() + polyhedron * kind.nb_vertices;
                for( local_index_t k = 0; k < nb; k++ )
                {
                    // Facet vertices are read through the kind's local facet table, then sorted.
                    // Two polyhedra listing one facet in opposite orders, such as 1 2 3 and 3 2 1,
                    // thus give equal keys.
                    key[k] = polyhedron_vertices[kind.facet_vertices[facet][k]];
                }
                std::sort( key.begin(), key.begin() + nb );
                // A facet with a repeated vertex is degenerate: no neighbour.
                return std::adjacent_find( key.begin(), key.begin() + nb ) == key.begin() + nb;
            },
            [&]( index_t first_slot, index_t second_slot ) {
                const auto first_polyhedron = first_slot / kind.nb_facets;
                const auto second_polyhedron = second_slot / kind.nb_facets;
                // Two facets of one polyhedron with the same vertex set never link the polyhedron
                // to itself.
                if( first_polyhedron == second_polyhedron )
                {
                    return;
                }
                auto& first = adjacents[first_slot];
                auto& second = adjacents[second_slot];
                // A link is written only when each side is empty or already points at the other.
                // If one side was set to a third polyhedron, neither side changes: that side keeps
                // its link and the other stays empty.
                if( ( first == NO_ID || first == second_polyhedron )
                    && ( second == NO_ID || second == first_polyhedron ) )
                {
                    first = second_polyhedron;
                    second = first_polyhedron;
                }
            } );
    }

    template < index_t dimension >
    std::vector< index_t > SolidMeshBuilder< dimension >::delete_polyhedra(
        const std::vector< bool >& to_delete )
    {
        const auto nb_polyhedra = mesh_.nb_polyhedra_;
        // One flag per polyhedron is required, and the count is checked before any change.
        if( to_delete.size() != nb_polyhedra )
        {
            throw LumivarException{ "[SolidMeshBuilder::delete_polyhedra] ", to_delete.size(),
                " flags given for ", nb_polyhedra, " polyhedra" };
        }
        std::vector< index_t > old2new( nb_polyhedra, NO_ID );
        index_t count{ 0 };
        // Kept polyhedra get consecutive new indices in their old order: flags false, true, false
        // give 0, NO_ID, 1 with count 2.
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            if( !to_delete[p] )
            {
                old2new[p] = count++;
            }
        }
        // With nothing flagged the identity mapping is returned and the mesh is not touched.
        if( count == nb_polyhedra )
        {
            return old2new;
        }
        // Edges and facets read the polyhedra, so they go first.
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            if( !to_delete[p] )
            {
                continue;
            }
            if( mesh_.edges_ )
            {
                mesh_.edges_->remove_polyhedron( mesh_, p );
            }
            if( mesh_.facets_ )
            {
                mesh_.facets_->remove_polyhedron( mesh_, p );
            }
        }
        // Unused entries are dropped once, after all removals. An edge used only by removed
        // polyhedra goes, while one still used by a kept polyhedron stays.
        if( mesh_.edges_ )
        {
            mesh_.edges_->remove_unused();
        }
        if( mesh_.facets_ )
        {
            mesh_.facets_->remove_unused();
        }
        const auto nb_vertices = mesh_.kind_.nb_vertices;
        const auto nb_facets = mesh_.kind_.nb_facets;
        auto& vertices = mesh_.polyhedron_vertices_;
        auto& adjacents = mesh_.polyhedron_adjacents_;
        // Compacting in place works because new_p is never above p, so each write lands on a slot
        // already read or on the source itself.
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            const auto new_p = old2new[p];
            if( new_p == NO_ID )
            {
                continue;
            }
            for( local_index_t k = 0; k < nb_vertices; k++ )
            {
                vertices[static_cast< std::size_t >( new_p ) * nb_vertices + k] =
                    vertices[static_cast< std::size_t >( p ) * nb_vertices + k];
            }
            for( local_index_t f = 0; f < nb_facets; f++ )
            {
                const auto adjacent = adjacents[static_cast< std::size_t >( p ) * nb_facets + f];
                // A link to a removed polyhedron becomes NO_ID through old2new; links to kept
                // polyhedra are renumbered.
                adjacents[static_cast< std::size_t >( new_p ) * nb_facets + f] =
                    adjacent == NO_ID ? NO_ID : old2new[adjacent];
            }
        }
        vertices.resize( static_cast< std::size_t >( count ) * nb_vertices );
        adjacents.resize( static_cast< std::size_t >( count ) * nb_facets );
        mesh_.nb_polyhedra_ = count;
        // The same flags go to the attribute manager, so attribute values stay with their
        // polyhedra.
        mesh_.polyhedron_attribute_manager_.delete_elements( to_delete );
        mesh_.polyhedra_around_.invalidate();
        return old2new;
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::do_create_vertices( index_t /*first*/, index_t /*nb*/ )
    {
        // Only the around-vertex cache is affected, since new vertices belong to no polyhedron
        // yet.
        mesh_.polyhedra_around_.invalidate();
    }

    template < index_t dimension >
    void SolidMeshBuilder< dimension >::do_delete_vertices(
        const std::vector< bool >& to_delete, const std::vector< index_t >& old2new )
    {
        const auto nb_polyhedra = mesh_.nb_polyhedra_;
        const auto nb_vertices = mesh_.kind_.nb_vertices;
        std::vector< bool > polyhedra_to_delete( nb_polyhedra, false );
        // A polyhedron is flagged as soon as one of its vertices is deleted; the break skips its
        // remaining vertices.
        for( index_t p = 0; p < nb_polyhedra; p++ )
        {
            for( local_index_t k = 0; k < nb_vertices; k++ )
            {
                if( to_delete[mesh_.polyhedron_vertices_
                                  [static_cast< std::size_t >( p ) * nb_vertices + k]] )
                {
                    polyhedra_to_delete[p] = true;
                    break;
                }
            }
        }
        // Polyhedra are deleted while their vertices still hold old indices, which edge and facet
        // removal reads. Afterwards each remaining polyhedron uses only kept vertices, so old2new
        // gives each of them its new index.
        delete_polyhedra( polyhedra_to_delete );
        for( auto& vertex : mesh_.polyhedron_vertices_ )
        {
            vertex = old2new[vertex];
        }
        // The edge and facet tables also store vertex indices, so they are renumbered with the
        // same mapping.
        if( mesh_.edges_ )
        {
            mesh_.edges_->update_vertices( old2new );
        }
        if( mesh_.facets_ )
        {
            mesh_.facets_->update_vertices( old2new );
        }
        mesh_.polyhedra_around_.invalidate();
    }

    // Only dimension 3 is instantiated, so a SolidMeshBuilder of any other dimension has no
    // definitions to link against.
    template class SolidMeshBuilder< 3 >;
} // namespace ostrel
