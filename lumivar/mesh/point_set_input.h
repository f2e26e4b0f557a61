#pragma once

#include <memory>

#include <absl/strings/string_view.h>

#include "lumivar/mesh/point_set.h"

namespace ostrel
{
    // Reads a point set from a file whose format is chosen by the extension:
    //   "vtk": ASCII legacy VTK POLYDATA (see detail/vtk_point_set.h).
    // Throws a LumivarException tagged "[load_point_set]" when the file is missing, has no
    // reader for its extension, or cannot be read as a point set of this dimension; no point
    // set is returned then.
    template < index_t dimension >
    LUMIVAR_MESH_API std::unique_ptr< PointSet< dimension > > load_point_set(
        absl::string_view filename );
} // namespace ostrel
