/*
 * Checks the harmonic tables against matrix exponentials of the generators, computed by Eigen's
 * unsupported MatrixFunctions module. It also checks the 3 x 3 rotations against exponentials of
 * the right-handed axis generators. Because the 9 x 9 and 3 x 3 generators satisfy the same
 * commutator relations, equal angles describe one turn in both spaces, and each composition order
 * can be checked against its exponential product. The remaining tests cover the closed-form
 * quarter turns and the invariance of the canonical vector under the 24 cube rotations. They also
 * pin the reference coefficients, the constants and the Euler rotation numerically.
 */
#include "frame_field/detail/harmonic_tables.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unsupported/Eigen/MatrixFunctions>

namespace
{
    using ostrel::detail::HarmonicMatrix;
    using ostrel::detail::HarmonicVector;
    using ostrel::detail::RotationMatrix;

    constexpr double PI = 3.141592653589793;
    constexpr double HALF_PI = 1.5707963267948966;
    constexpr double QUARTER_PI = 0.7853981633974483;

    const HarmonicMatrix& lx()
    {
        // The generators in order x, y, z.
        return ostrel::detail::harmonic_generators[0];
    }
    const HarmonicMatrix& ly()
    {
        return ostrel::detail::harmonic_generators[1];
    }
    const HarmonicMatrix& lz()
    {
        return ostrel::detail::harmonic_generators[2];
    }

    HarmonicMatrix exponential( const HarmonicMatrix& matrix )
    {
        return matrix.exp();
    }

    // Generators of the right-handed 3 x 3 turns about x, y and z.
    RotationMatrix rotation_generator( int axis )
    {
        RotationMatrix result = RotationMatrix::Zero();
        // Axis 0 gives next = 1 and last = 2, so entry ( 2, 1 ) is 1 and entry ( 1, 2 ) is -1. For
        // axis 2, entry ( 1, 0 ) is 1 and entry ( 0, 1 ) is -1, whose exponential is the
        // right-handed z turn [[c, -s], [s, c]].
        const auto next = ( axis + 1 ) % 3;
        const auto last = ( axis + 2 ) % 3;
        result( last, next ) = 1.;
        result( next, last ) = -1.;
        return result;
    }

    RotationMatrix rotation_exponential( double angle, int axis )
    {
        const RotationMatrix generator = angle * rotation_generator( axis );
        return generator.exp();
    }

    std::vector< double > sample_angles()
    {
        // Covers zero, a small angle, the quarter and eighth turns, pi and negative angles.
        return { -2.9, -1.0, -0.3, 0., 0.05, QUARTER_PI, 1.2, HALF_PI, 2.5, PI };
    }

    std::vector< std::array< double, 3 > > random_angle_triples( unsigned seed, int count )
    {
        // Seeded, so each test sees the same triples on every run.
        std::mt19937 generator{ seed };
        std::uniform_real_distribution< double > angle{ -PI, PI };
        std::vector< std::array< double, 3 > > result;
        for( int i = 0; i < count; i++ )
        {
            result.push_back( { angle( generator ), angle( generator ), angle( generator ) } );
        }
        return result;
    }
} // namespace

TEST( HarmonicTables, generators_are_antisymmetric_and_close_like_rotations )
{
    for( const auto& generator : ostrel::detail::harmonic_generators )
    {
        // Exact equality holds because set_antisymmetric writes both entries from one value.
        EXPECT_EQ( generator.transpose(), -generator );
    }
    // [Lx, Ly] = Lz and its cyclic forms, to within rounding.
    EXPECT_LT( ( lx() * ly() - ly() * lx() - lz() ).norm(), 1e-13 );
    EXPECT_LT( ( ly() * lz() - lz() * ly() - lx() ).norm(), 1e-13 );
    EXPECT_LT( ( lz() * lx() - lx() * lz() - ly() ).norm(), 1e-13 );
    // The same brackets as the 3 x 3 turns, so both sides describe one rotation.
    const auto rx = rotation_generator( 0 );
    const auto ry = rotation_generator( 1 );
    const auto rz = rotation_generator( 2 );
    // The 3 x 3 generators satisfy the same brackets with the same signs. Without that, exp( a * L
    // ) could turn the coefficients the opposite way from the 3 x 3 frame.
    EXPECT_EQ( RotationMatrix( rx * ry - ry * rx ), rz );
    EXPECT_EQ( RotationMatrix( ry * rz - rz * ry ), rx );
    EXPECT_EQ( RotationMatrix( rz * rx - rx * rz ), ry );
}

