/*
 * Checks normal_euler_angles on worked turns, and normal_alignment_angles on two hundred random
 * normals plus the poles, the equator and a near-pole tilt. The turned z axis must match the
 * upward normal, and downward normals must use their opposite. The harmonic coefficients built
 * from the angles must also project to a frame with an axis along the normal.
 */
#include "frame_field/detail/normal_euler_angles.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "frame_field/detail/harmonic_projection.h"
#include "frame_field/detail/harmonic_tables.h"
#include "lumivar/basic/lumivar_exception.h"

namespace
{
    using ostrel::Vector3D;
    using ostrel::detail::RotationAngles;

    constexpr double HALF_PI = 1.5707963267948966;

    Vector3D turned_z_axis( const RotationAngles& angles )
    {
        const auto rotation =
            ostrel::detail::harmonic_order_rotation( angles[0], angles[1], angles[2] );
        // The third column of the rotation is where the z axis goes.
        return Vector3D{ { rotation( 0, 2 ), rotation( 1, 2 ), rotation( 2, 2 ) } };
    }

    // Unit normals all over the sphere, poles and equator included.
    std::vector< Vector3D > normals()
    {
        // The last fixed normal tilts by about 1e-9 rad, below the 1e-6 cut, so it gives zero
        // angles.
        std::vector< Vector3D > result{ Vector3D{ { 0, 0, 1 } }, Vector3D{ { 0, 0, -1 } },
            Vector3D{ { 1, 0, 0 } }, Vector3D{ { 0, -1, 0 } }, Vector3D{ { 0.6, 0, 0.8 } },
            Vector3D{ { 0.6, 0, -0.8 } }, Vector3D{ { 0, 0.6, 0.8 } },
            Vector3D{ { 1e-9, 0, 1 } }.normalize() };
        std::mt19937 generator{ 7 };
        std::normal_distribution< double > gaussian;
        for( int i = 0; i < 200; i++ )
        {
            const Vector3D direction{ { gaussian( generator ), gaussian( generator ),
                gaussian( generator ) } };
            // Normalized Gaussian triples are spread evenly over the sphere.
            result.push_back( direction.normalize() );
        }
        return result;
    }

    TEST( NormalEulerAngles, WorkedCases )
    {
        const Vector3D z_axis{ { 0, 0, 1 } };
        const auto along_z = ostrel::detail::normal_euler_angles( z_axis, z_axis );
        EXPECT_EQ( along_z, ( RotationAngles{ { 0., 0., 0. } } ) );
        const auto tilted =
            ostrel::detail::normal_euler_angles( z_axis, Vector3D{ { 0.6, 0, 0.8 } } );
        EXPECT_NEAR( tilted[0], 0., 1e-15 );
        // z × (0.6, 0, 0.8) = (0, 0.6, 0): a turn of asin 0.6 about y, read as the y angle alone.
        EXPECT_NEAR( tilted[1], std::asin( 0.6 ), 1e-15 );
        EXPECT_NEAR( tilted[2], 0., 1e-15 );
        // A quarter turn about -y: the y turn locks the other two.
        const auto horizontal =
            ostrel::detail::normal_euler_angles( z_axis, Vector3D{ { -1, 0, 0 } } );
        // z × (-1, 0, 0) = (0, -1, 0), of length 1, makes r20 = 1, which takes the locked branch.
        EXPECT_NEAR( horizontal[1], -HALF_PI, 1e-12 );
        EXPECT_NEAR( turned_z_axis( horizontal ).value( 0 ), -1., 1e-12 );
    }

    TEST( NormalAlignmentAngles, PutAnAxisExactlyAlongEveryNormal )
    {
        for( const auto& normal : normals() )
        {
            const auto axis = turned_z_axis( ostrel::detail::normal_alignment_angles( normal ) );
            const auto upward = normal.value( 2 ) < 0. ? -normal : normal;
            // Tilts below 1e-6 rad are taken as none.
            const auto tolerance = upward.value( 2 ) > std::cos( 1e-6 ) ? 1e-6 : 1e-12;
            for( ostrel::local_index_t i = 0; i < 3; i++ )
            {
                EXPECT_NEAR( axis.value( i ), upward.value( i ), tolerance )
                    << normal.value( 0 ) << " " << normal.value( 1 ) << " " << normal.value( 2 );
            }
        }
    }

    TEST( NormalAlignmentAngles, DownwardNormalsUseTheirOpposite )
    {
        EXPECT_EQ( ostrel::detail::normal_alignment_angles( Vector3D{ { 0, 0, -1 } } ),
            ( RotationAngles{ { 0., 0., 0. } } ) );
        // (0.6, 0, -0.8) flips to (-0.6, 0, 0.8), whose axis is -y, so the y angle changes sign.
        const auto down = ostrel::detail::normal_alignment_angles( Vector3D{ { 0.6, 0, -0.8 } } );
        EXPECT_NEAR( down[0], 0., 1e-15 );
        EXPECT_NEAR( down[1], -std::asin( 0.6 ), 1e-15 );
        EXPECT_NEAR( down[2], 0., 1e-15 );
    }

    // The coefficients the boundary rows ask for project to a frame with an axis along the
    // normal, whatever its turn about it.
    TEST( NormalAlignmentAngles, ConstrainedCoefficientsProjectOntoTheNormal )
    {
        using ostrel::detail::HarmonicVector;
        const auto all = normals();
        for( std::size_t n = 0; n < all.size(); n += 7 )
        {
            const auto& normal = all[n];
            const auto angles = ostrel::detail::normal_alignment_angles( normal );
            const auto rotation =
                ostrel::detail::harmonic_rotation( angles[0], angles[1], angles[2] );
            // Any turn about z before the tilt: sqrt(7/12) e4 + cos e8 + sin e0 forms.
            const auto turn = 0.37 * static_cast< double >( n );
            const HarmonicVector coefficients = rotation
                * ( ostrel::detail::sqrt_7_12 * ostrel::detail::harmonic_e4
                    + std::sqrt( 5. / 12. )
                        * ( std::cos( 4 * turn ) * ostrel::detail::harmonic_e8
                            + std::sin( 4 * turn ) * ostrel::detail::harmonic_e0 ) );
            Eigen::VectorXd solution = coefficients;
            const auto frame = ostrel::detail::project_harmonic( solution, 0 );
            double best{ 0 };
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                // The projected frame passes when any of its three directions is parallel or
                // antiparallel to the normal.
                best = std::max( best, std::fabs( frame.direction( d ).dot( normal ) ) );
            }
            EXPECT_GT( best, 1. - 1e-6 ) << n;
        }
    }
} // namespace
