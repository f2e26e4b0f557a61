/*
 * Fixed-size tuple of double coordinates with unchecked access, exact comparison, lexicographic
 * order, tolerance comparison and a space-separated string form. Each binary operator copies the
 * point and applies its compound form. As a result, division by a value too close to zero throws
 * in both forms and leaves the operand unchanged. The AttributeValueTraits specialization lets
 * points be stored as attribute values: each coordinate is exposed as one float item, and a point
 * is interpolated as a weighted sum of others.
 */
#pragma once

#include <array>
#include <cmath>
#include <string>

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    // A point of dimension D: D double coordinates, zero by default.
    template < index_t dimension >
    class Point
    {
        static_assert( dimension >= 1 && dimension <= 3, "Points have 1 to 3 coordinates" );

    public:
        Point()
        {
            // Default initialization leaves a std::array of doubles unset, so this fill is what
            // makes the default point the origin.
            values_.fill( 0. );
        }

        explicit Point( const std::array< double, dimension >& values ) : values_( values ) {}

        // std::array's operator[] does no bounds check, so index must be below dimension.
        double value( local_index_t index ) const
        {
            return values_[index];
        }

        void set_value( local_index_t index, double value )
        {
            values_[index] = value;
        }

        const std::array< double, dimension >& values() const
        {
            return values_;
        }

        bool operator==( const Point& other ) const
        {
            // Comparison is exact and per coordinate. 0. equals -0., and a point with a NaN
            // coordinate is unequal to itself.
            return values_ == other.values_;
        }

        bool operator!=( const Point& other ) const
        {
            return !( *this == other );
        }

        // Lexicographic order, for sorting and sets of points.
        bool operator<( const Point& other ) const
        {
            // std::array compares the first coordinate first and moves on only on a tie, so (1, 5)
            // < (2, 0).
            return values_ < other.values_;
        }

        Point operator+( const Point& other ) const
        {
            // Each binary operator copies the point and applies the compound form, so every
            // operation has a single implementation.
            Point result{ *this };
            result += other;
            return result;
        }

        Point operator-( const Point& other ) const
        {
            Point result{ *this };
            result -= other;
            return result;
        }

        Point operator*( double multiplier ) const
        {
            Point result{ *this };
            result *= multiplier;
            return result;
        }

        Point operator/( double divider ) const
        {
            Point result{ *this };
            result /= divider;
            return result;
        }

        Point& operator+=( const Point& other )
        {
            for( index_t i = 0; i < dimension; i++ )
            {
                values_[i] += other.values_[i];
            }
            return *this;
        }

        Point& operator-=( const Point& other )
        {
            for( index_t i = 0; i < dimension; i++ )
            {
                values_[i] -= other.values_[i];
            }
            return *this;
        }

        Point& operator*=( double multiplier )
        {
            for( auto& value : values_ )
            {
                value *= multiplier;
            }
            return *this;
        }

        // Throws unless |divider| > 1e-30; a divider that is not a number throws too. The
        // point is unchanged when it throws.
        Point& operator/=( double divider )
        {
            // The test is negated so that NaN is caught: fabs(NaN) > 1e-30 is false, so NaN
            // throws. A test of fabs <= 1e-30 would let NaN through. For example, 1e-30 throws and
            // 2e-30 divides.
            if( !( std::fabs( divider ) > 1e-30 ) )
            {
                // Thrown before any coordinate changes, so a failed division leaves the point as
                // it was.
                throw LumivarException{
                    "[Point::operator/] Cannot divide Point by something close to zero"
                };
            }
            for( auto& value : values_ )
            {
                value /= divider;
            }
            return *this;
        }

        bool inexact_equal( const Point& other, double epsilon ) const
        {
            // Compares the squared gap with epsilon squared, which avoids a square root. A gap of
            // 1e-10 gives 1e-20, which is within epsilon 1e-9 (1e-18) but not within epsilon 1e-11
            // (1e-22).
            double square_distance{ 0 };
            for( index_t i = 0; i < dimension; i++ )
            {
                const auto difference = values_[i] - other.values_[i];
                square_distance += difference * difference;
            }
            return square_distance <= epsilon * epsilon;
        }

        std::string string() const
        {
            // Joins the formatted coordinates with single spaces, so (1, -2, 4) becomes "1 -2 4".
            return absl::StrJoin( values_, " " );
        }

    private:
        std::array< double, dimension > values_;
    };

    // Points have a float form (one float per coordinate) and interpolate as weighted sums.
    template < index_t dimension >
    struct AttributeValueTraits< Point< dimension > >
    {
        // Declares that points have a float form with one item per coordinate and interpolate as a
        // weighted sum.
        static constexpr bool has_float_form = true;
        static constexpr local_index_t nb_float_items = dimension;
        static constexpr bool is_weighted_sum = true;

        static float float_value( const Point< dimension >& point )
        {
            // The single float value is the first coordinate only. The other coordinates are
            // reached through float_item_value.
            return static_cast< float >( point.value( 0 ) );
        }

        static float float_item_value( const Point< dimension >& point, local_index_t item )
        {
            // item must be below dimension, because value does no bounds check.
            return static_cast< float >( point.value( item ) );
        }

        static Point< dimension > weighted_sum(
            absl::Span< const Point< dimension >* const > points,
            absl::Span< const double > weights )
        {
            // Starts from the origin and adds each point times the weight at the same position, so
            // weights must have at least as many entries as points. Halves of (1,2) and (3,5) give
            // (2, 3.5).
            Point< dimension > sum;
            for( std::size_t k = 0; k < points.size(); k++ )
            {
                sum += *points[k] * weights[k];
            }
            return sum;
        }
    };

    using Point1D = Point< 1 >;
    using Point2D = Point< 2 >;
    using Point3D = Point< 3 >;
} // namespace ostrel
