/*
 * Checks FrameMatching against a table of frame pairs with the expected target axis and sign for
 * each axis of 'from'. The same table drives both the axis/sign test and the match_vector test,
 * whose expectations are computed from the table. Separate tests cover match_frame for the
 * identity, signed-permutation and shared-target cases, the exception for directions without
 * length, and moves.
 */
#include "frame_field/detail/frame_matching.h"

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"

namespace
{
    using ostrel::Frame3D;
    using ostrel::local_index_t;
    using ostrel::Vector3D;
    using ostrel::detail::FrameMatching;

    // Direction k of the frame is argument k; it starts from the default frame, which the tests
    // treat as the identity.
    Frame3D make_frame( const Vector3D& d0, const Vector3D& d1, const Vector3D& d2 )
    {
        Frame3D frame;
        frame.set_direction( 0, d0 );
        frame.set_direction( 1, d1 );
        frame.set_direction( 2, d2 );
        return frame;
    }

    // One table row: the name printed by SCOPED_TRACE, the two frames, and the expected axis and
    // sign for axes 0, 1 and 2 of 'from'.
    struct MatchingCase
    {
        std::string name;
        Frame3D from;
        Frame3D to;
        std::array< local_index_t, 3 > axes;
        std::array< int, 3 > signs;
    };

    const Vector3D X{ { 1, 0, 0 } };
    const Vector3D Y{ { 0, 1, 0 } };
    const Vector3D Z{ { 0, 0, 1 } };
    constexpr double INF = std::numeric_limits< double >::infinity();

    std::vector< MatchingCase > matching_cases()
    {
        const Frame3D identity;
        // A frame turned away from the axes, to check that nothing relies on them.
        const Frame3D turned =
            make_frame( Vector3D{ { 0.6, 0.8, 0 } }, Vector3D{ { -0.8, 0.6, 0 } }, Z );
        // Worked case "signed permutation": 'to' is (-Z, Y, X). Axis x meets X at index 2 with
        // cosine 1, giving 2 and +1. Axis y stays at 1 with +1. Axis z meets -Z at index 0 with
        // cosine -1, giving 0 and -1. In "infinite target direction", axis 0 gets no usable cosine
        // from the infinite direction and falls back to itself.
        return {
            { "identity", identity, identity, { 0, 1, 2 }, { 1, 1, 1 } },
            { "second direction negated", identity, make_frame( X, -Y, Z ), { 0, 1, 2 },
                { 1, -1, 1 } },
            { "turned, second direction negated", turned,
                make_frame( turned.direction( 0 ), -turned.direction( 1 ), Z ), { 0, 1, 2 },
                { 1, -1, 1 } },
            { "first two swapped", identity, make_frame( Y, X, Z ), { 1, 0, 2 }, { 1, 1, 1 } },
            { "signed permutation", identity, make_frame( -Z, Y, X ), { 2, 1, 0 }, { 1, 1, -1 } },
            { "tie goes to the lower index", identity,
                make_frame( Vector3D{ { 1, 1, 0 } }, Vector3D{ { -1, 1, 0 } }, Z ), { 0, 0, 2 },
                { 1, 1, 1 } },
            { "lengths do not matter", identity,
                make_frame( Vector3D{ { 0, 3, 0 } }, X * 0.001, Z * 1000. ), { 1, 0, 2 },
                { 1, 1, 1 } },
            { "opposite directions", identity, make_frame( -X, -Y, -Z ), { 0, 1, 2 },
                { -1, -1, -1 } },
            // Nothing of 'to' aligns with x or y: those axes keep themselves.
            { "coplanar target", identity, make_frame( Z, Z, Z ), { 0, 1, 0 }, { 1, 1, 1 } },
            { "unmatched axis with a negative candidate elsewhere", identity,
                make_frame( -Z, -Z, -Z ), { 0, 1, 0 }, { 1, 1, -1 } },
            { "infinite target direction", identity, make_frame( Vector3D{ { INF, 0, 0 } }, Y, Z ),
                { 0, 1, 2 }, { 1, 1, 1 } },
        };
    }
} // namespace

TEST( FrameMatching, axes_and_signs )
{
    for( const auto& test : matching_cases() )
    {
        // Names the failing row in each failure message, since one test runs all rows.
        SCOPED_TRACE( test.name );
        const FrameMatching matching{ test.from, test.to };
        for( local_index_t i = 0; i < 3; i++ )
        {
            EXPECT_EQ( matching.axis( i ), test.axes[i] ) << "axis " << int{ i };
            EXPECT_EQ( matching.sign( i ), test.signs[i] ) << "axis " << int{ i };
        }
    }
}

