#pragma once

#include "frame_field/detail/harmonic_tables.h"
#include "lumivar/geometry/vector.h"

namespace ostrel
{
    namespace detail
    {
        // The angles, for harmonic_rotation, of the turn about from × to by the angle asin
        // of its length: it brings 'from' onto 'to' when the two unit vectors are at most a
        // quarter turn apart. (0, 0, 0) when they are aligned within 1e-6 rad. Throws
        // LumivarException "[Point::operator/] Cannot divide Point by something close to
        // zero" when from × to is too short to give an axis though the angle is not.
        RotationAngles normal_euler_angles( const Vector3D& from, const Vector3D& to );

        // The angles for harmonic_rotation of the frame that a Surface with this unit normal
        // asks for: z turned onto the normal, or onto its opposite when the normal points
        // down (frame axes have no sign), so that the turn is at most a quarter turn and one
        // axis lies exactly along the normal. A normal along -z gives (0, 0, 0).
        RotationAngles normal_alignment_angles( const Vector3D& normal );
    } // namespace detail
} // namespace ostrel
