/*
 * Picks a point-set reader from the file name's extension. Only the VTK extension has one; any
 * other extension, including none, throws.
 */
#include "lumivar/mesh/point_set_input.h"

#include "lumivar/basic/filename.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/detail/vtk_point_set.h"

namespace ostrel
{
    template < index_t dimension >
    std::unique_ptr< PointSet< dimension > > load_point_set( absl::string_view filename )
    {
        const auto extension = extension_from_filename( filename );
        if( extension == detail::VTK_EXTENSION )
        {
            return detail::load_vtk_point_set< dimension >( filename );
        }
        // The message carries both the extension found and the whole file name, so an empty
        // extension still shows which file was meant.
        throw LumivarException{ "[load_point_set] No point-set reader for the extension '",
            extension, "' of the file ", filename };
    }

    template LUMIVAR_MESH_API std::unique_ptr< PointSet< 2 > > load_point_set< 2 >(
        absl::string_view );
    template LUMIVAR_MESH_API std::unique_ptr< PointSet< 3 > > load_point_set< 3 >(
        absl::string_view );
} // namespace ostrel
