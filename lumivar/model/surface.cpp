/*
 * Defines the Surface constructor, which takes ownership of its surface mesh, and the destructor,
 * and instantiates Surface for dimension 3.
 */
#include "lumivar/model/surface.h"

#include <utility>

namespace ostrel
{
    template < index_t dimension >
    Surface< dimension >::Surface( std::unique_ptr< SurfaceMesh< dimension > > mesh )
        : mesh_( std::move( mesh ) )
    {
    }

    template < index_t dimension >
    Surface< dimension >::~Surface() = default;

    template class Surface< 3 >;
} // namespace ostrel
