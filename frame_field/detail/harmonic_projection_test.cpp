/*
 * Tests project_harmonic and initial_projection_guess by feeding them coefficient vectors of known
 * frames and comparing the returned frames with 3 x 3 rotations. Coefficients are packed nine per
 * vertex into one solution vector. Helpers turn a Frame3D into a matrix whose columns are its
 * directions, and turn that matrix back into coefficients through the angles of
 * harmonic_order_rotation. A result can then be checked as an exact rotation, as the same cube up
 * to axis signs and swaps, or by how closely its coefficients match. Logger::Capture collects
 * error messages while it lives, so a test can require no error or exactly one.
 */
#include "frame_field/detail/harmonic_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/LU>
#include <gtest/gtest.h>

#include "lumivar/basic/logger.h"

namespace
{
    using ostrel::Frame3D;
    using ostrel::index_t;
    using ostrel::Logger;
    using ostrel::detail::HarmonicVector;
    using ostrel::detail::RotationMatrix;

    constexpr double PI = 3.141592653589793;
    constexpr double QUARTER_PI = 0.7853981633974483;
    constexpr const char* INVALID_PROJECTION =
        "[FrameFieldSmoother::project_harmonic] Invalid projection";

    // Vertex v occupies entries 9 * v to 9 * v + 8, the layout project_harmonic reads. For
    // example, three vertices give a vector of 27 entries with the second vertex at 9 to 17.
    Eigen::VectorXd solution_of( const std::vector< HarmonicVector >& vertices )
    {
        Eigen::VectorXd solution( 9 * static_cast< Eigen::Index >( vertices.size() ) );
        for( std::size_t v = 0; v < vertices.size(); v++ )
        {
            solution.segment< 9 >( 9 * static_cast< Eigen::Index >( v ) ) = vertices[v];
        }
        return solution;
    }

    // Projects one vector through a one-vertex solution, so index 0 always selects it.
    Frame3D project( const HarmonicVector& coefficients )
    {
        return ostrel::detail::project_harmonic( solution_of( { coefficients } ), 0 );
    }

    RotationMatrix matrix_of( const Frame3D& frame )
    {
        RotationMatrix result;
        for( ostrel::local_index_t j = 0; j < 3; j++ )
        {
            for( ostrel::local_index_t i = 0; i < 3; i++ )
            {
                // Entry ( i, j ) is component i of direction j, so column j is direction j, the
                // convention of RotationMatrix.
                result( i, j ) = frame.direction( j ).value( i );
            }
        }
        return result;
    }

    // Coefficients of the frame whose directions are the columns of the rotation, through
    // its angles in the composition order of the harmonic rotation.
    HarmonicVector harmonics_of( const RotationMatrix& rotation )
    {
        // For Rx( a0 ) * Ry( a1 ) * Rz( a2 ), entry ( 0, 2 ) is sin a1, ( 1, 2 ) is -sin a0 cos
        // a1, ( 2, 2 ) is cos a0 cos a1, ( 0, 1 ) is -cos a1 sin a2 and ( 0, 0 ) is cos a1 cos a2.
        // With cos a1 > 0 the three angles are recovered exactly.
        const auto angle0 = std::atan2( -rotation( 1, 2 ), rotation( 2, 2 ) );
        // Rounding can push a unit entry just past 1, where asin would return NaN.
        const auto angle1 = std::asin( std::clamp( rotation( 0, 2 ), -1., 1. ) );
        const auto angle2 = std::atan2( -rotation( 0, 1 ), rotation( 0, 0 ) );
        return ostrel::detail::harmonic_rotation( angle0, angle1, angle2 )
            * ostrel::detail::canonical_frame_harmonics;
    }

    HarmonicVector harmonics_of( const Frame3D& frame )
    {
        return harmonics_of( matrix_of( frame ) );
    }

