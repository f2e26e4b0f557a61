/*
 * Stores the target file name for the abstract point set writer and instantiates it for 2D and 3D
 * point sets.
 */
#include "lumivar/mesh/point_set_output.h"

namespace ostrel
{
    template < index_t dimension >
    PointSetOutput< dimension >::PointSetOutput( absl::string_view filename )
        : filename_( filename )
    {
    }

    template < index_t dimension >
    PointSetOutput< dimension >::~PointSetOutput() = default;

    template class PointSetOutput< 2 >;
    template class PointSetOutput< 3 >;
} // namespace ostrel
