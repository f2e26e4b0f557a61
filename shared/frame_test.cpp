/*
 * Unit tests for Frame: the default identity, sums and products computed direction by direction
 * without touching the operands, copies that are independent, and out_of_range for any index at or
 * above the dimension. The helpers build axis vectors, check scaled identities and check the
 * exception message.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "shared/frame.h"

namespace
{
    // A vector that is zero except for the given coordinate, which holds length.
    template < ostrel::index_t dimension >
    ostrel::Vector< dimension > axis( ostrel::local_index_t index, double length )
    {
        ostrel::Vector< dimension > result;
        result.set_value( index, length );
        return result;
    }

    // Passes when each direction d equals axis(d, scale); a scale of 1 checks the plain identity.
    template < ostrel::index_t dimension >
    void expect_scaled_identity( const ostrel::Frame< dimension >& frame, double scale )
    {
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            // The failing direction index is streamed into the failure message.
            EXPECT_EQ( frame.direction( d ), axis< dimension >( d, scale ) ) << int{ d };
        }
    }

    template < typename Call >
    void expect_out_of_range( Call call )
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch( const std::out_of_range& error )
        {
            EXPECT_STREQ( error.what(), "invalid array<T, N> subscript" );
        }
    }

    TEST( Frame, DefaultIsTheIdentity )
    {
        expect_scaled_identity( ostrel::Frame1D{}, 1. );
        expect_scaled_identity( ostrel::Frame2D{}, 1. );
        const ostrel::Frame3D frame;
        expect_scaled_identity( frame, 1. );
        EXPECT_EQ( frame.direction( 1 ), ( ostrel::Vector3D{ { 0., 1., 0. } } ) );
    }

    TEST( Frame, SumAndProductWorkDirectionByDirection )
    {
        const ostrel::Frame3D identity;
        expect_scaled_identity( identity + identity, 2. );
        expect_scaled_identity( identity * 0.5, 0.5 );

        ostrel::Frame3D other;
        other.set_direction( 0, ostrel::Vector3D{ { 1., 2., 3. } } );
        // Direction 0 is (1,0,0) + (1,2,3) = (2,2,3); direction 2 is untouched in other, so it is
        // (0,0,1) + (0,0,1) = (0,0,2).
        const auto sum = identity + other;
        EXPECT_EQ( sum.direction( 0 ), ( ostrel::Vector3D{ { 2., 2., 3. } } ) );
        EXPECT_EQ( sum.direction( 2 ), ( ostrel::Vector3D{ { 0., 0., 2. } } ) );
        EXPECT_EQ( ( other * -1. ).direction( 0 ), ( ostrel::Vector3D{ { -1., -2., -3. } } ) );
        // Both operands are left alone.
        expect_scaled_identity( identity, 1. );
        EXPECT_EQ( other.direction( 0 ), ( ostrel::Vector3D{ { 1., 2., 3. } } ) );
    }

    TEST( Frame, CopiesAreIndependent )
    {
        ostrel::Frame2D frame;
        const ostrel::Frame2D copy{ frame };
        // Writes through the non-const reference: direction 1 goes from (0,1) to (5,1), while the
        // copy keeps (0,1).
        frame.direction( 1 ).set_value( 0, 5. );
        EXPECT_EQ( frame.direction( 1 ), ( ostrel::Vector2D{ { 5., 1. } } ) );
        expect_scaled_identity( copy, 1. );
        EXPECT_NE( frame, copy );
    }

    TEST( Frame, DirectionIndicesStopAtTheDimension )
    {
        ostrel::Frame1D frame1;
        EXPECT_EQ( frame1.direction( 0 ), ( ostrel::Vector1D{ { 1. } } ) );
        expect_out_of_range( [&] { frame1.direction( 1 ); } );
        const ostrel::Frame1D& const_frame1 = frame1;
        // The const overload is a separate function, so its bounds check is tested on its own.
        expect_out_of_range( [&] { const_frame1.direction( 1 ); } );

        const ostrel::Frame2D frame2;
        EXPECT_EQ( frame2.direction( 1 ), ( ostrel::Vector2D{ { 0., 1. } } ) );
        expect_out_of_range( [&] { frame2.direction( 2 ); } );

        const ostrel::Frame3D frame3;
        expect_out_of_range( [&] { frame3.direction( 3 ); } );
        // Far past the dimension; this must throw just like the first invalid index.
        expect_out_of_range( [&] { frame3.direction( 255 ); } );
    }

    TEST( Frame, SetDirectionOutOfRangeLeavesTheFrameUnchanged )
    {
        ostrel::Frame3D frame;
        frame.set_direction( 2, ostrel::Vector3D{ { 0., 0., -1. } } );
        // Taken after direction 2 was changed, so the comparison also catches a reset to the
        // identity.
        const ostrel::Frame3D before{ frame };
        expect_out_of_range( [&] {
            frame.set_direction( 3, ostrel::Vector3D{ { 7., 7., 7. } } );
        } );
        EXPECT_EQ( frame, before );
        EXPECT_EQ( frame.direction( 2 ), ( ostrel::Vector3D{ { 0., 0., -1. } } ) );
        EXPECT_EQ( frame.direction( 0 ), ( ostrel::Vector3D{ { 1., 0., 0. } } ) );
    }
} // namespace
