/*
 * Does all the matching once, in the constructor, and keeps only two small arrays (target axis and
 * sign per axis of 'from') that the query methods then read. FrameMatching owns this Impl through
 * a unique pointer and forwards each call to it. Moving a FrameMatching moves only that pointer,
 * so the moved-from object has no Impl. Any exception from normalize leaves no object at all.
 */
#include "frame_field/detail/frame_matching.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace ostrel
{
    namespace detail
    {
        class FrameMatching::Impl
        {
        public:
            Impl( const Frame3D& from, const Frame3D& to )
            {
                for( local_index_t i = 0; i < 3; i++ )
                {
                    const auto a = from.direction( i ).normalize();
                    // Starting at 0 with a strict comparison means a cosine of exactly 0, or one
                    // that is not a number (every comparison with it is false), never replaces the
                    // defaults. On a tie the earlier j stays: against (1,1,0) and (-1,1,0), axis x
                    // sees about 0.707 and -0.707, equal in magnitude, so it keeps j = 0.
                    double best{ 0 };
                    for( local_index_t j = 0; j < 3; j++ )
                    {
                        // Normalised again for each axis of 'from' so that a direction of
                        // 'to' that cannot be normalised fails in a fixed order.
                        const auto b = to.direction( j ).normalize();
                        // Both are unit length, so d is the cosine between the two axes.
                        const auto d = b.dot( a );
                        if( std::fabs( d ) > best )
                        {
                            axes_[i] = j;
                            // d is never zero here, because its magnitude beat a best of at least
                            // 0.
                            signs_[i] = d > 0 ? 1 : -1;
                            best = std::fabs( d );
                        }
                    }
                }
            }

            Frame3D match_frame( const Frame3D& frame ) const
            {
                // Directions are written in i order, so when two axes share a target the one with
                // the larger i overwrites the other. Targets that no axis chose keep what the
                // default frame holds.
                Frame3D result;
                for( local_index_t i = 0; i < 3; i++ )
                {
                    result.set_direction(
                        axes_[i], frame.direction( i ) * static_cast< double >( signs_[i] ) );
                }
                return result;
            }

            Vector3D match_vector( const Vector3D& vector ) const
            {
                // All three components are written, so nothing of the default vector survives.
                Vector3D result;
                for( local_index_t i = 0; i < 3; i++ )
                {
                    result.set_value(
                        i, static_cast< double >( signs_[i] ) * vector.value( axes_[i] ) );
                }
                return result;
            }

            local_index_t axis( local_index_t i ) const
            {
                return axes_[i];
            }

            std::int32_t sign( local_index_t i ) const
            {
                return signs_[i];
            }

        private:
            // An axis that nothing aligns with keeps itself, unflipped.
            std::array< local_index_t, 3 > axes_{ { 0, 1, 2 } };
            std::array< std::int32_t, 3 > signs_{ { 1, 1, 1 } };
        };

        FrameMatching::FrameMatching( const Frame3D& from, const Frame3D& to )
            : impl_{ std::make_unique< Impl >( from, to ) }
        {
        }

        FrameMatching::~FrameMatching() = default;

        FrameMatching::FrameMatching( FrameMatching&& ) noexcept = default;

        FrameMatching& FrameMatching::operator=( FrameMatching&& ) noexcept = default;

        Frame3D FrameMatching::match_frame( const Frame3D& frame ) const
        {
            // The forwarders dereference impl_ without a check, which is why a moved-from matching
            // must not be queried.
            return impl_->match_frame( frame );
        }

        Vector3D FrameMatching::match_vector( const Vector3D& vector ) const
        {
            return impl_->match_vector( vector );
        }

        local_index_t FrameMatching::axis( local_index_t i ) const
        {
            return impl_->axis( i );
        }

        std::int32_t FrameMatching::sign( local_index_t i ) const
        {
            return impl_->sign( i );
        }
    } // namespace detail
} // namespace ostrel
