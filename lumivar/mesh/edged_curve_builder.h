#pragma once

#include <memory>

#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/graph_builder.h"

namespace ostrel
{
    template < index_t dimension >
    class LUMIVAR_MESH_API EdgedCurveBuilder
        : public GraphBuilder,
          public CoordinateReferenceSystemManagersBuilder< dimension >
    {
    public:
        ~EdgedCurveBuilder() override;

        static std::unique_ptr< EdgedCurveBuilder > create( EdgedCurve< dimension >& mesh );

        // Appends a vertex at the point; returns its index, the previous vertex count.
        index_t create_point( const Point< dimension >& point );

    protected:
        explicit EdgedCurveBuilder( EdgedCurve< dimension >& mesh );
    };
    using EdgedCurveBuilder2D = EdgedCurveBuilder< 2 >;
    using EdgedCurveBuilder3D = EdgedCurveBuilder< 3 >;
} // namespace ostrel
