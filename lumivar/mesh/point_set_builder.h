#pragma once

#include <memory>

#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/vertex_set_builder.h"

namespace ostrel
{
    template < index_t dimension >
    class LUMIVAR_MESH_API PointSetBuilder
        : public VertexSetBuilder,
          public CoordinateReferenceSystemManagersBuilder< dimension >
    {
    public:
        ~PointSetBuilder() override;

        static std::unique_ptr< PointSetBuilder > create( PointSet< dimension >& mesh );

        // Appends a vertex at the point; returns its index, the previous vertex count.
        index_t create_point( const Point< dimension >& point );

    protected:
        explicit PointSetBuilder( PointSet< dimension >& mesh );
    };
    using PointSetBuilder2D = PointSetBuilder< 2 >;
    using PointSetBuilder3D = PointSetBuilder< 3 >;
} // namespace ostrel