TEST( HarmonicTables, quarter_turns_are_exponentials_of_the_generators )
{
    const auto& qx = ostrel::detail::harmonic_x_quarter_turn;
    const auto& qy = ostrel::detail::harmonic_y_quarter_turn;
    // The closed-form and derived quarter turns must match the exponentials of the generators.
    EXPECT_LT( ( exponential( HALF_PI * lx() ) - qx ).norm(), 1e-13 );
    EXPECT_LT( ( exponential( HALF_PI * ly() ) - qy ).norm(), 1e-13 );
    EXPECT_LT(
        ( exponential( HALF_PI * lz() ) - ostrel::detail::harmonic_z_rotation( HALF_PI ) ).norm(),
        1e-13 );
    for( const auto* quarter_turn : { &qx, &qy } )
    {
        EXPECT_LT(
            ( quarter_turn->transpose() * *quarter_turn - HarmonicMatrix::Identity() ).norm(),
            1e-14 );
        // Four quarter turns make a full turn, which in degree 4 is the identity.
        HarmonicMatrix full_turn = HarmonicMatrix::Identity();
        for( int i = 0; i < 4; i++ )
        {
            full_turn = full_turn * *quarter_turn;
        }
        EXPECT_LT( ( full_turn - HarmonicMatrix::Identity() ).norm(), 1e-14 );
    }
    // A few of the closed-form entries of the quarter turn about y.
    EXPECT_NEAR( qy( 0, 1 ), std::sqrt( 2. ) / 4., 1e-15 );
    EXPECT_NEAR( qy( 4, 8 ), std::sqrt( 35. ) / 8., 1e-15 );
    EXPECT_NEAR( qy( 7, 7 ), -0.75, 1e-15 );
    EXPECT_NEAR( qy( 4, 0 ), 0., 1e-15 );
}

TEST( HarmonicTables, z_rotation_is_the_exponential_of_lz )
{
    // Exact equality: cos 0 is 1 and sin 0 is 0, with no rounding.
    EXPECT_EQ( ostrel::detail::harmonic_z_rotation( 0. ), HarmonicMatrix::Identity() );
    for( const auto angle : sample_angles() )
    {
        SCOPED_TRACE( angle );
        EXPECT_LT(
            ( ostrel::detail::harmonic_z_rotation( angle ) - exponential( angle * lz() ) ).norm(),
            1e-13 );
    }
}

TEST( HarmonicTables, single_angle_rotations_are_exponentials )
{
    EXPECT_LT(
        ( ostrel::detail::harmonic_rotation( 0., 0., 0. ) - HarmonicMatrix::Identity() ).norm(),
        1e-14 );
    for( const auto angle : sample_angles() )
    {
        SCOPED_TRACE( angle );
        // With the other angles zero, the conjugating quarter turns cancel only up to rounding,
        // hence a tolerance rather than equality.
        EXPECT_LT(
            ( ostrel::detail::harmonic_rotation( angle, 0., 0. ) - exponential( angle * lx() ) )
                .norm(),
            1e-13 );
        EXPECT_LT(
            ( ostrel::detail::harmonic_rotation( 0., angle, 0. ) - exponential( angle * ly() ) )
                .norm(),
            1e-13 );
        // The z factor is harmonic_z_rotation itself, so it is compared with that instead of with
        // an exponential.
        EXPECT_LT( ( ostrel::detail::harmonic_rotation( 0., 0., angle )
                       - ostrel::detail::harmonic_z_rotation( angle ) )
                       .norm(),
            1e-13 );
    }
}

TEST( HarmonicTables, rotations_compose_x_then_y_then_z_factors )
{
    for( const auto& angles : random_angle_triples( 17, 20 ) )
    {
        // The order of the factors matters: this product applies the z turn to a vector first.
        const HarmonicMatrix expected = exponential( angles[0] * lx() )
            * exponential( angles[1] * ly() ) * exponential( angles[2] * lz() );
        const auto rotation = ostrel::detail::harmonic_rotation( angles[0], angles[1], angles[2] );
        EXPECT_LT( ( rotation - expected ).norm(), 1e-12 );
        // A product of orthogonal factors must stay orthogonal.
        EXPECT_LT( ( rotation.transpose() * rotation - HarmonicMatrix::Identity() ).norm(), 1e-13 );

        // The 3 x 3 counterpart in the same order, checked against exponentials of the 3 x 3
        // generators.
        const RotationMatrix expected_3d = rotation_exponential( angles[0], 0 )
            * rotation_exponential( angles[1], 1 ) * rotation_exponential( angles[2], 2 );
        EXPECT_LT( ( ostrel::detail::harmonic_order_rotation( angles[0], angles[1], angles[2] )
                       - expected_3d )
                       .norm(),
            1e-13 );
    }
}

