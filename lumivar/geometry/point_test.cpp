/*
 * Tests Point's division threshold, its coordinate-wise arithmetic in 1 to 3 dimensions, its
 * default value and exact and tolerance comparison, the Euclidean point_point_distance, and its
 * use as an interpolated attribute value. The division tests check the exception text and also
 * that a failed in-place division leaves the point unchanged.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/point.h"

namespace
{
    const std::string division_message{
        "[Point::operator/] Cannot divide Point by something close to zero"
    };

    TEST( Point, DividesOnlyByNumbersAbove1eMinus30 )
    {
        const ostrel::Point3D point{ { 1., -2., 4. } };
        const double nan = std::numeric_limits< double >::quiet_NaN();
        // Every divider here has magnitude at most 1e-30 or is NaN. 1e-30 itself fails because the
        // check is strictly greater, and -0. and -nan show that fabs drops the sign.
        for( const double divider : { 1e-30, -1e-30, 1e-31, 0., -0., nan, -nan } )
        {
            SCOPED_TRACE( divider );
            // A fresh copy for each divider lets the check after the catch see whether this
            // division changed it.
            ostrel::Point3D changed{ point };
            try
            {
                changed /= divider;
                ADD_FAILURE() << "division did not throw";
            }
            catch( const ostrel::LumivarException& error )
            {
                EXPECT_EQ( error.what(), division_message );
            }
            EXPECT_EQ( changed, point );
            // The binary operator goes through /= and throws as well.
            EXPECT_THROW( point / divider, ostrel::LumivarException );
        }
        // These magnitudes are above the threshold, including 2e-30 just past it. Each must divide
        // like the plain per-coordinate division.
        for( const double divider : { 2e-30, -2e-30, 0.5, -4., 3. } )
        {
            SCOPED_TRACE( divider );
            const auto divided = point / divider;
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                // Exact equality holds because the operator performs exactly this one division per
                // coordinate.
                EXPECT_EQ( divided.value( d ), point.value( d ) / divider );
            }
            ostrel::Point3D in_place{ point };
            in_place /= divider;
            EXPECT_EQ( in_place, divided );
        }
    }

    TEST( Point, DividesEveryDimension )
    {
        EXPECT_EQ( ostrel::Point1D{ { 3. } } / 2., ostrel::Point1D{ { 1.5 } } );
        EXPECT_EQ( ( ostrel::Point2D{ { 3., -1. } } / 2. ), ( ostrel::Point2D{ { 1.5, -0.5 } } ) );
        EXPECT_THROW( ostrel::Point1D{ { 3. } } / 0., ostrel::LumivarException );
        EXPECT_THROW( ( ostrel::Point2D{ { 3., 1. } } / 1e-30 ), ostrel::LumivarException );
    }

    TEST( Point, SumsDifferencesAndProductsWorkCoordinateWise )
    {
        const ostrel::Point3D a{ { 1., 2., 3. } };
        const ostrel::Point3D b{ { 0.5, -4., 10. } };
        EXPECT_EQ( a + b, ( ostrel::Point3D{ { 1.5, -2., 13. } } ) );
        EXPECT_EQ( a - b, ( ostrel::Point3D{ { 0.5, 6., -7. } } ) );
        EXPECT_EQ( a * -2., ( ostrel::Point3D{ { -2., -4., -6. } } ) );
        // All the values are small binary fractions, so adding and then subtracting b returns a
        // exactly.
        EXPECT_EQ( ( a + b ) - b, a );

        ostrel::Point3D accumulated{ a };
        accumulated += b;
        accumulated -= a;
        EXPECT_EQ( accumulated, b );
        // Multiplying by 0. turns -4 into -0., which still equals the origin's 0.
        accumulated *= 0.;
        EXPECT_EQ( accumulated, ostrel::Point3D{} );

        const ostrel::Point1D one{ { 1.25 } };
        EXPECT_EQ( ( one + one ) * 2., ostrel::Point1D{ { 5. } } );
        EXPECT_EQ( ( ostrel::Point2D{ { 1., 2. } } - ostrel::Point2D{ { 3., 5. } } ),
            ( ostrel::Point2D{ { -2., -3. } } ) );
    }

    TEST( Point, DefaultIsOriginAndComparesByValue )
    {
        const ostrel::Point3D origin;
        EXPECT_EQ( origin, ( ostrel::Point3D{ { 0., 0., 0. } } ) );
        ostrel::Point3D moved{ origin };
        // A single coordinate of 1e-10 separates the points, so they are unequal exactly but
        // within 1e-9.
        moved.set_value( 2, 1e-10 );
        EXPECT_NE( moved, origin );
        EXPECT_TRUE( moved.inexact_equal( origin, 1e-9 ) );
        EXPECT_FALSE( moved.inexact_equal( origin, 1e-11 ) );
    }

    TEST( PointPointDistance, IsEuclideanInEveryDimension )
    {
        // The cases are chosen so that the roots are exact: a gap of 3.5, the 3-4-5 triangle, and
        // 3-4-12 with length 13.
        EXPECT_EQ(
            ostrel::point_point_distance( ostrel::Point1D{ { -2. } }, ostrel::Point1D{ { 1.5 } } ),
            3.5 );
        EXPECT_EQ( ostrel::point_point_distance(
                       ostrel::Point2D{ { 1., 1. } }, ostrel::Point2D{ { 4., 5. } } ),
            5. );
        EXPECT_EQ( ostrel::point_point_distance(
                       ostrel::Point3D{ { 1., 2., 3. } }, ostrel::Point3D{ { 4., 6., 15. } } ),
            13. );
        const ostrel::Point3D p{ { 0.1, -7., 2. } };
        EXPECT_EQ( ostrel::point_point_distance( p, p ), 0. );
        const ostrel::Point3D q{ { 3., 0.2, -1. } };
        EXPECT_EQ( ostrel::point_point_distance( p, q ), ostrel::point_point_distance( q, p ) );
        // A NaN coordinate carries through to a NaN distance.
        EXPECT_TRUE( std::isnan(
            ostrel::point_point_distance( p, ostrel::Point3D{ { std::nan( "" ), 0., 0. } } ) ) );
    }

    // Points are attribute values that interpolate as weighted sums and have one float item
    // per coordinate.
    TEST( Point, AsAnAttributeValue )
    {
        // The attribute's default value is the origin, which it uses for new elements.
        ostrel::VariableAttribute< ostrel::Point2D > points{ ostrel::Point2D{},
            ostrel::AttributeFlags{} };
        points.resize( 3 );
        points.set_value( 0, ostrel::Point2D{ { 1, 2 } } );
        points.set_value( 1, ostrel::Point2D{ { 3, 5 } } );
        ostrel::AttributeWeightedSum halves;
        halves.add_term( 0, 0.5 );
        halves.add_term( 1, 0.5 );
        // Element 2 becomes 0.5*(1,2) + 0.5*(3,5) = (2, 3.5), computed through weighted_sum.
        points.interpolate_value( halves, 2 );
        EXPECT_EQ( points.value( 2 ), ostrel::Point2D( { 2, 3.5 } ) );

        EXPECT_TRUE( points.has_float_form() );
        EXPECT_EQ( points.nb_float_items(), 2 );
        // The float value of element 1 is its first coordinate, 3. Item 1 of the same element is
        // its second coordinate, 5.
        EXPECT_EQ( points.float_value( 1 ), 3.f );
        EXPECT_EQ( points.float_item_value( 1, 1 ), 5.f );
    }
} // namespace