    void expect_rotation( const Frame3D& frame, double tolerance )
    {
        const auto matrix = matrix_of( frame );
        // Frobenius norm of R^T R - I: zero only for orthonormal columns. Determinant 1 then
        // excludes reflections.
        EXPECT_LT( ( matrix.transpose() * matrix - RotationMatrix::Identity() ).norm(), tolerance );
        EXPECT_NEAR( matrix.determinant(), 1., tolerance );
    }

    void expect_columns( const Frame3D& frame, const RotationMatrix& expected, double tolerance )
    {
        EXPECT_LT( ( matrix_of( frame ) - expected ).norm(), tolerance ) << matrix_of( frame );
    }

    // Every direction of the frame is, up to its sign, one column of the rotation: the frame
    // is the rotation's cube.
    void expect_same_cube( const Frame3D& frame, const RotationMatrix& rotation, double tolerance )
    {
        // Entry ( i, j ) is the cosine between column i of the rotation and direction j of the
        // frame.
        const RotationMatrix cosines = rotation.transpose() * matrix_of( frame );
        for( Eigen::Index j = 0; j < 3; j++ )
        {
            // A cosine of magnitude 1 means direction j is parallel or antiparallel to some
            // column. Together with expect_rotation, this makes the frame one of the 24 cube
            // rotations of the given rotation.
            EXPECT_NEAR( cosines.col( j ).cwiseAbs().maxCoeff(), 1., tolerance ) << cosines;
        }
    }

    double not_a_number()
    {
        return std::numeric_limits< double >::quiet_NaN();
    }
} // namespace

TEST( HarmonicProjection, zero_coefficients_give_the_identity )
{
    Logger::Capture capture;
    // Zero coefficients are not a failure: the identity comes back and nothing is logged at error
    // level.
    EXPECT_EQ( project( HarmonicVector::Zero() ), Frame3D{} );
    EXPECT_TRUE( capture.messages( Logger::Level::err ).empty() );
}

TEST( HarmonicProjection, canonical_coefficients_give_the_identity_at_once )
{
    const auto& canonical = ostrel::detail::canonical_frame_harmonics;
    // Very small and very large scales must give exactly the identity, not merely a close frame,
    // so the magnitude of the coefficients may not move the result.
    for( const auto scale : { 1., 2.5, 1e-6, 1e6 } )
    {
        EXPECT_EQ( project( canonical * scale ), Frame3D{} ) << scale;
    }
}

TEST( HarmonicProjection, references_give_their_own_frames )
{
    // Each reference vector must come back as the 3 x 3 turn of its own angles, to 1e-12.
    for( std::size_t k = 0; k < ostrel::detail::reference_rotation_harmonics.size(); k++ )
    {
        SCOPED_TRACE( k );
        const auto& angles = ostrel::detail::reference_rotation_angles[k];
        const auto frame = project( ostrel::detail::reference_rotation_harmonics[k] );
        expect_columns( frame,
            ostrel::detail::harmonic_order_rotation( angles[0], angles[1], angles[2] ), 1e-12 );
    }
    // An eighth turn about x: directions ( 1, 0, 0 ), ( 0, c, s ), ( 0, -s, c ).
    const auto c = std::cos( QUARTER_PI );
    const auto s = std::sin( QUARTER_PI );
    RotationMatrix about_x;
    // Eigen's comma initialiser fills row by row, so the rows ( 1, 0, 0 ), ( 0, c, -s ), ( 0, s, c
    // ) give the columns named above.
    about_x << 1, 0, 0, 0, c, -s, 0, s, c;
    expect_columns( project( ostrel::detail::reference_rotation_harmonics[1] ), about_x, 1e-12 );
}

