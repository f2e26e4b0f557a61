/*
 * Builds a 2D triangulated surface mirroring a 3D one. Each vertex is placed at its value of a
 * Point2D vertex attribute, the triangles are copied in the same order, and the adjacencies are
 * copied last. Vertex and triangle ids match the input one to one, and the input is only read.
 */
#include "surface/convert_surface3d_into_2d.h"

#include <array>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/triangulated_surface_builder.h"

namespace ostrel
{
    std::unique_ptr< TriangulatedSurface< 2 > > convert_surface3d_into_2d(
        const TriangulatedSurface< 3 >& surface, absl::string_view attribute_name )
    {
        auto result = TriangulatedSurface< 2 >::create();
        auto builder = TriangulatedSurfaceBuilder< 2 >::create( *result );
        // Looked up before any vertex is created. A missing name, or a name holding another type,
        // throws, and the partly built result is released with its unique_ptr.
        const auto coordinates =
            surface.vertex_attribute_manager().find_attribute< Point2D >( attribute_name );

        const auto nb_vertices = surface.nb_vertices();
        // Created in one batch, so ids 0 to n-1 match the input's, including vertices of no
        // triangle.
        builder->create_vertices( nb_vertices );
        for( index_t v = 0; v < nb_vertices; v++ )
        {
            builder->set_point( v, coordinates->value( v ) );
        }

        // All triangles first, so that every adjacency names an existing triangle.
        const auto nb_polygons = surface.nb_polygons();
        builder->reserve_triangles( nb_polygons );
        for( index_t p = 0; p < nb_polygons; p++ )
        {
            // Reads local vertices 0, 1 and 2 only, so each input polygon is taken as a triangle.
            builder->create_triangle( { surface.polygon_vertex( { p, 0 } ),
                surface.polygon_vertex( { p, 1 } ), surface.polygon_vertex( { p, 2 } ) } );
        }
        for( index_t p = 0; p < nb_polygons; p++ )
        {
            for( local_index_t e = 0; e < 3; e++ )
            {
                // A border edge has no neighbour and is skipped, so it keeps the builder's empty
                // adjacency.
                if( const auto adjacent = surface.polygon_adjacent( { p, e } ) )
                {
                    builder->set_polygon_adjacent( { p, e }, adjacent.value() );
                }
            }
        }
        return result;
    }
} // namespace ostrel
