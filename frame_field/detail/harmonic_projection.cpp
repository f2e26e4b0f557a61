/*
 * Projects one vertex's nine harmonic coefficients onto a frame. The coefficients are read from
 * the solution vector and normalized. The start is the reference rotation whose harmonics have the
 * largest dot product with them. A fixed-step iteration then turns the harmonics and the direction
 * matrix by the same angles until the gradient norm drops below tolerance. When the iterations run
 * out or the gradient is not a number, an error is logged and a default frame is returned.
 */
#include "frame_field/detail/harmonic_projection.h"

#include <cmath>
#include <string>

#include "lumivar/basic/logger.h"

namespace
{
    // At most 10000 steps, each 0.1 times the gradient; convergence means a gradient norm below
    // 0.001.
    constexpr ostrel::index_t MAX_ITERATIONS = 10000;
    constexpr double STEP_FACTOR = 0.1;
    constexpr double GRADIENT_TOLERANCE = 0.001;

    void log_error_message( const char* message )
    {
        ostrel::Logger::log_error( std::string{ message } );
    }

    // Column j of the rotation matrix becomes direction j of the frame.
    ostrel::Frame3D to_frame( const ostrel::detail::RotationMatrix& directions )
    {
        ostrel::Frame3D frame;
        for( ostrel::local_index_t j = 0; j < 3; j++ )
        {
            frame.set_direction( j,
                ostrel::Vector3D{
                    { directions( 0, j ), directions( 1, j ), directions( 2, j ) } } );
        }
        return frame;
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        ProjectionStart initial_projection_guess( const HarmonicVector& coefficients )
        {
            // If no dot exceeds -1, as when every dot is NaN, the start stays at this default
            // pair.
            ProjectionStart start{ identity_rotation, reference_rotation_harmonics[0] };
            double best{ -1. };
            for( std::size_t k = 0; k < reference_rotation_harmonics.size(); k++ )
            {
                const auto dot = reference_rotation_harmonics[k].dot( coefficients );
                if( dot > best )
                {
                    best = dot;
                    start.harmonics = reference_rotation_harmonics[k];
                    const auto& angles = reference_rotation_angles[k];
                    // Directions are built from the same angles as the chosen harmonics, so the
                    // two stay paired.
                    start.directions = harmonic_order_rotation( angles[0], angles[1], angles[2] );
                }
            }
            return start;
        }

        Frame3D project_harmonic( const Eigen::VectorXd& solution, index_t vertex )
        {
            HarmonicVector target;
            for( index_t i = 0; i < 9; i++ )
            {
                // Vertex v owns entries 9v to 9v + 8; vertex 2 reads entries 18 to 26.
                target( i ) = solution( index_t{ 9 } * vertex + i );
            }
            const auto square_norm = target.squaredNorm();
            // A zero vector is not normalized. Every dot is then 0, reference 0 wins the strict
            // comparison, and its frame returns at the first step with a zero gradient.
            if( square_norm > 0. )
            {
                target /= std::sqrt( square_norm );
            }

            auto start = initial_projection_guess( target );
            RotationMatrix& directions = start.directions;
            HarmonicVector& harmonics = start.harmonics;
            const auto& generators = harmonic_generators;
            for( index_t iteration = 0; iteration < MAX_ITERATIONS; iteration++ )
            {
                // Components of the gradient of target · harmonics along the three rotation
                // generators, taken at the current harmonics.
                const auto gx = target.dot( generators[0] * harmonics );
                const auto gy = target.dot( generators[1] * harmonics );
                const auto gz = target.dot( generators[2] * harmonics );
                const auto gradient = std::sqrt( gx * gx + gy * gy + gz * gz );
                if( gradient < GRADIENT_TOLERANCE )
                {
                    return to_frame( directions );
                }
                if( std::isnan( gradient ) )
                {
                    // Only coefficients that are not numbers give this, and they give it
                    // at every step.
                    break;
                }
                // These angles drive both updates below, so the harmonics and the directions turn
                // together.
                const auto a0 = STEP_FACTOR * gx;
                const auto a1 = STEP_FACTOR * gy;
                const auto a2 = STEP_FACTOR * gz;
                harmonics = rotate_harmonics( a0, a1, a2, harmonics );
                // Same composition as the coefficients' turn, so the directions stay the
                // axes of the frame the coefficients describe.
                directions = harmonic_order_rotation( a0, a1, a2 ) * directions;
            }
            // Reached only after MAX_ITERATIONS steps without convergence or on a NaN gradient.
            log_error_message( "[FrameFieldSmoother::project_harmonic] Invalid projection" );
            return Frame3D{};
        }
    } // namespace detail
} // namespace ostrel
