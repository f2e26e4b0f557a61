/*
 * Defines the Line constructor, which takes ownership of its edged-curve mesh, and the destructor,
 * and instantiates Line for dimension 3.
 */
#include "lumivar/model/line.h"

#include <utility>

namespace ostrel
{
    template < index_t dimension >
    Line< dimension >::Line( std::unique_ptr< EdgedCurve< dimension > > mesh )
        : mesh_( std::move( mesh ) )
    {
    }

    template < index_t dimension >
    Line< dimension >::~Line() = default;

    template class Line< 3 >;
} // namespace ostrel
