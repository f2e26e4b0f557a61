/*
 * Provides grid test fixtures: a regular grid with a fixed origin and a different cell length on
 * each axis, and scattered sample points drawn in a grid's box and paired with a function's values
 * there. The sampler draws from a seeded mt19937_64, so a given seed repeats the same points. Both
 * templates are instantiated explicitly below for 2 and 3 dimensions only.
 */
#include "lumivar/testing/grid_fixtures.h"

#include <random>

namespace ostrel
{
    namespace fixtures
    {
        template < index_t dimension >
        std::unique_ptr< RegularGrid< dimension > > create_anisotropic_grid(
            const std::array< index_t, dimension >& nb_vertices )
        {
            // The tables hold three entries and only the first D are read, so D cannot exceed 3;
            // for D = 2 the origin is (-1, 0.5) and the cell lengths are (0.5, 1.25).
            constexpr std::array< double, 3 > origin{ { -1, 0.5, 2 } };
            constexpr std::array< double, 3 > lengths{ { 0.5, 1.25, 0.75 } };
            Point< dimension > grid_origin;
            std::array< double, dimension > cell_lengths;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                grid_origin.set_value( d, origin[d] );
                cell_lengths[d] = lengths[d];
            }
            return RegularGrid< dimension >::create( grid_origin, nb_vertices, cell_lengths );
        }

        template < index_t dimension >
        ConstraintSamples< dimension > scattered_constraint_samples(
            const RegularGrid< dimension >& grid,
            index_t nb_samples,
            const std::function< double( const Point< dimension >& ) >& function,
            std::uint64_t seed )
        {
            // mt19937_64 is specified bit for bit; the distributions of <random> are not, so
            // the draws are turned into [0, 1) here.
            std::mt19937_64 engine{ seed };
            const auto unit = [&engine] {
                // Keeps the top 53 bits of each 64-bit draw and scales them by 2^-53, so every
                // result is an exact double in [0, 1); the largest draw gives 1 - 2^-53.
                return static_cast< double >( engine() >> 11 ) * 0x1.0p-53;
            };
            ConstraintSamples< dimension > samples;
            samples.points.reserve( nb_samples );
            samples.values.reserve( nb_samples );
            for( index_t s = 0; s < nb_samples; s++ )
            {
                Point< dimension > point;
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    // The box extent along d is cell length times cell count: with origin -1,
                    // length 0.5 and 4 cells it is 2, and a draw of 0.25 gives the coordinate
                    // -0.5.
                    const auto extent =
                        grid.cell_length_in_direction( d ) * grid.nb_cells_in_direction( d );
                    // Coordinates are drawn in axis order for each sample, so the draw order, and
                    // with it the points, depends only on the seed and the sample count.
                    point.set_value( d, grid.origin().value( d ) + unit() * extent );
                }
                samples.points.push_back( point );
                // Each value is computed at the point just pushed, which keeps points[i] and
                // values[i] paired.
                samples.values.push_back( function( point ) );
            }
            return samples;
        }

        template std::unique_ptr< RegularGrid< 2 > > create_anisotropic_grid< 2 >(
            const std::array< index_t, 2 >& );
        template std::unique_ptr< RegularGrid< 3 > > create_anisotropic_grid< 3 >(
            const std::array< index_t, 3 >& );
        template ConstraintSamples< 2 > scattered_constraint_samples< 2 >( const RegularGrid< 2 >&,
            index_t,
            const std::function< double( const Point< 2 >& ) >&,
            std::uint64_t );
        template ConstraintSamples< 3 > scattered_constraint_samples< 3 >( const RegularGrid< 3 >&,
            index_t,
            const std::function< double( const Point< 3 >& ) >&,
            std::uint64_t );
    } // namespace fixtures
} // namespace ostrel
