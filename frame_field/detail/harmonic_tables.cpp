/*
 * Builds the constant tables of degree-4 harmonic rotations and the functions that turn
 * coefficients and 3 x 3 frames. The quarter turn about x is written out entry by entry, and the
 * quarter turn about y is derived from it and a z turn. A turn about x or y by any angle then
 * comes from conjugating the closed-form z turn by these quarter turns. harmonic_rotation
 * multiplies the three factors as 9 x 9 matrices. rotate_harmonics applies the same factors to one
 * vector. The reference coefficients are built through harmonic_rotation, so they depend on the
 * quarter turns and the canonical vector being filled first.
 */
#include "frame_field/detail/harmonic_tables.h"

#include <cmath>

namespace
{
    using ostrel::detail::HarmonicMatrix;
    using ostrel::detail::HarmonicVector;
    using ostrel::detail::RotationMatrix;

    constexpr double PI = 3.141592653589793;
    constexpr double HALF_PI = 1.5707963267948966;
    constexpr double QUARTER_PI = 0.7853981633974483;

    HarmonicVector unit_harmonic_vector( Eigen::Index index )
    {
        HarmonicVector result = HarmonicVector::Zero();
        result( index ) = 1.;
        return result;
    }

    // Receives sqrt(7/12) as an argument, so index 4 holds bit for bit the value stored in
    // sqrt_7_12. The two squares sum to 7/12 + 5/12 = 1, so the vector has unit norm.
    HarmonicVector make_canonical_frame_harmonics( double sqrt_7_12 )
    {
        HarmonicVector result = HarmonicVector::Zero();
        result( 4 ) = sqrt_7_12;
        result( 8 ) = std::sqrt( 5. / 12. );
        return result;
    }

    // Closed-form entries of the quarter turn about x. The tests check that it equals exp( pi/2 *
    // Lx ), is orthogonal, and that its fourth power is the identity.
    HarmonicMatrix make_x_quarter_turn()
    {
        const auto sqrt2_4 = std::sqrt( 2. ) * 0.25;
        const auto sqrt5_4 = std::sqrt( 5. ) * 0.25;
        const auto sqrt7_4 = std::sqrt( 7. ) * 0.25;
        const auto sqrt14_4 = std::sqrt( 14. ) * 0.25;
        const auto sqrt35_8 = std::sqrt( 35. ) * 0.125;
        HarmonicMatrix result = HarmonicMatrix::Zero();
        result( 0, 5 ) = sqrt14_4;
        result( 0, 7 ) = -sqrt2_4;
        result( 1, 1 ) = -0.75;
        result( 1, 3 ) = sqrt7_4;
        result( 2, 5 ) = sqrt2_4;
        result( 2, 7 ) = sqrt14_4;
        result( 3, 1 ) = sqrt7_4;
        result( 3, 3 ) = 0.75;
        result( 4, 4 ) = 0.375;
        result( 4, 6 ) = sqrt5_4;
        result( 4, 8 ) = sqrt35_8;
        result( 5, 0 ) = -sqrt14_4;
        result( 5, 2 ) = -sqrt2_4;
        result( 6, 4 ) = sqrt5_4;
        result( 6, 6 ) = 0.5;
        result( 6, 8 ) = -sqrt7_4;
        result( 7, 0 ) = sqrt2_4;
        result( 7, 2 ) = -sqrt14_4;
        result( 8, 4 ) = sqrt35_8;
        result( 8, 6 ) = -sqrt7_4;
        result( 8, 8 ) = 0.125;
        return result;
    }

    // Sets the entry ( row, column ) and its antisymmetric mirror.
    void set_antisymmetric(
        HarmonicMatrix& matrix, Eigen::Index row, Eigen::Index column, double value )
    {
        // Both entries come from one value, so each generator is exactly antisymmetric, and its
        // exponential is orthogonal.
        matrix( row, column ) = value;
        matrix( column, row ) = -value;
    }

