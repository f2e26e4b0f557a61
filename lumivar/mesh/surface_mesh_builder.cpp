/*
 * Edits a SurfaceMesh through friend access to its flat arrays. create_polygon appends a polygon's
 * vertices with border (NO_ID) adjacents and pushes its end offset. The polygon attributes are
 * kept in step, and each change to which vertices polygons use invalidates the vertex incidence
 * cache. Adjacency links are set or cleared one side at a time, or computed for all polygons by
 * matching undirected edges. delete_polygons compacts the arrays in place and returns the
 * old-to-new map. Vertex deletion first removes each polygon touching a deleted vertex, then
 * renumbers the rest.
 */
#include "lumivar/mesh/surface_mesh_builder.h"

#include <algorithm>

#include "lumivar/mesh/detail/shared_sides.h"
#include "lumivar/mesh/polygonal_surface_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"

namespace ostrel
{
    template < index_t dimension >
    SurfaceMeshBuilder< dimension >::SurfaceMeshBuilder( SurfaceMesh< dimension >& mesh )
        : VertexSetBuilder( mesh ),
          CoordinateReferenceSystemManagersBuilder< dimension >( mesh ),
          mesh_( mesh )
    {
    }

    template < index_t dimension >
    SurfaceMeshBuilder< dimension >::~SurfaceMeshBuilder() = default;

    template < index_t dimension >
    std::unique_ptr< SurfaceMeshBuilder< dimension > > SurfaceMeshBuilder< dimension >::create(
        SurfaceMesh< dimension >& mesh )
    {
        // The triangulated type is tried first. A mesh of neither type throws with its type name.
        if( auto* triangulated = dynamic_cast< TriangulatedSurface< dimension >* >( &mesh ) )
        {
            return TriangulatedSurfaceBuilder< dimension >::create( *triangulated );
        }
        if( auto* polygonal = dynamic_cast< PolygonalSurface< dimension >* >( &mesh ) )
        {
            return PolygonalSurfaceBuilder< dimension >::create( *polygonal );
        }
        throw LumivarException{ "[SurfaceMeshBuilder::create] No builder for a mesh of type ",
            mesh.mesh_type_name() };
    }

    template < index_t dimension >
    index_t SurfaceMeshBuilder< dimension >::create_point( const Point< dimension >& point )
    {
        const auto vertex = create_vertex();
        this->set_point( vertex, point );
        return vertex;
    }

