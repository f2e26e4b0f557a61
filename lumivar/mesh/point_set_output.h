#pragma once

#include <string>

#include <absl/strings/string_view.h>

#include "lumivar/basic/factory.h"
#include "lumivar/mesh/point_set.h"

namespace ostrel
{
    // A writer of point sets to one file. Writers are created by file extension through
    // PointSetOutputFactory< D >, which LumivarMesh::initialize fills:
    //   "vtk": ASCII legacy VTK POLYDATA (see detail/vtk_point_set.h).
    template < index_t dimension >
    class LUMIVAR_MESH_API PointSetOutput
    {
    public:
        virtual ~PointSetOutput();
        PointSetOutput( const PointSetOutput& ) = delete;
        PointSetOutput& operator=( const PointSetOutput& ) = delete;

        // Writes the point set to the file; throws a LumivarException naming the file when it
        // cannot open, write or close it.
        virtual void write( const PointSet< dimension >& point_set ) const = 0;

        const std::string& filename() const
        {
            return filename_;
        }

    protected:
        explicit PointSetOutput( absl::string_view filename );

    private:
        std::string filename_;
    };

    // Key: the file extension, without the dot. Argument: the file name.
    template < index_t dimension >
    using PointSetOutputFactory =
        Factory< std::string, PointSetOutput< dimension >, absl::string_view >;
} // namespace ostrel
