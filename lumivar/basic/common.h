#pragma once

#include <cstdint>
#include <limits>

#include "lumivar/basic/lumivar_basic_export.h"

// Class templates whose type information must be the same in every shared library that
// instantiates them (attributes found by dynamic_cast, factories found by type) are given
// default visibility. Compilers without visibility attributes export every symbol anyway.
#if defined( __GNUC__ ) || defined( __clang__ )
#define LUMIVAR_TEMPLATE_API __attribute__( ( visibility( "default" ) ) )
#else
#define LUMIVAR_TEMPLATE_API
#endif

namespace ostrel
{
    // Index of a vertex, an element or a constraint.
    using index_t = std::uint32_t;
    // Index of a frame direction, a point coordinate, or a vertex or facet within one element.
    using local_index_t = std::uint8_t;

    // Marks a missing index.
    inline constexpr index_t NO_ID = std::numeric_limits< index_t >::max();
    inline constexpr local_index_t NO_LID = std::numeric_limits< local_index_t >::max();
} // namespace ostrel
