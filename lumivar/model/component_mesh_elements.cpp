/*
 * Maps a mesh element of one model component onto the matching elements of another component's
 * mesh through the model's unique vertices: a Surface polygon onto Block polyhedron facets, and a
 * Line edge onto Surface polygon edges. Both functions take the same path. They read the element's
 * unique vertices from the mesh's link attribute and gather candidates around the mesh vertices of
 * its first unique vertex. They then sort these without repeats and test each candidate by
 * comparing unique vertices. Results keep the input element's vertex order.
 */
#include "lumivar/model/component_mesh_elements.h"

#include <algorithm>

#include <absl/strings/string_view.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    namespace
    {
        // The unique vertex of every vertex of a component mesh of the model, read straight
        // from the mesh's link attribute (no look-up of the component per vertex).
        std::shared_ptr< ReadOnlyAttribute< index_t > > unique_vertices( const VertexSet& mesh )
        {
            return mesh.vertex_attribute_manager().find_attribute< index_t >(
                VertexIdentifier::attribute_name );
        }

        // Sorted, without repeats.
        void sort_unique( std::vector< index_t >& values )
        {
            // std::unique only drops adjacent repeats, so the sort comes first: {5, 2, 5, 2} sorts
            // to {2, 2, 5, 5} and ends as {2, 5}.
            std::sort( values.begin(), values.end() );
            values.erase( std::unique( values.begin(), values.end() ), values.end() );
        }
    } // namespace

    std::vector< BlockPolyhedronFacet > block_vertices_from_surface_polygon(
        const BRep& brep, const Block3D& block, const Surface3D& surface, index_t polygon )
    {
        // Both must be the model's own: their link attributes hold its unique vertices.
        const auto& model_block = brep.block( block.id() );
        const auto& model_surface = brep.surface( surface.id() );
        const auto& surface_mesh = model_surface.get_mesh();
        if( polygon >= surface_mesh.nb_polygons() )
        {
            throw LumivarException{ "[block_vertices_from_surface_polygon] Polygon ", polygon,
                " is beyond the mesh of ", model_surface.component_id().string(), " (",
                surface_mesh.nb_polygons(), " polygons)" };
        }
        std::vector< BlockPolyhedronFacet > result;
        const auto surface_uniques = unique_vertices( surface_mesh );
        const auto nb_vertices = surface_mesh.nb_polygon_vertices( polygon );
        absl::InlinedVector< index_t, 4 > polygon_uniques( nb_vertices );
        for( local_index_t k = 0; k < nb_vertices; k++ )
        {
            polygon_uniques[k] =
                surface_uniques->value( surface_mesh.polygon_vertex( { polygon, k } ) );
            // An unlinked polygon vertex ends the search with an empty result; going on, its NO_ID
            // could compare equal to the NO_ID of an unlinked Block vertex at the matching step
            // below.
            if( polygon_uniques[k] == NO_ID )
            {
                return result;
            }
        }
        const auto& block_mesh = model_block.get_mesh();
        const auto block_uniques = unique_vertices( block_mesh );
        // Every matching facet has a Block vertex of the polygon's first unique vertex.
        std::vector< index_t > polyhedra;
        // A unique vertex can have several mesh vertices in the Block, so the polyhedra around
        // each of them are collected, and one polyhedron may be pushed more than once.
        for( const auto vertex :
            brep.component_mesh_vertices( polygon_uniques[0], model_block.component_id() ) )
        {
            for( const auto& around : block_mesh.polyhedra_around_vertex( vertex ) )
            {
                polyhedra.push_back( around.polyhedron_id );
            }
        }
        // Removing repeats keeps a facet from being reported twice, and the sort gives the result
        // its increasing polyhedron order.
        sort_unique( polyhedra );
        absl::InlinedVector< index_t, 8 > polyhedron_uniques;
        for( const auto polyhedron : polyhedra )
        {
            const auto nb_polyhedron_vertices = block_mesh.nb_polyhedron_vertices( polyhedron );
            // The buffer is reused for every polyhedron and indexed by local polyhedron vertex,
            // which is what polyhedron_facet_vertex_id returns below.
            polyhedron_uniques.resize( nb_polyhedron_vertices );
            for( local_index_t v = 0; v < nb_polyhedron_vertices; v++ )
            {
                polyhedron_uniques[v] =
                    block_uniques->value( block_mesh.polyhedron_vertex( { polyhedron, v } ) );
            }
            for( local_index_t f = 0; f < block_mesh.nb_polyhedron_facets( polyhedron ); f++ )
            {
                const PolyhedronFacet facet{ polyhedron, f };
                // Only facets with as many vertices as the polygon can match; a triangle never
                // matches a quadrangle facet.
                if( block_mesh.nb_polyhedron_facet_vertices( facet ) != nb_vertices )
                {
                    continue;
                }
                // Polygon vertex k is matched to a facet vertex of its unique vertex, each
                // facet vertex used once.
                absl::InlinedVector< index_t, 4 > vertices;
                absl::InlinedVector< bool, 4 > used( nb_vertices, false );
                // Greedy one-to-one matching: polygon uniques (7, 3, 9) against facet uniques (3,
                // 9, 7) take facet vertices j = 2, then 0, then 1, so vertices come in polygon
                // order; the used flags stop one facet vertex from serving two polygon vertices.
                for( local_index_t k = 0; k < nb_vertices; k++ )
                {
                    for( local_index_t j = 0; j < nb_vertices; j++ )
                    {
                        const auto local = block_mesh.polyhedron_facet_vertex_id( { facet, j } );
                        if( !used[j] && polyhedron_uniques[local] == polygon_uniques[k] )
                        {
                            used[j] = true;
                            vertices.push_back(
                                block_mesh.polyhedron_vertex( { polyhedron, local } ) );
                            break;
                        }
                    }
                    // No facet vertex matched polygon vertex k, so this facet is given up without
                    // trying the rest.
                    if( vertices.size() != k + 1u )
                    {
                        break;
                    }
                }
                // With equal counts and each facet vertex used at most once, a full list means
                // every facet vertex was matched.
                if( vertices.size() == nb_vertices )
                {
                    result.push_back( { facet, { vertices.begin(), vertices.end() } } );
                }
            }
        }
        return result;
    }

    std::vector< SurfacePolygonEdge > surface_vertices_from_line_edge(
        const BRep& brep, const Surface3D& surface, const Line3D& line, index_t edge )
    {
        const auto& model_surface = brep.surface( surface.id() );
        const auto& model_line = brep.line( line.id() );
        const auto& line_mesh = model_line.mesh();
        if( edge >= line_mesh.nb_edges() )
        {
            throw LumivarException{ "[surface_vertices_from_line_edge] Edge ", edge,
                " is beyond the mesh of ", model_line.component_id().string(), " (",
                line_mesh.nb_edges(), " edges)" };
        }
        std::vector< SurfacePolygonEdge > result;
        const auto line_uniques = unique_vertices( line_mesh );
        const auto& edge_vertices = line_mesh.edge_vertices( edge );
        const std::array< index_t, 2 > edge_uniques{ line_uniques->value( edge_vertices[0] ),
            line_uniques->value( edge_vertices[1] ) };
        // As for polygons, an unlinked end gives an empty result before any NO_ID can be compared.
        if( edge_uniques[0] == NO_ID || edge_uniques[1] == NO_ID )
        {
            return result;
        }
        const auto& surface_mesh = model_surface.get_mesh();
        const auto surface_uniques = unique_vertices( surface_mesh );
        std::vector< index_t > polygons;
        // Any matching polygon edge has an end among the Surface mesh vertices of the edge's first
        // unique vertex, so only polygons around those are tried.
        for( const auto vertex :
            brep.component_mesh_vertices( edge_uniques[0], model_surface.component_id() ) )
        {
            for( const auto& around : surface_mesh.polygons_around_vertex( vertex ) )
            {
                polygons.push_back( around.polygon_id );
            }
        }
        sort_unique( polygons );
        for( const auto polygon : polygons )
        {
            const auto nb_edges = surface_mesh.nb_polygon_edges( polygon );
            for( local_index_t e = 0; e < nb_edges; e++ )
            {
                // Local edge e runs from local vertex e to e + 1, wrapping: in a triangle, edge 2
                // runs from vertex 2 to vertex 0.
                const auto v0 = surface_mesh.polygon_vertex( { polygon, e } );
                const auto v1 = surface_mesh.polygon_vertex(
                    { polygon, static_cast< local_index_t >( ( e + 1 ) % nb_edges ) } );
                const auto u0 = surface_uniques->value( v0 );
                const auto u1 = surface_uniques->value( v1 );
                if( u0 == edge_uniques[0] && u1 == edge_uniques[1] )
                {
                    result.push_back( { { polygon, e }, { v0, v1 } } );
                }
                else if( u0 == edge_uniques[1] && u1 == edge_uniques[0] )
                {
                    // A polygon edge running against the Line edge is kept too, its ends swapped
                    // so vertices[0] carries the Line edge's first unique vertex.
                    result.push_back( { { polygon, e }, { v1, v0 } } );
                }
            }
        }
        return result;
    }
} // namespace ostrel
