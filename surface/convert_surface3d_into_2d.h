#pragma once

#include <memory>

#include <absl/strings/string_view.h>

#include "lumivar/mesh/triangulated_surface.h"
#include "surface/ostrel_fenric_surface_export.h"

namespace ostrel
{
    // A new 2D surface with the same vertices, triangles (in the same order) and adjacencies
    // as the given one, each vertex placed at its value of the named Point2D vertex
    // attribute. Throws the attribute manager's find_attribute error when the surface has no
    // such attribute; the input surface is never changed.
    OSTREL_SURFACE_API std::unique_ptr< TriangulatedSurface< 2 > > convert_surface3d_into_2d(
        const TriangulatedSurface< 3 >& surface, absl::string_view attribute_name );
} // namespace ostrel
