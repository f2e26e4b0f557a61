/*
 * Declares PointSet, a vertex set joined with coordinate reference system managers for one
 * dimension. Outside derived classes, instances come from create, since the constructor is
 * protected.
 */
#pragma once

#include <memory>

#include "lumivar/mesh/coordinate_reference_system.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    // Vertices with positions and nothing else.
    template < index_t dimension >
    class LUMIVAR_MESH_API PointSet : public VertexSet,
                                      public CoordinateReferenceSystemManagers< dimension >
    {
    public:
        ~PointSet() override;

        static std::unique_ptr< PointSet > create();

        static absl::string_view type_name_static();

        // Lets code holding a base reference read the per-dimension name.
        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

    protected:
        PointSet();
    };
    using PointSet2D = PointSet< 2 >;
    using PointSet3D = PointSet< 3 >;
} // namespace ostrel