    std::array< HarmonicMatrix, 3 > make_generators()
    {
        const auto sqrt2 = std::sqrt( 2. );
        const auto sqrt7_2 = std::sqrt( 3.5 );
        const auto three_sqrt2 = 3. / sqrt2;
        const auto sqrt10 = std::sqrt( 10. );

        // Lx couples pairs whose indices differ by odd amounts, and Ly couples neighbouring
        // indices.
        HarmonicMatrix lx = HarmonicMatrix::Zero();
        set_antisymmetric( lx, 0, 7, -sqrt2 );
        set_antisymmetric( lx, 1, 6, -sqrt7_2 );
        set_antisymmetric( lx, 1, 8, -sqrt2 );
        set_antisymmetric( lx, 2, 5, -three_sqrt2 );
        set_antisymmetric( lx, 2, 7, -sqrt7_2 );
        set_antisymmetric( lx, 3, 4, -sqrt10 );
        set_antisymmetric( lx, 3, 6, -three_sqrt2 );

        HarmonicMatrix ly = HarmonicMatrix::Zero();
        set_antisymmetric( ly, 0, 1, sqrt2 );
        set_antisymmetric( ly, 1, 2, sqrt7_2 );
        set_antisymmetric( ly, 2, 3, three_sqrt2 );
        set_antisymmetric( ly, 4, 5, -sqrt10 );
        set_antisymmetric( ly, 5, 6, -three_sqrt2 );
        set_antisymmetric( ly, 6, 7, -sqrt7_2 );
        set_antisymmetric( ly, 7, 8, -sqrt2 );

        HarmonicMatrix lz = HarmonicMatrix::Zero();
        // Lz couples the pair ( 4 - m, 4 + m ) with weight m: 4 for ( 0, 8 ) down to 1 for ( 3, 5
        // ). Its exponential therefore turns that pair by m * a, as harmonic_z_rotation writes
        // out.
        set_antisymmetric( lz, 0, 8, 4. );
        set_antisymmetric( lz, 1, 7, 3. );
        set_antisymmetric( lz, 2, 6, 2. );
        set_antisymmetric( lz, 3, 5, 1. );

        return { lx, ly, lz };
    }

    HarmonicMatrix make_y_quarter_turn( const HarmonicMatrix& x_quarter_turn )
    {
        // qx^T * Z( pi/2 ) * qx is the same conjugation harmonic_rotation uses for its y factor,
        // evaluated at a quarter turn.
        return ( x_quarter_turn.transpose() * ostrel::detail::harmonic_z_rotation( HALF_PI ) )
            * x_quarter_turn;
    }

    std::array< HarmonicVector, 5 > make_reference_rotation_harmonics()
    {
        // Reads reference_rotation_angles, canonical_frame_harmonics and both quarter turns, all
        // of which are defined before reference_rotation_harmonics.
        std::array< HarmonicVector, 5 > result;
        for( std::size_t k = 0; k < result.size(); k++ )
        {
            const auto& angles = ostrel::detail::reference_rotation_angles[k];
            result[k] = ostrel::detail::harmonic_rotation( angles[0], angles[1], angles[2] )
                * ostrel::detail::canonical_frame_harmonics;
        }
        return result;
    }

    // The z turn applied to a vector pair by pair, without building its matrix.
    HarmonicVector apply_z_rotation( double angle, const HarmonicVector& coefficients )
    {
        HarmonicVector result;
        // Index 4 has m = 0 and never turns. The loop writes the other eight entries, so all nine
        // are set.
        result( 4 ) = coefficients( 4 );
        for( Eigen::Index m = 1; m <= 4; m++ )
        {
            const auto turn = angle * static_cast< double >( m );
            const auto c = std::cos( turn );
            const auto s = std::sin( turn );
            const auto low = coefficients( 4 - m );
            const auto high = coefficients( 4 + m );
            // Same rows as harmonic_z_rotation. For example, an angle of pi/4 gives m = 4 a turn
            // of pi, so c = -1 and s = 0, and entries 0 and 8 change sign. The canonical vector
            // then keeps sqrt(7/12) at index 4 and gets -sqrt(5/12) at index 8.
            result( 4 - m ) = c * low + s * high;
            result( 4 + m ) = c * high - s * low;
        }
        return result;
    }

