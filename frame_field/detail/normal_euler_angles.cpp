/*
 * Turns the rotation that carries one unit vector onto another into three angles for
 * harmonic_rotation. The turn is built by Rodrigues' formula about from × to. Its x, y and z
 * angles are then read back from the matrix entries, with a separate branch at gimbal lock.
 * normal_alignment_angles applies this to z and the normal flipped upward.
 */
#include "frame_field/detail/normal_euler_angles.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double HALF_PI = 1.5707963267948966;
    constexpr double ANGLE_TOLERANCE = 1e-6;
} // namespace

namespace ostrel
{
    namespace detail
    {
        RotationAngles normal_euler_angles( const Vector3D& from, const Vector3D& to )
        {
            const auto axis = from.cross( to );
            // Rounding can push the cross length of unit vectors past 1; the clamp keeps asin
            // defined, and the angle lies in [0, π/2].
            const auto sine = std::min( 1., std::max( -1., axis.length() ) );
            const auto angle = std::asin( sine );
            if( angle < ANGLE_TOLERANCE )
            {
                return { { 0., 0., 0. } };
            }
            const auto k = axis / axis.length();
            const auto kx = k.value( 0 );
            const auto ky = k.value( 1 );
            const auto kz = k.value( 2 );
            const auto c = std::cos( angle );
            const auto s = std::sin( angle );
            const auto t = 1. - c;
            // Entries of the turn by angle about k that the decomposition reads.
            const auto r00 = kx * kx * t + c;
            const auto r01 = kx * ky * t - kz * s;
            const auto r02 = kx * kz * t + ky * s;
            const auto r10 = kx * ky * t + kz * s;
            const auto r20 = kx * kz * t - ky * s;
            const auto r21 = ky * kz * t + kx * s;
            const auto r22 = kz * kz * t + c;
            // Example: from z to (0.6, 0, 0.8) the axis is y, s = 0.6 and r20 = -0.6, giving (0,
            // asin 0.6, 0).
            if( std::fabs( std::fabs( r20 ) - 1. ) > ANGLE_TOLERANCE )
            {
                const auto b = std::asin( r20 );
                const auto cb = std::cos( -b );
                return { { std::atan2( r21 / cb, r22 / cb ), -b,
                    std::atan2( r10 / cb, r00 / cb ) } };
            }
            // Gimbal lock: the y turn is a quarter turn and the z turn folds into the x one.
            if( std::fabs( r20 + 1. ) < ANGLE_TOLERANCE )
            {
                return { { std::atan2( r01, r02 ), HALF_PI, 0. } };
            }
            return { { std::atan2( -r01, -r02 ), -HALF_PI, 0. } };
        }

        RotationAngles normal_alignment_angles( const Vector3D& normal )
        {
            const Vector3D z_axis{ { 0., 0., 1. } };
            // Horizontal normals, with z = 0, are kept as given.
            return normal_euler_angles( z_axis, normal.value( 2 ) < 0. ? -normal : normal );
        }
    } // namespace detail
} // namespace ostrel