TEST( HarmonicTables, rotate_harmonics_applies_the_harmonic_rotation )
{
    std::mt19937 generator{ 5 };
    std::normal_distribution< double > coefficient;
    for( const auto& angles : random_angle_triples( 3, 20 ) )
    {
        HarmonicVector vector;
        for( auto& value : vector )
        {
            value = coefficient( generator );
        }
        // Random normal vectors rather than frame coefficients, so every entry of the factors is
        // exercised.
        const HarmonicVector expected =
            ostrel::detail::harmonic_rotation( angles[0], angles[1], angles[2] ) * vector;
        EXPECT_LT( ( ostrel::detail::rotate_harmonics( angles[0], angles[1], angles[2], vector )
                       - expected )
                       .norm(),
            1e-13 );
    }
}

TEST( HarmonicTables, canonical_frame_is_invariant_under_the_cube_rotations )
{
    // Close the quarter turns about the three axes under products, keeping each harmonic
    // matrix beside its 3 x 3 rotation.
    struct Element
    {
        RotationMatrix rotation;
        HarmonicMatrix harmonic;
    };
    // Quarter turns about the three axes, each paired with its harmonic matrix. Products of these
    // reach every rotation of the cube.
    const std::vector< Element > generators{
        { rotation_exponential( HALF_PI, 0 ), ostrel::detail::harmonic_x_quarter_turn },
        { rotation_exponential( HALF_PI, 1 ), ostrel::detail::harmonic_y_quarter_turn },
        { rotation_exponential( HALF_PI, 2 ), ostrel::detail::harmonic_z_rotation( HALF_PI ) },
    };
    std::vector< Element > group{ { RotationMatrix::Identity(), HarmonicMatrix::Identity() } };
    // Breadth-first closure: each group element is multiplied on the left by each generator, and
    // new rotations are appended. The size bound stops the loop if more than 24 rotations appear.
    for( std::size_t next = 0; next < group.size() && group.size() <= 24; next++ )
    {
        for( const auto& generator : generators )
        {
            const Element product{ generator.rotation * group[next].rotation,
                generator.harmonic * group[next].harmonic };
            bool known{ false };
            for( const auto& element : group )
            {
                // Elements are identified by their 3 x 3 rotation. A match also requires equal
                // harmonic matrices, so two products of one rotation must agree in both spaces.
                if( ( element.rotation - product.rotation ).norm() < 1e-9 )
                {
                    EXPECT_LT( ( element.harmonic - product.harmonic ).norm(), 1e-9 );
                    known = true;
                }
            }
            if( !known )
            {
                group.push_back( product );
            }
        }
    }
    // The rotation group of the cube has exactly 24 elements.
    ASSERT_EQ( group.size(), 24u );
    for( const auto& element : group )
    {
        // Every cube rotation leaves the canonical vector unchanged, which is why the coefficients
        // describe a cube rather than one labelled frame.
        EXPECT_LT( ( element.harmonic * ostrel::detail::canonical_frame_harmonics
                       - ostrel::detail::canonical_frame_harmonics )
                       .norm(),
            1e-13 );
    }
    // An eighth of a turn is not a symmetry of the cube.
    EXPECT_GT( ( ostrel::detail::harmonic_z_rotation( QUARTER_PI )
                       * ostrel::detail::canonical_frame_harmonics
                   - ostrel::detail::canonical_frame_harmonics )
                   .norm(),
        1. );
}

TEST( HarmonicTables, canonical_frame_turned_an_eighth_about_z )
{
    const auto& canonical = ostrel::detail::canonical_frame_harmonics;
    EXPECT_DOUBLE_EQ( canonical.norm(), 1. );
    // Exact equality: the canonical vector copies the stored constant.
    EXPECT_EQ( canonical( 4 ), ostrel::detail::sqrt_7_12 );
    const HarmonicVector turned = ostrel::detail::harmonic_z_rotation( QUARTER_PI ) * canonical;
    EXPECT_DOUBLE_EQ( turned( 4 ), std::sqrt( 7. / 12. ) );
    // m = 4 turns the pair ( 0, 8 ) by pi, which negates index 8 and keeps index 4.
    EXPECT_DOUBLE_EQ( turned( 8 ), -std::sqrt( 5. / 12. ) );
    // sin( pi ) rounds to a tiny nonzero value, so index 0 is only near zero.
    EXPECT_NEAR( turned( 0 ), 0., 1e-15 );
}

