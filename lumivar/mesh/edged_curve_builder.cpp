/*
 * Implements the edged curve builder, which joins graph editing with position setting for 2D and
 * 3D curves. create_point first appends a vertex through the graph builder and then stores its
 * point, so the vertex exists before its position is set.
 */
#include "lumivar/mesh/edged_curve_builder.h"

namespace ostrel
{
    template < index_t dimension >
    EdgedCurveBuilder< dimension >::EdgedCurveBuilder( EdgedCurve< dimension >& mesh )
        : GraphBuilder( mesh ), CoordinateReferenceSystemManagersBuilder< dimension >( mesh )
    {
    }

    template < index_t dimension >
    EdgedCurveBuilder< dimension >::~EdgedCurveBuilder() = default;

    template < index_t dimension >
    std::unique_ptr< EdgedCurveBuilder< dimension > > EdgedCurveBuilder< dimension >::create(
        EdgedCurve< dimension >& mesh )
    {
        return std::unique_ptr< EdgedCurveBuilder< dimension > >{
            new EdgedCurveBuilder< dimension >{ mesh }
        };
    }

    template < index_t dimension >
    index_t EdgedCurveBuilder< dimension >::create_point( const Point< dimension >& point )
    {
        // On an empty curve this returns 0, then 1, and so on, in creation order.
        const auto vertex = create_vertex();
        this->set_point( vertex, point );
        return vertex;
    }

    template class EdgedCurveBuilder< 2 >;
    template class EdgedCurveBuilder< 3 >;
} // namespace ostrel
