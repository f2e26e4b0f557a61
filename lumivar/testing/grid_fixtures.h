#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "lumivar/geometry/point.h"
#include "lumivar/mesh/regular_grid.h"

namespace ostrel
{
    namespace fixtures
    {
        // A grid with the given vertex counts and different cell lengths along the axes:
        // origin (-1, 0.5, 2) and cell lengths (0.5, 1.25, 0.75), cut to D values.
        template < index_t dimension >
        std::unique_ptr< RegularGrid< dimension > > create_anisotropic_grid(
            const std::array< index_t, dimension >& nb_vertices );

        // Value constraints sampled from a function: points[i] has the value values[i].
        template < index_t dimension >
        struct ConstraintSamples
        {
            std::vector< Point< dimension > > points;
            std::vector< double > values;
        };

        // nb_samples points drawn uniformly in the grid's box (the same points for the same
        // seed on every platform), with the function's values at them.
        template < index_t dimension >
        ConstraintSamples< dimension > scattered_constraint_samples(
            const RegularGrid< dimension >& grid,
            index_t nb_samples,
            const std::function< double( const Point< dimension >& ) >& function,
            std::uint64_t seed );
    } // namespace fixtures
} // namespace ostrel