    RotationMatrix x_rotation( double angle )
    {
        const auto c = std::cos( angle );
        const auto s = std::sin( angle );
        RotationMatrix result;
        // Right-handed turn about x; the comma initialiser fills rows.
        result << 1., 0., 0., 0., c, -s, 0., s, c;
        return result;
    }

    RotationMatrix y_rotation( double angle )
    {
        const auto c = std::cos( angle );
        const auto s = std::sin( angle );
        RotationMatrix result;
        // Right-handed turn about y: entry ( 0, 2 ) is +s and entry ( 2, 0 ) is -s.
        result << c, 0., s, 0., 1., 0., -s, 0., c;
        return result;
    }

    RotationMatrix z_rotation( double angle )
    {
        const auto c = std::cos( angle );
        const auto s = std::sin( angle );
        RotationMatrix result;
        // Right-handed turn about z.
        result << c, -s, 0., s, c, 0., 0., 0., 1.;
        return result;
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        // Definition order is initialisation order: each table below reads only tables
        // defined above it.
        const double surface_alignment_cosine = std::cos( PI / 8. );
        // Must precede canonical_frame_harmonics, which copies it.
        const double sqrt_7_12 = std::sqrt( 7. / 12. );
        const HarmonicVector harmonic_e0 = unit_harmonic_vector( 0 );
        const HarmonicVector harmonic_e4 = unit_harmonic_vector( 4 );
        const HarmonicVector harmonic_e8 = unit_harmonic_vector( 8 );
        // Must precede reference_rotation_harmonics, which multiplies it.
        const HarmonicVector canonical_frame_harmonics =
            make_canonical_frame_harmonics( sqrt_7_12 );
        const HarmonicMatrix harmonic_x_quarter_turn = make_x_quarter_turn();
        const std::array< HarmonicMatrix, 3 > harmonic_generators = make_generators();
        // Built from the x quarter turn above and from harmonic_z_rotation, which reads no table.
        const HarmonicMatrix harmonic_y_quarter_turn =
            make_y_quarter_turn( harmonic_x_quarter_turn );
        // Index 0 is the identity, so reference 0 is the canonical vector itself.
        const std::array< RotationAngles, 5 > reference_rotation_angles{ { { 0., 0., 0. },
            { QUARTER_PI, 0., 0. }, { 0., QUARTER_PI, 0. }, { 0., 0., QUARTER_PI },
            { QUARTER_PI, 0., QUARTER_PI } } };
        const std::array< HarmonicVector, 5 > reference_rotation_harmonics =
            make_reference_rotation_harmonics();
        const RotationMatrix identity_rotation = RotationMatrix::Identity();

        HarmonicMatrix harmonic_z_rotation( double angle )
        {
            const auto c1 = std::cos( angle );
            const auto s1 = std::sin( angle );
            // Multiples of the angle for the four pairs: pair ( 4 - m, 4 + m ) uses cos and sin of
            // m * a.
            const auto c2 = std::cos( angle + angle );
            const auto s2 = std::sin( angle + angle );
            const auto c3 = std::cos( angle * 3. );
            const auto s3 = std::sin( angle * 3. );
            const auto c4 = std::cos( angle * 4. );
            const auto s4 = std::sin( angle * 4. );
            HarmonicMatrix result = HarmonicMatrix::Zero();
            result( 0, 0 ) = c4;
            result( 1, 1 ) = c3;
            result( 2, 2 ) = c2;
            result( 3, 3 ) = c1;
            result( 4, 4 ) = 1.;
            result( 5, 5 ) = c1;
            result( 6, 6 ) = c2;
            result( 7, 7 ) = c3;
            result( 8, 8 ) = c4;
            // Upper entries are +sin and lower entries -sin: the pair ( 4 - m, 4 + m ) maps to ( c
            // * low + s * high, c * high - s * low ).
            result( 0, 8 ) = s4;
            result( 1, 7 ) = s3;
            result( 2, 6 ) = s2;
            result( 3, 5 ) = s1;
            result( 5, 3 ) = -s1;
            result( 6, 2 ) = -s2;
            result( 7, 1 ) = -s3;
            result( 8, 0 ) = -s4;
            return result;
        }

        HarmonicMatrix harmonic_rotation( double angle0, double angle1, double angle2 )
        {
            // The quarter turn about y carries z onto x, the inverse quarter turn about x
            // carries z onto y: both conjugate a z turn into a turn about their axis.
            const auto& qx = harmonic_x_quarter_turn;
            const auto& qy = harmonic_y_quarter_turn;
            // Conjugating by qy turns the z turn into a turn about x; with angle0 = 0 this is qy *
            // qy^T, the identity up to rounding.
            const HarmonicMatrix x_turn = ( qy * harmonic_z_rotation( angle0 ) ) * qy.transpose();
            const HarmonicMatrix y_turn = ( qx.transpose() * harmonic_z_rotation( angle1 ) ) * qx;
            // Right to left, the z turn acts first on a vector, then y, then x, as in Rx * Ry * Rz
            // of harmonic_order_rotation.
            return ( x_turn * y_turn ) * harmonic_z_rotation( angle2 );
        }

        HarmonicVector rotate_harmonics(
            double angle0, double angle1, double angle2, const HarmonicVector& coefficients )
        {
            const auto& qx = harmonic_x_quarter_turn;
            const auto& qy = harmonic_y_quarter_turn;
            // Works right to left like harmonic_rotation: the z turn, then the y turn through qx,
            // then the x turn through qy. This takes four 9 x 9 matrix-vector products, where
            // harmonic_rotation needs six 9 x 9 matrix-matrix products.
            const HarmonicVector z_turned = apply_z_rotation( angle2, coefficients );
            const HarmonicVector y_turned =
                qx.transpose() * apply_z_rotation( angle1, qx * z_turned );
            return qy * apply_z_rotation( angle0, qy.transpose() * y_turned );
        }

        RotationMatrix euler_rotation( double angle0, double angle1, double angle2 )
        {
            const auto c0 = std::cos( angle0 );
            const auto s0 = std::sin( angle0 );
            const auto c1 = std::cos( angle1 );
            const auto s1 = std::sin( angle1 );
            const auto c2 = std::cos( angle2 );
            const auto s2 = std::sin( angle2 );
            RotationMatrix result;
            // Entries of Ry( a1 ) * Rz( a2 ) * Rx( a0 ). For example, the angles ( 0, 0, pi/2 )
            // give columns ( 0, 1, 0 ), ( -1, 0, 0 ) and ( 0, 0, 1 ).
            result( 0, 0 ) = c2 * c1;
            result( 0, 1 ) = s0 * s1 - s2 * c1 * c0;
            result( 0, 2 ) = s2 * c1 * s0 + c0 * s1;
            result( 1, 0 ) = s2;
            result( 1, 1 ) = c0 * c2;
            result( 1, 2 ) = -c2 * s0;
            result( 2, 0 ) = -s1 * c2;
            result( 2, 1 ) = s2 * s1 * c0 + s0 * c1;
            result( 2, 2 ) = c0 * c1 - s2 * s1 * s0;
            return result;
        }

        RotationMatrix harmonic_order_rotation( double angle0, double angle1, double angle2 )
        {
            // The same product order as harmonic_rotation, so the same three angles describe one
            // turn in both spaces.
            return ( x_rotation( angle0 ) * y_rotation( angle1 ) ) * z_rotation( angle2 );
        }
    } // namespace detail
} // namespace ostrel