TEST( HarmonicProjection, last_reference_frame_describes_its_coefficients )
{
    // Index 4 is the reference combining pi/4 about x with pi/4 about z, the only one built from
    // two angles.
    const auto frame = project( ostrel::detail::reference_rotation_harmonics[4] );
    EXPECT_LT(
        ( harmonics_of( frame ) - ostrel::detail::reference_rotation_harmonics[4] ).norm(), 1e-12 );
    // The turn in the other order is a different cube.
    const auto& angles = ostrel::detail::reference_rotation_angles[4];
    // euler_rotation applies the same angles as Ry * Rz * Rx, not Rx * Ry * Rz.
    const HarmonicVector other_order =
        harmonics_of( ostrel::detail::euler_rotation( angles[0], angles[1], angles[2] ) );
    EXPECT_GT( ( other_order - ostrel::detail::reference_rotation_harmonics[4] ).norm(), 0.1 );
}

TEST( HarmonicProjection, start_is_the_best_reference )
{
    const HarmonicVector turned =
        ostrel::detail::harmonic_rotation( 0.3, 0, 0 ) * ostrel::detail::canonical_frame_harmonics;
    // Dot products of each reference with the x turn by 0.3. The largest, 0.734, belongs to
    // reference 0, so the start is the identity. References 2 and 3 tie at -0.033, but neither is
    // a candidate.
    const std::array< double, 5 > expected_dots{ 0.734, 0.432, -0.033, -0.033, -0.259 };
    for( std::size_t k = 0; k < expected_dots.size(); k++ )
    {
        EXPECT_NEAR(
            ostrel::detail::reference_rotation_harmonics[k].dot( turned ), expected_dots[k], 5e-4 );
    }
    const auto start = ostrel::detail::initial_projection_guess( turned );
    EXPECT_EQ( start.harmonics, ostrel::detail::reference_rotation_harmonics[0] );
    EXPECT_EQ( start.directions, RotationMatrix::Identity() );

    // All references have unit norm, so each has the dot product 1 with itself, and no other
    // reference can exceed that.
    for( std::size_t k = 0; k < ostrel::detail::reference_rotation_harmonics.size(); k++ )
    {
        const auto& reference = ostrel::detail::reference_rotation_harmonics[k];
        EXPECT_EQ( ostrel::detail::initial_projection_guess( reference ).harmonics, reference );
    }
}

TEST( HarmonicProjection, start_of_coefficients_that_are_not_numbers_is_the_identity )
{
    HarmonicVector coefficients = ostrel::detail::reference_rotation_harmonics[2];
    // One NaN entry makes every dot product NaN. No comparison with NaN succeeds, so reference 0
    // keeps its place.
    coefficients( 3 ) = not_a_number();
    const auto start = ostrel::detail::initial_projection_guess( coefficients );
    EXPECT_EQ( start.harmonics, ostrel::detail::reference_rotation_harmonics[0] );
    EXPECT_EQ( start.directions, RotationMatrix::Identity() );
}

TEST( HarmonicProjection, small_turn_about_x_is_recovered )
{
    const HarmonicVector turned =
        ostrel::detail::harmonic_rotation( 0.3, 0, 0 ) * ostrel::detail::canonical_frame_harmonics;
    RotationMatrix expected;
    expected << 1, 0, 0, 0, std::cos( 0.3 ), -std::sin( 0.3 ), 0, std::sin( 0.3 ), std::cos( 0.3 );
    // Looser than the 1e-12 of the reference tests, because 0.3 lies between references and the
    // result comes from the climb rather than from an exact start.
    expect_columns( project( turned ), expected, 1e-3 );
}

TEST( HarmonicProjection, random_rotations_are_recovered_up_to_the_cube )
{
    // A fixed seed makes all 300 angle triples and scales the same on every run.
    std::mt19937 generator{ 2024 };
    std::uniform_real_distribution< double > angle{ -PI, PI };
    std::uniform_real_distribution< double > scale{ 0.1, 10. };
    Logger::Capture capture;
    for( int test = 0; test < 300; test++ )
    {
        const std::array< double, 3 > angles{ angle( generator ), angle( generator ),
            angle( generator ) };
        SCOPED_TRACE( ::testing::Message() << angles[0] << " " << angles[1] << " " << angles[2] );
        const HarmonicVector coefficients =
            ostrel::detail::harmonic_rotation( angles[0], angles[1], angles[2] )
            * ostrel::detail::canonical_frame_harmonics;
        // The scale in [0.1, 10] checks that magnitude does not affect the projected frame.
        const auto frame = project( coefficients * scale( generator ) );
        expect_rotation( frame, 1e-12 );
        // Coefficients are invariant under the 24 cube rotations, so the projection may return any
        // of them. Only the cube is compared, not the exact columns.
        expect_same_cube( frame,
            ostrel::detail::harmonic_order_rotation( angles[0], angles[1], angles[2] ), 1e-4 );
        // Unlike the column check, this comparison is unaffected by which cube rotation came back.
        EXPECT_LT( ( harmonics_of( frame ) - coefficients ).norm(), 1e-3 );
    }
    EXPECT_TRUE( capture.messages( Logger::Level::err ).empty() );
}