TEST( FrameMatching, match_vector_reads_along_the_axes_of_from )
{
    for( const auto& test : matching_cases() )
    {
        SCOPED_TRACE( test.name );
        const FrameMatching matching{ test.from, test.to };
        const Vector3D vector{ { 2, -3, 5 } };
        const auto result = matching.match_vector( vector );
        for( local_index_t i = 0; i < 3; i++ )
        {
            // Exact equality holds because the only arithmetic is multiplying by ±1. For the
            // signed permutation, (2,-3,5) becomes (5,-3,-2).
            EXPECT_EQ( result.value( i ), test.signs[i] * vector.value( test.axes[i] ) );
        }
    }
}

TEST( FrameMatching, identity_matching_changes_nothing )
{
    const FrameMatching matching{ Frame3D{}, Frame3D{} };
    const auto frame =
        make_frame( Vector3D{ { 1, 2, 3 } }, Vector3D{ { -4, 5, 6 } }, Vector3D{ { 7, -8, 9 } } );
    // With identity axes and +1 signs, each direction is copied unchanged, so exact frame equality
    // is expected.
    EXPECT_EQ( matching.match_frame( frame ), frame );
    const Vector3D vector{ { 0.5, -1.5, 2.5 } };
    EXPECT_EQ( matching.match_vector( vector ), vector );
}

TEST( FrameMatching, swapped_axes_swap_coordinates )
{
    const FrameMatching matching{ Frame3D{}, make_frame( Y, X, Z ) };
    // result[0] reads vector[axis(0) = 1] = 2, and result[1] reads vector[0] = 1.
    EXPECT_EQ( matching.match_vector( Vector3D{ { 1, 2, 3 } } ), Vector3D( { 2, 1, 3 } ) );
}

TEST( FrameMatching, match_frame_of_from_gives_the_signed_permutation_target )
{
    // When 'to' is a signed permutation of 'from', carrying 'from' across the matching gives
    // back 'to'.
    const auto to = make_frame( -Z, Y, X );
    const FrameMatching matching{ Frame3D{}, to };
    // Axis 0 writes +X into target 2, axis 1 writes +Y into target 1, and axis 2 writes -Z into
    // target 0, giving back (-Z, Y, X).
    EXPECT_EQ( matching.match_frame( Frame3D{} ), to );
}

TEST( FrameMatching, match_frame_keeps_the_later_of_two_axes_sharing_a_target )
{
    const FrameMatching matching{ Frame3D{},
        make_frame( Vector3D{ { 1, 1, 0 } }, Vector3D{ { -1, 1, 0 } }, Z ) };
    // Axis 0 and axis 1 both write target 0, axis 1 last; target 1 keeps its identity
    // direction.
    EXPECT_EQ( matching.match_frame( Frame3D{} ), make_frame( Y, Y, Z ) );
}

TEST( FrameMatching, directions_without_length_throw )
{
    const Vector3D zero;
    const Vector3D not_a_number{ { std::numeric_limits< double >::quiet_NaN(), 0, 0 } };
    // A zero direction and a direction with a NaN coordinate, each placed once in 'from' and once
    // in 'to'. All four are expected to fail with the same division message.
    const std::vector< std::pair< Frame3D, Frame3D > > cases{
        { make_frame( X, zero, Z ), Frame3D{} },
        { Frame3D{}, make_frame( X, Y, zero ) },
        { make_frame( not_a_number, Y, Z ), Frame3D{} },
        { Frame3D{}, make_frame( X, not_a_number, Z ) },
    };
    for( const auto& frames : cases )
    {
        try
        {
            const FrameMatching matching{ frames.first, frames.second };
            // Reached only if construction returned. Any exception other than LumivarException
            // escapes the catch and fails the test.
            ADD_FAILURE() << "no exception";
        }
        catch( const ostrel::LumivarException& exception )
        {
            EXPECT_STREQ( exception.what(),
                "[Point::operator/] Cannot divide Point by something close to zero" );
        }
    }
}

TEST( FrameMatching, moved_matching_keeps_its_values )
{
    FrameMatching source{ Frame3D{}, make_frame( -Z, Y, X ) };
    // The moved-from source is only destroyed at the end of the scope, as the header requires.
    const FrameMatching moved{ std::move( source ) };
    EXPECT_EQ( moved.axis( 0 ), 2 );
    EXPECT_EQ( moved.sign( 2 ), -1 );
    FrameMatching assigned{ Frame3D{}, Frame3D{} };
    // Move-assigning from a temporary replaces the Impl of 'assigned', so the swapped axes of the
    // new matching must be seen.
    assigned = FrameMatching{ Frame3D{}, make_frame( Y, X, Z ) };
    EXPECT_EQ( assigned.axis( 0 ), 1 );
    EXPECT_EQ( assigned.axis( 1 ), 0 );
}
