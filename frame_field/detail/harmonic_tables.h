#pragma once

#include <array>

#include <Eigen/Core>

// Degree-4 real spherical harmonics of frames.
//
// A frame is represented by the nine coefficients of the band-4 function that is invariant
// under the 24 rotations of its cube. Index 4 is the coefficient that a turn about z leaves
// unchanged; indices 4 - m and 4 + m are the pair that a turn about z by a turns by m * a.
//
// The tables are namespace-scope constants of one translation unit, filled in dependency
// order while the library is loaded. Read them from functions only, never from the static
// initialiser of another translation unit.
namespace ostrel
{
    namespace detail
    {
        using HarmonicVector = Eigen::Matrix< double, 9, 1 >;
        using HarmonicMatrix = Eigen::Matrix< double, 9, 9 >;
        // Column j is direction j of the frame it describes.
        using RotationMatrix = Eigen::Matrix3d;
        using RotationAngles = std::array< double, 3 >;

        // A frame axis is taken as aligned with a surface normal above this cosine (pi/8).
        extern const double surface_alignment_cosine;

        // sqrt(7/12), the coefficient at index 4 of the identity frame.
        extern const double sqrt_7_12;

        // Unit harmonic vectors at index 0, 4 and 8.
        extern const HarmonicVector harmonic_e0;
        extern const HarmonicVector harmonic_e4;
        extern const HarmonicVector harmonic_e8;

        // Coefficients of the identity frame: sqrt(7/12) at index 4, sqrt(5/12) at index 8.
        extern const HarmonicVector canonical_frame_harmonics;

        // Quarter turn about x.
        extern const HarmonicMatrix harmonic_x_quarter_turn;

        // Antisymmetric generators of the turns about x, y and z: exp( a * L ) turns the
        // coefficients by a about that axis.
        extern const std::array< HarmonicMatrix, 3 > harmonic_generators;

        // Quarter turn about y, the quarter turn about z conjugated by the one about x.
        extern const HarmonicMatrix harmonic_y_quarter_turn;

        // Starting rotations of the projection: none, pi/4 about x, about y, about z, and
        // pi/4 about x combined with pi/4 about z.
        extern const std::array< RotationAngles, 5 > reference_rotation_angles;

        // harmonic_rotation( reference_rotation_angles[k] ) * canonical_frame_harmonics.
        extern const std::array< HarmonicVector, 5 > reference_rotation_harmonics;

        extern const RotationMatrix identity_rotation;

        // exp( a * Lz ), written out: the pair ( 4 - m, 4 + m ) turns by m * a.
        HarmonicMatrix harmonic_z_rotation( double angle );

        // exp( a0 * Lx ) * exp( a1 * Ly ) * exp( a2 * Lz ): the z turn acts first on a
        // coefficient vector, then the y turn, then the x turn. Built from z turns
        // conjugated by the quarter turns.
        HarmonicMatrix harmonic_rotation( double angle0, double angle1, double angle2 );

        // harmonic_rotation( angles ) * coefficients, applying the factors to the vector one
        // by one instead of multiplying the 9 x 9 matrices.
        HarmonicVector rotate_harmonics(
            double angle0, double angle1, double angle2, const HarmonicVector& coefficients );

        // Ry( a1 ) * Rz( a2 ) * Rx( a0 ) of the right-handed turns about the axes.
        RotationMatrix euler_rotation( double angle0, double angle1, double angle2 );

        // Rx( a0 ) * Ry( a1 ) * Rz( a2 ): the 3 x 3 rotation of the same angles composed in
        // the order of harmonic_rotation, so both describe one turn.
        RotationMatrix harmonic_order_rotation( double angle0, double angle1, double angle2 );
    } // namespace detail
} // namespace ostrel
