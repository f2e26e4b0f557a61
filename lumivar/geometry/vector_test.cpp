/*
 * Tests Vector's normalisation, including that zero, tiny and NaN vectors throw Point's division
 * message. It also tests exact dot and cross products, arithmetic whose results stay vectors, and
 * the quarter turn of perpendicular.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/vector.h"

namespace
{
    TEST( Vector, NormalisingTheZeroVectorThrowsTheDivisionMessage )
    {
        // These vectors have lengths 0 and 1e-31, both at or below the threshold, and NaN, which
        // the negated check also rejects.
        for( const auto& vector : { ostrel::Vector3D{}, ostrel::Vector3D{ { 1e-31, 0., 0. } },
                 ostrel::Vector3D{ { 0., 0., std::nan( "" ) } } } )
        {
            try
            {
                vector.normalize();
                ADD_FAILURE() << "normalize did not throw for " << vector.string();
            }
            catch( const ostrel::LumivarException& error )
            {
                EXPECT_STREQ( error.what(),
                    "[Point::operator/] Cannot divide Point by something close to zero" );
            }
        }
        EXPECT_THROW( ostrel::Vector1D{}.normalize(), ostrel::LumivarException );
        EXPECT_THROW( ostrel::Vector2D{}.normalize(), ostrel::LumivarException );
        // Just above the threshold still divides.
        EXPECT_EQ( ostrel::Vector1D{ { 2e-30 } }.normalize(), ostrel::Vector1D{ { 1. } } );
    }

    TEST( Vector, NormaliseKeepsTheDirectionAtUnitLength )
    {
        const ostrel::Vector3D vector{ { 3., -4., 12. } };
        // The components 3, -4, 12 give the exact integer length 13.
        EXPECT_EQ( vector.length(), 13. );
        EXPECT_EQ( vector.length2(), 169. );
        const auto unit = vector.normalize();
        EXPECT_NEAR( unit.length(), 1., 1e-15 );
        // The dot product of the unit vector with the original gives its length, 13, within
        // rounding.
        EXPECT_NEAR( unit.dot( vector ), 13., 1e-13 );
        EXPECT_EQ(
            ( ostrel::Vector2D{ { 0., -5. } }.normalize() ), ( ostrel::Vector2D{ { 0., -1. } } ) );
    }

    TEST( Vector, DotAndCrossFollowTheRightHandRule )
    {
        const ostrel::Vector3D x{ { 1., 0., 0. } };
        const ostrel::Vector3D y{ { 0., 1., 0. } };
        const ostrel::Vector3D z{ { 0., 0., 1. } };
        EXPECT_EQ( x.cross( y ), z );
        EXPECT_EQ( y.cross( z ), x );
        EXPECT_EQ( z.cross( x ), y );
        // Swapping the operands negates the cross product.
        EXPECT_EQ( y.cross( x ), -z );

        const ostrel::Vector3D a{ { 1., 2., 3. } };
        const ostrel::Vector3D b{ { -4., 0.5, 2. } };
        EXPECT_EQ( a.dot( b ), -4. + 1. + 6. );
        EXPECT_EQ( a.dot( b ), b.dot( a ) );
        const auto c = a.cross( b );
        // Here c = (2.5, -14, 8.5). Its dot products with a (2.5 - 28 + 25.5) and with b (-10 - 7
        // + 17) are exactly 0.
        EXPECT_EQ( c.dot( a ), 0. );
        EXPECT_EQ( c.dot( b ), 0. );
        EXPECT_EQ( b.cross( a ), -c );
        EXPECT_EQ( a.cross( a ), ostrel::Vector3D{} );
    }

    TEST( Vector, ArithmeticGivesVectors )
    {
        const ostrel::Point2D from{ { 1., 1. } };
        const ostrel::Point2D to{ { 4., -3. } };
        // The two-point constructor gives to minus from: (4 - 1, -3 - 1) = (3, -4).
        const ostrel::Vector2D displacement{ from, to };
        EXPECT_EQ( displacement, ( ostrel::Vector2D{ { 3., -4. } } ) );
        EXPECT_EQ( displacement.length(), 5. );
        // Point plus Vector uses Point's operator+, with the vector binding to its Point base.
        EXPECT_EQ( from + displacement, to );
        EXPECT_EQ( 2. * displacement, displacement + displacement );
        EXPECT_EQ( displacement - displacement, ostrel::Vector2D{} );
        EXPECT_EQ( displacement / 2., ( ostrel::Vector2D{ { 1.5, -2. } } ) );
        EXPECT_THROW( displacement / 0., ostrel::LumivarException );
    }

    TEST( Vector, PerpendicularTurnsAQuarterCounterClockwise )
    {
        EXPECT_EQ( ostrel::perpendicular( ostrel::Vector2D{ { 1., 0. } } ),
            ( ostrel::Vector2D{ { 0., 1. } } ) );
        const ostrel::Vector2D vector{ { 0.6, -0.8 } };
        const auto turned = ostrel::perpendicular( vector );
        // (0.6, -0.8) turns into (0.8, 0.6). The dot product is 0.48 - 0.48, and the two products
        // are the same factors, so the result is exactly 0.
        EXPECT_EQ( turned.dot( vector ), 0. );
        EXPECT_EQ( turned.length(), vector.length() );
        // Counter-clockwise: the cross product of the pair is positive.
        EXPECT_GT(
            vector.value( 0 ) * turned.value( 1 ) - vector.value( 1 ) * turned.value( 0 ), 0. );
        // A second quarter turn gives (-0.6, 0.8), the half turn.
        EXPECT_EQ( ostrel::perpendicular( turned ), -vector );
    }
} // namespace
