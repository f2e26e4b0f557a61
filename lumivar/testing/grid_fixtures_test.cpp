/*
 * Tests the grid fixtures: vertex counts, origin and cell lengths of anisotropic grids, and
 * scattered samples that lie in the grid, carry the function's value, repeat for one seed and
 * change for another.
 */
#include "lumivar/testing/grid_fixtures.h"

#include <gtest/gtest.h>

namespace
{
    using ostrel::index_t;
    using ostrel::Point3D;

    TEST( GridFixtures, AnisotropicGridsAndReproducibleSamples )
    {
        const auto grid = ostrel::fixtures::create_anisotropic_grid< 3 >( { { 5, 4, 3 } } );
        // With 5 × 4 × 3 vertices the grid has 60.
        EXPECT_EQ( grid->nb_vertices(), 60u );
        EXPECT_NE( grid->cell_length_in_direction( 0 ), grid->cell_length_in_direction( 1 ) );
        EXPECT_NE( grid->cell_length_in_direction( 1 ), grid->cell_length_in_direction( 2 ) );
        const auto grid2 = ostrel::fixtures::create_anisotropic_grid< 2 >( { { 6, 4 } } );
        // 6 × 4 gives 24 vertices; the origin and the y cell length are the first two table
        // entries.
        EXPECT_EQ( grid2->nb_vertices(), 24u );
        EXPECT_EQ( grid2->origin(), ostrel::Point2D( { -1, 0.5 } ) );
        EXPECT_EQ( grid2->cell_length_in_direction( 1 ), 1.25 );

        const auto function = []( const Point3D& p ) {
            return p.value( 0 ) - 2 * p.value( 2 );
        };
        const auto samples =
            ostrel::fixtures::scattered_constraint_samples< 3 >( *grid, 40, function, 3 );
        ASSERT_EQ( samples.points.size(), 40u );
        ASSERT_EQ( samples.values.size(), 40u );
        for( index_t s = 0; s < 40; s++ )
        {
            // A point outside the grid would have no containing cell.
            EXPECT_FALSE( grid->cells( samples.points[s] ).empty() );
            EXPECT_EQ( samples.values[s], function( samples.points[s] ) );
        }
        const auto again =
            ostrel::fixtures::scattered_constraint_samples< 3 >( *grid, 40, function, 3 );
        // Only the points are compared: the values are computed from them by the same function.
        EXPECT_EQ( again.points, samples.points );
        const auto other =
            ostrel::fixtures::scattered_constraint_samples< 3 >( *grid, 40, function, 4 );
        // Seed 4 instead of 3 must move at least one point.
        EXPECT_NE( other.points, samples.points );
    }
} // namespace
