/*
 * Implements the hexahedron-only solid: its constructor hands detail::hexahedron_kind to the
 * solid-mesh base, create builds one through that protected constructor, and only the 3D class is
 * named and instantiated.
 */
#include "lumivar/mesh/hybrid_solid.h"

namespace ostrel
{
    template < index_t dimension >
    HybridSolid< dimension >::HybridSolid() : SolidMesh< dimension >( detail::hexahedron_kind )
    {
    }

    template < index_t dimension >
    HybridSolid< dimension >::~HybridSolid() = default;

    template < index_t dimension >
    std::unique_ptr< HybridSolid< dimension > > HybridSolid< dimension >::create()
    {
        return std::unique_ptr< HybridSolid< dimension > >{ new HybridSolid< dimension >{} };
    }

    template <>
    absl::string_view HybridSolid< 3 >::type_name_static()
    {
        return "HybridSolid3D";
    }

    template class HybridSolid< 3 >;
} // namespace ostrel
