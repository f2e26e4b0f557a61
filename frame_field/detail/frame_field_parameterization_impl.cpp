#include "frame_field/detail/frame_field_parameterization_impl.h"

namespace ostrel
{
    namespace detail
    {
        FrameFieldParameterizationImpl::FrameFieldParameterizationImpl(
            const FrameField& frame_field_in )
            : frame_field( frame_field_in ),
              brep( frame_field_in.brep() ),
              solid( frame_field_in.solid() )
        {
            solid.enable_edges();
            solid.enable_facets();
        }

        // The maps go in reverse order of declaration (Lines, Surfaces, Blocks); only the
        // shared references are released, the attributes stay on the meshes.
        FrameFieldParameterizationImpl::~FrameFieldParameterizationImpl() = default;
    } // namespace detail
} // namespace ostrel