    template < index_t dimension >
    index_t SurfaceMeshBuilder< dimension >::create_polygon( absl::Span< const index_t > vertices )
    {
        // Local indices must stay below NO_LID, so a polygon holds at most NO_LID - 1 vertices.
        // Fewer than 3 cannot form a polygon.
        if( vertices.size() < 3 || vertices.size() >= NO_LID )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::create_polygon] A polygon of ",
                vertices.size(), " vertices is not supported" };
        }
        // A polygon_size_ of 0 accepts any size; with 3, for example, a quad is refused.
        if( mesh_.polygon_size_ != 0 && vertices.size() != mesh_.polygon_size_ )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::create_polygon] Polygons of a ",
                mesh_.mesh_type_name(), " have ", static_cast< index_t >( mesh_.polygon_size_ ),
                " vertices, not ", vertices.size() };
        }
        // Every check comes before any write, so a throw leaves the mesh unchanged.
        const auto nb_vertices = mesh_.nb_vertices();
        for( const auto vertex : vertices )
        {
            if( vertex >= nb_vertices )
            {
                throw LumivarException{ "[SurfaceMeshBuilder::create_polygon] Vertex ", vertex,
                    " does not exist (", nb_vertices, " vertices)" };
            }
        }
        const auto polygon = mesh_.nb_polygons();
        // Keeps the polygon count and the slot count, both stored as index_t in the offsets, below
        // NO_ID.
        if( polygon == NO_ID - 1 || mesh_.polygon_vertices_.size() + vertices.size() >= NO_ID )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::create_polygon] Too many polygons" };
        }
        mesh_.polygon_vertices_.insert(
            mesh_.polygon_vertices_.end(), vertices.begin(), vertices.end() );
        // New edges start on the border. Links come later from set_polygon_adjacent or
        // compute_polygon_adjacencies.
        mesh_.polygon_adjacents_.resize( mesh_.polygon_vertices_.size(), NO_ID );
        // With one triangle the offsets are {0, 3}. Adding a quad makes them {0, 3, 7} and returns
        // polygon 1.
        mesh_.polygon_offsets_.push_back(
            static_cast< index_t >( mesh_.polygon_vertices_.size() ) );
        mesh_.polygon_attribute_manager_.resize( polygon + 1 );
        mesh_.polygons_around_.invalidate();
        return polygon;
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::set_polygon_vertex(
        const PolygonVertex& polygon_vertex, index_t vertex )
    {
        if( polygon_vertex.polygon_id >= mesh_.nb_polygons()
            || polygon_vertex.vertex_id >= mesh_.nb_polygon_vertices( polygon_vertex.polygon_id ) )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::set_polygon_vertex] No polygon "
                                    "vertex (",
                polygon_vertex.polygon_id, ", ", static_cast< index_t >( polygon_vertex.vertex_id ),
                ")" };
        }
        if( vertex >= mesh_.nb_vertices() )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::set_polygon_vertex] Vertex ", vertex,
                " does not exist" };
        }
        // Only the vertex changes. The adjacents stored on this polygon's edges stay as they were.
        mesh_.polygon_vertices_[mesh_.polygon_offsets_[polygon_vertex.polygon_id]
            + polygon_vertex.vertex_id] = vertex;
        mesh_.polygons_around_.invalidate();
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::check_polygon_edge(
        const PolygonEdge& polygon_edge, absl::string_view tag ) const
    {
        if( polygon_edge.polygon_id >= mesh_.nb_polygons()
            || polygon_edge.edge_id >= mesh_.nb_polygon_edges( polygon_edge.polygon_id ) )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::", tag, "] No polygon edge (",
                polygon_edge.polygon_id, ", ", static_cast< index_t >( polygon_edge.edge_id ),
                ")" };
        }
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::set_polygon_adjacent(
        const PolygonEdge& polygon_edge, index_t adjacent )
    {
        check_polygon_edge( polygon_edge, "set_polygon_adjacent" );
        if( adjacent >= mesh_.nb_polygons() )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::set_polygon_adjacent] Polygon ", adjacent,
                " does not exist" };
        }
        // Only this side is written and the neighbour keeps its own link, so a two-way link needs
        // one call per side.
        mesh_.polygon_adjacents_[mesh_.edge_slot( polygon_edge )] = adjacent;
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::unset_polygon_adjacent( const PolygonEdge& polygon_edge )
    {
        check_polygon_edge( polygon_edge, "unset_polygon_adjacent" );
        // NO_ID marks the edge as a border again.
        mesh_.polygon_adjacents_[mesh_.edge_slot( polygon_edge )] = NO_ID;
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::compute_polygon_adjacencies()
    {
        const auto& vertices = mesh_.polygon_vertices_;
        const auto& offsets = mesh_.polygon_offsets_;
        const auto nb_polygons = mesh_.nb_polygons();
        // Slot s is the edge from vertex s of its polygon to the next one.
        std::vector< index_t > slot_polygon( vertices.size() );
        // Maps each slot back to its polygon, because the key callback is given only a slot.
        for( index_t p = 0; p < nb_polygons; p++ )
        {
            std::fill(
                slot_polygon.begin() + offsets[p], slot_polygon.begin() + offsets[p + 1], p );
        }
        auto& adjacents = mesh_.polygon_adjacents_;
        detail::find_shared_sides(
            mesh_.nb_vertices(), vertices.size(),
            [&]( std::size_t slot, std::array< index_t, 4 >& key ) {
                const auto polygon = slot_polygon[slot];
                // The last slot of a polygon wraps to its first: for offsets 3 to 7, slot 6 pairs
                // with slot 3.
                const auto next = slot + 1 == offsets[polygon + 1] ? offsets[polygon] : slot + 1;
                // The key orders the two vertex indices, so both directions of an edge share a
                // key: an edge from 5 to 2 gives {2, 5}. The callback reports false for an edge
                // whose two ends are one vertex.
                key[0] = std::min( vertices[slot], vertices[next] );
                key[1] = std::max( vertices[slot], vertices[next] );
                return key[0] != key[1];
            },
            [&]( index_t first_slot, index_t second_slot ) {
                const auto first_polygon = slot_polygon[first_slot];
                const auto second_polygon = slot_polygon[second_slot];
                // Two edges of one polygon on the same vertices are not linked to each other.
                if( first_polygon == second_polygon )
                {
                    return;
                }
                auto& first = adjacents[first_slot];
                auto& second = adjacents[second_slot];
                // Links only when each side is a border or already points at the other. A hand-set
                // link to a third polygon is therefore kept, and a slot already linked elsewhere
                // is left as it is.
                if( ( first == NO_ID || first == second_polygon )
                    && ( second == NO_ID || second == first_polygon ) )
                {
                    first = second_polygon;
                    second = first_polygon;
                }
            } );
    }

    template < index_t dimension >
    std::vector< index_t > SurfaceMeshBuilder< dimension >::delete_polygons(
        const std::vector< bool >& to_delete )
    {
        const auto nb_polygons = mesh_.nb_polygons();
        if( to_delete.size() != nb_polygons )
        {
            throw LumivarException{ "[SurfaceMeshBuilder::delete_polygons] ", to_delete.size(),
                " flags given for ", nb_polygons, " polygons" };
        }
        // Deleted polygons map to NO_ID, and kept ones get consecutive indices in their old order.
        std::vector< index_t > old2new( nb_polygons, NO_ID );
        index_t count{ 0 };
        for( index_t p = 0; p < nb_polygons; p++ )
        {
            if( !to_delete[p] )
            {
                old2new[p] = count++;
            }
        }
        // With nothing flagged the map is the identity, and the mesh, its attributes and its cache
        // are left untouched.
        if( count == nb_polygons )
        {
            return old2new;
        }
        auto& vertices = mesh_.polygon_vertices_;
        auto& adjacents = mesh_.polygon_adjacents_;
        auto& offsets = mesh_.polygon_offsets_;
        // Compaction in place: writes never pass reads.
        index_t write{ 0 };
        // begin carries the previous end because offsets[p] may already be overwritten. Since
        // old2new[p] is at most p, each offset write lands at or before index p, never ahead of
        // the offsets[p + 1] still to be read.
        index_t begin{ 0 };
        for( index_t p = 0; p < nb_polygons; p++ )
        {
            const auto end = offsets[p + 1];
            if( !to_delete[p] )
            {
                for( auto slot = begin; slot < end; slot++ )
                {
                    vertices[write] = vertices[slot];
                    const auto adjacent = adjacents[slot];
                    // Links to deleted polygons become NO_ID through old2new, so their neighbours
                    // now see a border.
                    adjacents[write] = adjacent == NO_ID ? NO_ID : old2new[adjacent];
                    write++;
                }
                // Deleting the middle of three triangles, polygon 2's slots 6 to 8 move to 3 to 5.
                // The offsets {0, 3, 6, 9} become {0, 3, 6} after the resize.
                offsets[old2new[p] + 1] = write;
            }
            begin = end;
        }
        vertices.resize( write );
        adjacents.resize( write );
        offsets.resize( static_cast< std::size_t >( count ) + 1 );
        // The attribute manager drops the same flagged polygons, keeping one entry per polygon.
        mesh_.polygon_attribute_manager_.delete_elements( to_delete );
        mesh_.polygons_around_.invalidate();
        return old2new;
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::reserve_polygons(
        index_t nb_polygons, index_t nb_polygon_vertices )
    {
        // nb_polygon_vertices counts the vertex slots to add, on top of those already stored.
        const auto nb_slots = mesh_.polygon_vertices_.size() + nb_polygon_vertices;
        mesh_.polygon_vertices_.reserve( nb_slots );
        mesh_.polygon_adjacents_.reserve( nb_slots );
        mesh_.polygon_offsets_.reserve( mesh_.polygon_offsets_.size() + nb_polygons );
        mesh_.polygon_attribute_manager_.reserve( mesh_.nb_polygons() + nb_polygons );
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::do_create_vertices( index_t /*first*/, index_t /*nb*/ )
    {
        // New vertices belong to no polygon yet, but the cache is built against nb_vertices(), so
        // it is dropped.
        mesh_.polygons_around_.invalidate();
    }

    template < index_t dimension >
    void SurfaceMeshBuilder< dimension >::do_delete_vertices(
        const std::vector< bool >& to_delete, const std::vector< index_t >& old2new )
    {
        const auto nb_polygons = mesh_.nb_polygons();
        std::vector< bool > polygons_to_delete( nb_polygons, false );
        for( index_t p = 0; p < nb_polygons; p++ )
        {
            for( auto slot = mesh_.polygon_offsets_[p]; slot < mesh_.polygon_offsets_[p + 1];
                 slot++ )
            {
                // A polygon with any deleted vertex is deleted whole, so the first hit ends the
                // scan.
                if( to_delete[mesh_.polygon_vertices_[slot]] )
                {
                    polygons_to_delete[p] = true;
                    break;
                }
            }
        }
        // Polygons go first, so each slot left refers to a kept vertex when old2new renumbers it.
        // The returned polygon map is not used here.
        delete_polygons( polygons_to_delete );
        for( auto& vertex : mesh_.polygon_vertices_ )
        {
            vertex = old2new[vertex];
        }
        // Invalidated here as well, because delete_polygons skips this when no polygon was removed
        // while renumbering still changes vertex indices.
        mesh_.polygons_around_.invalidate();
    }

    template class SurfaceMeshBuilder< 2 >;
    template class SurfaceMeshBuilder< 3 >;
} // namespace ostrel
