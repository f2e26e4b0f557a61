/*
 * Tests the helpers of shared_side.h through case tables. They cover the sign rule of
 * across_shared_side, first_other_vertex with distinct and repeated given vertices, and the
 * bitwise comparison of same_points, including order and signed zero.
 */
#include "frame_field/detail/shared_side.h"

#include <array>
#include <limits>

#include <gtest/gtest.h>

#include "lumivar/geometry/point.h"

namespace
{
    using ostrel::local_index_t;
    using ostrel::detail::across_shared_side;
    using ostrel::detail::first_other_vertex;

    TEST( AcrossSharedSide, NeighbourGoesToTheFarSide )
    {
        constexpr double NaN = std::numeric_limits< double >::quiet_NaN();
        struct Case
        {
            double neighbour;
            double own;
            double expected;
        };
        // The neighbour is negated only when the product is positive, i.e. both on the same side;
        // a zero product, or a NaN one (NaN > 0 is false), leaves it unchanged.
        const Case cases[]{
            { -1., 2., -1. }, // already on the far side
            { 1., -0.5, 1. },
            { 1., 2., -1. }, // mirrored: reflected back
            { -3., -0.5, 3. },
            { 1., 0., 1. }, // no side to compare
            { 0., 1., 0. },
            { 1., NaN, 1. },
        };
        for( const auto& test : cases )
        {
            // Exact comparison is sound: the result is the input or its negation.
            EXPECT_EQ( across_shared_side( test.neighbour, test.own ), test.expected )
                << test.neighbour << " " << test.own;
        }
    }

    TEST( FirstOtherVertex, VertexOffTheSharedSide )
    {
        // Of vertices 0 to 2, with 2 and 0 given, 1 is the first left.
        EXPECT_EQ( ( first_other_vertex< 3 >( std::array< local_index_t, 2 >{ { 2, 0 } } ) ), 1 );
        // With 3, 1 and 0 given out of four, 2 remains.
        EXPECT_EQ(
            ( first_other_vertex< 4 >( std::array< local_index_t, 3 >{ { 3, 1, 0 } } ) ), 2 );
        // A repeated vertex still gives an index of the element.
        EXPECT_EQ(
            ( first_other_vertex< 4 >( std::array< local_index_t, 3 >{ { 0, 0, 1 } } ) ), 2 );
        // Only 1 is given, so 0 is the first vertex not among them.
        EXPECT_EQ( ( first_other_vertex< 3 >( std::array< local_index_t, 2 >{ { 1, 1 } } ) ), 0 );
    }

    // Bit for bit: the same values at other indices still count, another order or a zero
    // of the other sign does not.
    TEST( SamePoints, BitForBitInTheGivenOrder )
    {
        using Corners = std::array< ostrel::Point2D, 3 >;
        const Corners corners{ { ostrel::Point2D{ { 0., 1. } }, ostrel::Point2D{ { 2., 3. } },
            ostrel::Point2D{ { 0.1, -4. } } } };
        const Corners moved{ { ostrel::Point2D{ { 0.1, -4. } }, ostrel::Point2D{ { 0., 1. } },
            ostrel::Point2D{ { 2., 3. } } } };
        // -0. compares equal to 0. as a double but differs in its sign bit, which memcmp sees.
        const Corners signed_zero{ { ostrel::Point2D{ { -0., 1. } }, ostrel::Point2D{ { 2., 3. } },
            ostrel::Point2D{ { 0.1, -4. } } } };
        struct Case
        {
            const char* name;
            const Corners& other;
            std::array< local_index_t, 2 > other_indices;
            bool same;
        };
        // moved holds the points of corners shifted by one place, so indices (1, 2) in moved name
        // the same points as (0, 1) in corners; (2, 1) gives them reversed.
        const Case cases[]{
            { "same corners", corners, { { 0, 1 } }, true },
            { "same points at other indices", moved, { { 1, 2 } }, true },
            { "other order", moved, { { 2, 1 } }, false },
            { "zero of the other sign", signed_zero, { { 0, 1 } }, false },
        };
        for( const auto& test : cases )
        {
            EXPECT_EQ(
                ostrel::detail::same_points( corners, std::array< local_index_t, 2 >{ { 0, 1 } },
                    test.other, test.other_indices ),
                test.same )
                << test.name;
        }
    }
} // namespace
