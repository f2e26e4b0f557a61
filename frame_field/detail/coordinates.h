#pragma once

#include <array>
#include <cmath>

#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        // Vector3D's arithmetic (the same roundings, in the same order) on plain coordinates,
        // which the compiler keeps in registers, for the hot loops of the cell searches.
        using Coordinates = std::array< double, 3 >;

        // 'to' minus 'from', as Vector3D{ from, to }.
        inline Coordinates difference( const Point3D& from, const Point3D& to )
        {
            return { { to.value( 0 ) - from.value( 0 ), to.value( 1 ) - from.value( 1 ),
                to.value( 2 ) - from.value( 2 ) } };
        }

        inline double dot( const Coordinates& a, const Coordinates& b )
        {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        }

        inline Coordinates cross( const Coordinates& a, const Coordinates& b )
        {
            return { { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                a[0] * b[1] - a[1] * b[0] } };
        }

        // Whether no coordinate's magnitude is above the bound (one that is not a number is).
        inline bool is_within( const Point3D& point, double bound )
        {
            for( const auto value : point.values() )
            {
                if( !( std::fabs( value ) <= bound ) )
                {
                    return false;
                }
            }
            return true;
        }

        // As Vector3D::normalize, which is left to refuse a length not above 1e-30.
        inline Coordinates unit( const Coordinates& vector )
        {
            const auto length = std::sqrt( dot( vector, vector ) );
            if( !( length > 1e-30 ) )
            {
                return Vector3D{ vector }.normalize().values();
            }
            return { { vector[0] / length, vector[1] / length, vector[2] / length } };
        }
    } // namespace detail
} // namespace ostrel
