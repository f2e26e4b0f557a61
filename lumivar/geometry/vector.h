/*
 * Vector reuses Point's storage and coordinate-wise arithmetic and adds length, dot and cross
 * products. Its own operators call Point's versions and wrap the result back in a Vector, so sums,
 * differences, negations, scalings and quotients stay vectors. Division keeps Point's threshold
 * and its exception.
 */
#pragma once

#include <cmath>

#include "lumivar/geometry/point.h"

namespace ostrel
{
    // A displacement of dimension D. It shares the coordinates and the division rule of
    // Point; arithmetic between vectors gives vectors.
    template < index_t dimension >
    class Vector : public Point< dimension >
    {
    public:
        // Zeroing comes from Point's default constructor.
        Vector() = default;

        explicit Vector( const Point< dimension >& values ) : Point< dimension >( values ) {}

        explicit Vector( const std::array< double, dimension >& values )
            : Point< dimension >( values )
        {
        }

        // The vector from 'from' to 'to'.
        Vector( const Point< dimension >& from, const Point< dimension >& to )
            : Point< dimension >( to - from )
        {
        }

        double length2() const
        {
            // The squared length is the dot product with itself, for example 169 for (3, -4, 12).
            return dot( *this );
        }

        double length() const
        {
            return std::sqrt( length2() );
        }

        // Divides by the length through Point's division, so a vector whose length is not
        // above 1e-30 throws.
        Vector normalize() const
        {
            // The quotient goes through Point's division check. A length of 0, 1e-31 or NaN
            // throws, while 2e-30 gives 2e-30 / 2e-30 = 1.
            return *this / length();
        }

        double dot( const Vector& other ) const
        {
            double result{ 0 };
            for( index_t i = 0; i < dimension; i++ )
            {
                result += this->value( i ) * other.value( i );
            }
            return result;
        }

        // The defaulted template parameter makes enable_if depend on the call. As a result, cross
        // exists only for 3D vectors, and the class still compiles for 1 and 2 dimensions.
        template < index_t D = dimension >
        std::enable_if_t< D == 3, Vector > cross( const Vector& other ) const
        {
            // The components are (y1 z2 - z1 y2, z1 x2 - x1 z2, x1 y2 - y1 x2), so x cross y gives
            // z.
            return Vector{ { this->value( 1 ) * other.value( 2 )
                    - this->value( 2 ) * other.value( 1 ),
                this->value( 2 ) * other.value( 0 ) - this->value( 0 ) * other.value( 2 ),
                this->value( 0 ) * other.value( 1 ) - this->value( 1 ) * other.value( 0 ) } };
        }

        Vector operator+( const Vector& other ) const
        {
            return Vector{ Point< dimension >::operator+( other ) };
        }

        Vector operator-( const Vector& other ) const
        {
            return Vector{ Point< dimension >::operator-( other ) };
        }

        Vector operator-() const
        {
            // Uses Vector's operator*, so the negation stays a Vector.
            return *this * -1.;
        }

        Vector operator*( double multiplier ) const
        {
            return Vector{ Point< dimension >::operator*( multiplier ) };
        }

        Vector operator/( double divider ) const
        {
            return Vector{ Point< dimension >::operator/( divider ) };
        }
    };

    // Lets the scalar come first, as in 2. * v.
    template < index_t dimension >
    Vector< dimension > operator*( double multiplier, const Vector< dimension >& vector )
    {
        return vector * multiplier;
    }

    using Vector1D = Vector< 1 >;
    using Vector2D = Vector< 2 >;
    using Vector3D = Vector< 3 >;

    // The vector turned a quarter turn counter-clockwise.
    inline Vector2D perpendicular( const Vector2D& vector )
    {
        // (x, y) becomes (-y, x), so (1, 0) turns into (0, 1).
        return Vector2D{ { -vector.value( 1 ), vector.value( 0 ) } };
    }
} // namespace ostrel
