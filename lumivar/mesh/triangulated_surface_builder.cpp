/*
 * Builds triangulated surfaces on top of SurfaceMeshBuilder, instantiated for 2D and 3D. Each
 * triangle call is turned into the matching polygon call, so index checks and attribute growth
 * happen there.
 */
#include "lumivar/mesh/triangulated_surface_builder.h"

namespace ostrel
{
    template < index_t dimension >
    TriangulatedSurfaceBuilder< dimension >::TriangulatedSurfaceBuilder(
        TriangulatedSurface< dimension >& mesh )
        : SurfaceMeshBuilder< dimension >( mesh )
    {
    }

    template < index_t dimension >
    TriangulatedSurfaceBuilder< dimension >::~TriangulatedSurfaceBuilder() = default;

    template < index_t dimension >
    std::unique_ptr< TriangulatedSurfaceBuilder< dimension > >
    TriangulatedSurfaceBuilder< dimension >::create( TriangulatedSurface< dimension >& mesh )
    {
        return std::unique_ptr< TriangulatedSurfaceBuilder< dimension > >{
            new TriangulatedSurfaceBuilder< dimension >{ mesh }
        };
    }

    template < index_t dimension >
    index_t TriangulatedSurfaceBuilder< dimension >::create_triangle(
        const std::array< index_t, 3 >& vertices )
    {
        // The three-element array converts to the span that create_polygon takes. The result is
        // the previous polygon count.
        return this->create_polygon( vertices );
    }

    template < index_t dimension >
    void TriangulatedSurfaceBuilder< dimension >::reserve_triangles( index_t nb )
    {
        // Reserves nb polygons and 3 * nb polygon vertices; for example, 4 triangles reserve 4
        // polygons and 12 vertex slots.
        this->reserve_polygons( nb, 3 * nb );
    }

    template class TriangulatedSurfaceBuilder< 2 >;
    template class TriangulatedSurfaceBuilder< 3 >;
} // namespace ostrel
