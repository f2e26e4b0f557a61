#pragma once

#include <absl/strings/string_view.h>

#include "lumivar/mesh/triangulated_surface.h"
#include "surface/ostrel_fenric_surface_export.h"

namespace ostrel
{
    // Least-squares conformal map of the surface into the plane, written as one Point2D per
    // vertex into the named vertex attribute (found, or created with the default (0, 0)).
    // Two vertices of the triangles, the farthest apart along the longer side of the
    // surface's projection on its mean plane, keep their projected coordinates; the others
    // are solved for. A vertex that no triangle uses keeps its projection.
    //
    // The map is computed relative to the triangles' bounding box and in units of its size,
    // so that it is the same map wherever the surface lies and whatever its size; a success
    // is the least-squares solution (going on from the solver's stop moves no coordinate by
    // more than a millionth of the map's extent).
    //
    // Checked before anything is created or written, each throwing a LumivarException
    // tagged "[LSCM::solve]": at least three vertices, at least one triangle, finite
    // coordinates on every vertex (also those of no triangle) whose squares do not
    // overflow, no triangle with an edge of zero length or so small against the surface
    // that its coefficients are not numbers. A name held by an attribute of another type
    // throws the attribute manager's error, also without change. Later failures (no mean
    // plane because no triangle has a normal or the normals cancel, all triangle vertices
    // projecting to one point) also leave the surface as it was: an existing attribute
    // keeps its values, and a new one is only created once the pins are chosen. The map is
    // the solver's result once its error is estimated below a quarter of a millionth of the
    // map's extent (an estimate, not a guarantee: see the README). When that cannot be
    // shown within 100 iterations per vertex ("[LSCM::solve] Solving failed: ..."), the
    // attribute holds the plane projection of every vertex.
    OSTREL_SURFACE_API void compute_LSCM_parameterization(
        const TriangulatedSurface< 3 >& surface, absl::string_view attribute_name );
} // namespace ostrel