TEST( HarmonicTables, reference_rotation_harmonics )
{
    // Values rounded to four places. Row 0 is the canonical vector, with 0.7638 ≈ sqrt(7/12) and
    // 0.6455 ≈ sqrt(5/12). Row 3 negates index 8, as the eighth turn about z does. Rows 1 and 2
    // differ only in the sign of index 6.
    const std::array< std::array< double, 9 >, 5 > expected{ {
        { 0, 0, 0, 0, 0.7638, 0, 0, 0, 0.6455 },
        { 0, 0, 0, 0, -0.1909, 0, -0.8539, 0, 0.4841 },
        { 0, 0, 0, 0, -0.1909, 0, 0.8539, 0, 0.4841 },
        { 0, 0, 0, 0, 0.7638, 0, 0, 0, -0.6455 },
        { 0, 0.7988, 0, -0.3019, -0.4296, 0, -0.2135, 0, -0.2017 },
    } };
    for( std::size_t k = 0; k < expected.size(); k++ )
    {
        SCOPED_TRACE( k );
        const auto& reference = ostrel::detail::reference_rotation_harmonics[k];
        // Unit norm follows from the canonical vector having norm 1 and the harmonic rotations
        // being orthogonal.
        EXPECT_NEAR( reference.norm(), 1., 1e-14 );
        for( Eigen::Index i = 0; i < 9; i++ )
        {
            EXPECT_NEAR( reference( i ), expected[k][i], 5e-5 ) << "entry " << i;
        }
    }
}

TEST( HarmonicTables, unit_vectors_and_identity )
{
    EXPECT_EQ( ostrel::detail::harmonic_e0, HarmonicVector::Unit( 0 ) );
    EXPECT_EQ( ostrel::detail::harmonic_e4, HarmonicVector::Unit( 4 ) );
    EXPECT_EQ( ostrel::detail::harmonic_e8, HarmonicVector::Unit( 8 ) );
    EXPECT_EQ( ostrel::detail::identity_rotation, RotationMatrix::Identity() );
    // cos( pi/8 ), the threshold named in the header.
    EXPECT_DOUBLE_EQ( ostrel::detail::surface_alignment_cosine, 0.9238795325112867 );
}

TEST( HarmonicTables, euler_rotation_cases )
{
    struct Case
    {
        std::array< double, 3 > angles;
        std::array< std::array< double, 3 >, 3 > columns;
    };
    // Each row of columns is one column of the expected matrix, read as columns[column][row]
    // below. For example, ( pi/2, pi/2, 0 ) is Ry( pi/2 ) * Rx( pi/2 ), which sends x to ( 0, 0,
    // -1 ).
    const std::vector< Case > cases{
        { { 0, 0, 0 }, { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } } },
        { { 0, 0, HALF_PI }, { { { 0, 1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } } } },
        { { HALF_PI, 0, 0 }, { { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } } } },
        { { 0, HALF_PI, 0 }, { { { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } } } },
        { { HALF_PI, HALF_PI, 0 }, { { { 0, 0, -1 }, { 1, 0, 0 }, { 0, -1, 0 } } } },
    };
    for( const auto& test : cases )
    {
        SCOPED_TRACE( ::testing::Message()
            << test.angles[0] << " " << test.angles[1] << " " << test.angles[2] );
        const auto rotation =
            ostrel::detail::euler_rotation( test.angles[0], test.angles[1], test.angles[2] );
        for( int column = 0; column < 3; column++ )
        {
            for( int row = 0; row < 3; row++ )
            {
                EXPECT_NEAR( rotation( row, column ), test.columns[column][row], 1e-15 );
            }
        }
    }
    EXPECT_EQ( ostrel::detail::euler_rotation( 0, 0, 0 ), RotationMatrix::Identity() );
}

TEST( HarmonicTables, euler_rotation_turns_about_x_then_z_then_y )
{
    for( const auto& angles : random_angle_triples( 11, 20 ) )
    {
        // Ry( a1 ) * Rz( a2 ) * Rx( a0 ): x first, then z, then y, unlike harmonic_order_rotation.
        const RotationMatrix expected = rotation_exponential( angles[1], 1 )
            * rotation_exponential( angles[2], 2 ) * rotation_exponential( angles[0], 0 );
        EXPECT_LT(
            ( ostrel::detail::euler_rotation( angles[0], angles[1], angles[2] ) - expected ).norm(),
            1e-13 );
    }
    // With a single angle it is the turn of harmonic_order_rotation.
    for( const auto angle : sample_angles() )
    {
        // With one nonzero angle the order of the factors no longer matters, so both functions
        // give the same matrix.
        EXPECT_LT( ( ostrel::detail::euler_rotation( angle, 0, 0 )
                       - ostrel::detail::harmonic_order_rotation( angle, 0, 0 ) )
                       .norm(),
            1e-15 );
        EXPECT_LT( ( ostrel::detail::euler_rotation( 0, angle, 0 )
                       - ostrel::detail::harmonic_order_rotation( 0, angle, 0 ) )
                       .norm(),
            1e-15 );
        EXPECT_LT( ( ostrel::detail::euler_rotation( 0, 0, angle )
                       - ostrel::detail::harmonic_order_rotation( 0, 0, angle ) )
                       .norm(),
            1e-15 );
    }
}
