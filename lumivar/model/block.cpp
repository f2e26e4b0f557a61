/*
 * Builds a Block by taking ownership of its solid mesh; Block is compiled here for dimension 3
 * only.
 */
#include "lumivar/model/block.h"

#include <utility>

namespace ostrel
{
    template < index_t dimension >
    Block< dimension >::Block( std::unique_ptr< SolidMesh< dimension > > mesh )
        : mesh_( std::move( mesh ) )
    {
    }

    template < index_t dimension >
    Block< dimension >::~Block() = default;

    template class Block< 3 >;
} // namespace ostrel
