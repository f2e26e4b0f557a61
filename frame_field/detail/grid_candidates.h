#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    namespace detail
    {
        // An element proposes at most this many candidates (its integer bounding box holds
        // them all); an element whose box holds more is skipped rather than enumerated.
        inline constexpr std::uint64_t max_grid_candidates{ std::uint64_t{ 1 } << 24 };

        // Integer bounds beyond this magnitude are skipped too: there, doubles no longer hold
        // every half-integer, and the bounds would not fit the loop counters.
        inline constexpr double max_grid_coordinate{ 2251799813685248. }; // 2^51

        // The candidates of an element, given its corner parameters, that lie within the
        // grid tolerance of the parameter element built from the corners (corner k as vertex
        // k), in enumeration order: axis 0 is the outermost loop, each axis ascending over
        // the element's integer bounding box.
        //
        // An element with a corner coordinate that is not finite, or whose box is too large
        // (see above), proposes nothing.

        // Cell centres: every integer x with min <= x < max on each axis, plus 0.5.
        std::vector< Point1D > cell_centre_candidates( const std::array< Point1D, 2 >& corners );
        std::vector< Point2D > cell_centre_candidates( const std::array< Point2D, 3 >& corners );
        std::vector< Point3D > cell_centre_candidates( const std::array< Point3D, 4 >& corners );

        // Integer points: every integer x with min <= x <= max on each axis.
        std::vector< Point3D > integer_point_candidates( const std::array< Point3D, 4 >& corners );
    } // namespace detail
} // namespace ostrel
