/*
 * Constructs empty polygonal surfaces, gives the 2D and 3D variants their type names for
 * mesh_type_name, and instantiates the class for both dimensions. Outside code can only build one
 * through create, because the constructor is protected.
 */
#include "lumivar/mesh/polygonal_surface.h"

namespace ostrel
{
    template < index_t dimension >
    PolygonalSurface< dimension >::PolygonalSurface() : SurfaceMesh< dimension >( 0 )
    {
    }

    template < index_t dimension >
    PolygonalSurface< dimension >::~PolygonalSurface() = default;

    // Uses new directly because the constructor is protected, which std::make_unique could not
    // reach from outside the class.
    template < index_t dimension >
    std::unique_ptr< PolygonalSurface< dimension > > PolygonalSurface< dimension >::create()
    {
        return std::unique_ptr< PolygonalSurface< dimension > >{
            new PolygonalSurface< dimension >{}
        };
    }

    template <>
    absl::string_view PolygonalSurface< 2 >::type_name_static()
    {
        return "PolygonalSurface2D";
    }

    template <>
    absl::string_view PolygonalSurface< 3 >::type_name_static()
    {
        return "PolygonalSurface3D";
    }

    template class PolygonalSurface< 2 >;
    template class PolygonalSurface< 3 >;
} // namespace ostrel
