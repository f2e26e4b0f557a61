/*
 * Defines the Corner constructor, which takes ownership of its point-set mesh, and the destructor,
 * and instantiates Corner for dimension 3.
 */
#include "lumivar/model/corner.h"

#include <utility>

namespace ostrel
{
    template < index_t dimension >
    Corner< dimension >::Corner( std::unique_ptr< PointSet< dimension > > mesh )
        : mesh_( std::move( mesh ) )
    {
    }

    template < index_t dimension >
    Corner< dimension >::~Corner() = default;

    template class Corner< 3 >;
} // namespace ostrel