TEST( HarmonicProjection, arbitrary_coefficients_give_a_frame_no_worse_than_the_start )
{
    std::mt19937 generator{ 7 };
    std::normal_distribution< double > coefficient;
    for( int test = 0; test < 100; test++ )
    {
        HarmonicVector coefficients;
        for( auto& value : coefficients )
        {
            value = coefficient( generator );
        }
        // Random normal vectors are generally not the coefficients of any frame. Only the
        // comparison with the start can be checked.
        const HarmonicVector target = coefficients.normalized();
        const auto frame = project( coefficients );
        expect_rotation( frame, 1e-12 );
        // Normalising divides by a positive number, so it keeps the order of the dot products. The
        // start chosen for target is the one chosen for coefficients.
        const auto start = ostrel::detail::initial_projection_guess( target );
        // The climb may not end below its starting match; 1e-9 allows for rounding.
        EXPECT_GE( harmonics_of( frame ).dot( target ), start.harmonics.dot( target ) - 1e-9 );
    }
}

TEST( HarmonicProjection, reads_the_coefficients_of_its_vertex )
{
    const HarmonicVector first = ostrel::detail::reference_rotation_harmonics[3];
    const HarmonicVector second =
        ostrel::detail::harmonic_rotation( 0, 0.3, 0 ) * ostrel::detail::canonical_frame_harmonics;
    // Three vertices in one vector: vertex 0 is an exact reference, vertex 1 a y turn by 0.3, and
    // vertex 2 zero.
    const auto solution = solution_of( { first, second, HarmonicVector::Zero() } );
    const auto& angles = ostrel::detail::reference_rotation_angles[3];
    expect_columns( ostrel::detail::project_harmonic( solution, 0 ),
        ostrel::detail::harmonic_order_rotation( angles[0], angles[1], angles[2] ), 1e-12 );
    expect_columns( ostrel::detail::project_harmonic( solution, 1 ),
        ostrel::detail::harmonic_order_rotation( 0, 0.3, 0 ), 1e-3 );
    // The zero block at the end of the vector gives the identity, as a lone zero vector does.
    EXPECT_EQ( ostrel::detail::project_harmonic( solution, 2 ), Frame3D{} );
}

TEST( HarmonicProjection, coefficients_that_are_not_numbers_give_the_identity_and_one_error )
{
    HarmonicVector one_bad = ostrel::detail::reference_rotation_harmonics[1];
    one_bad( 6 ) = not_a_number();
    HarmonicVector infinite = ostrel::detail::canonical_frame_harmonics;
    infinite( 8 ) = std::numeric_limits< double >::infinity();
    // Covers a NaN in one entry, an infinity, and a vector that is NaN in every entry.
    for( const auto& coefficients :
        { one_bad, infinite, HarmonicVector( HarmonicVector::Constant( not_a_number() ) ) } )
    {
        // A fresh capture for each case, so each case's message count is its own.
        Logger::Capture capture;
        EXPECT_EQ( project( coefficients ), Frame3D{} );
        // The vector must hold exactly one error message with this exact text.
        EXPECT_EQ( capture.messages( Logger::Level::err ),
            std::vector< std::string >{ INVALID_PROJECTION } );
    }
}
