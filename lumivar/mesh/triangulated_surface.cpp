/*
 * Defines the triangulated surface in 2D and 3D. It is a SurfaceMesh with a type name given per
 * dimension and a triangle() that gathers a triangle's three points. Objects are obtained through
 * create.
 */
#include "lumivar/mesh/triangulated_surface.h"

namespace ostrel
{
    template < index_t dimension >
    TriangulatedSurface< dimension >::TriangulatedSurface() : SurfaceMesh< dimension >( 3 )
    {
    }

    template < index_t dimension >
    TriangulatedSurface< dimension >::~TriangulatedSurface() = default;

    template < index_t dimension >
    std::unique_ptr< TriangulatedSurface< dimension > > TriangulatedSurface< dimension >::create()
    {
        // Uses new rather than std::make_unique, which cannot reach the protected constructor.
        return std::unique_ptr< TriangulatedSurface< dimension > >{
            new TriangulatedSurface< dimension >{}
        };
    }

    template <>
    absl::string_view TriangulatedSurface< 2 >::type_name_static()
    {
        return "TriangulatedSurface2D";
    }

    template <>
    absl::string_view TriangulatedSurface< 3 >::type_name_static()
    {
        return "TriangulatedSurface3D";
    }

    template < index_t dimension >
    Triangle< dimension > TriangulatedSurface< dimension >::triangle( index_t triangle ) const
    {
        // Takes the vertex index for each of local vertices 0, 1 and 2, then its point. A triangle
        // made as (2 0 1) yields the points of 2, 0 and 1 in that order.
        return Triangle< dimension >{ this->point( this->polygon_vertex( { triangle, 0 } ) ),
            this->point( this->polygon_vertex( { triangle, 1 } ) ),
            this->point( this->polygon_vertex( { triangle, 2 } ) ) };
    }

    template class TriangulatedSurface< 2 >;
    template class TriangulatedSurface< 3 >;
} // namespace ostrel
