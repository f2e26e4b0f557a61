/*
 * Implements the edged curve, a graph whose vertices carry positions, for dimensions 2 and 3. Each
 * dimension's type name comes from an explicit specialization. Segment and edge length read an
 * edge's two vertex indices from the graph and look up their points. The explicit instantiations
 * at the end build both dimensions here.
 */
#include "lumivar/mesh/edged_curve.h"

namespace ostrel
{
    template < index_t dimension >
    EdgedCurve< dimension >::EdgedCurve()
        : CoordinateReferenceSystemManagers< dimension >( vertex_attribute_manager() )
    {
    }

    template < index_t dimension >
    EdgedCurve< dimension >::~EdgedCurve() = default;

    template < index_t dimension >
    std::unique_ptr< EdgedCurve< dimension > > EdgedCurve< dimension >::create()
    {
        return std::unique_ptr< EdgedCurve< dimension > >{ new EdgedCurve< dimension >{} };
    }

    template <>
    absl::string_view EdgedCurve< 2 >::type_name_static()
    {
        return "EdgedCurve2D";
    }

    template <>
    absl::string_view EdgedCurve< 3 >::type_name_static()
    {
        return "EdgedCurve3D";
    }

    template < index_t dimension >
    Segment< dimension > EdgedCurve< dimension >::segment( index_t edge ) const
    {
        // Local vertex 0 gives the first point, so the segment keeps the edge's direction; the
        // edge index is not checked.
        const auto& vertices = edge_vertices( edge );
        return Segment< dimension >{ this->point( vertices[0] ), this->point( vertices[1] ) };
    }

    template < index_t dimension >
    double EdgedCurve< dimension >::edge_length( index_t edge ) const
    {
        // For example, an edge from (0, 0, 0) to (3, 4, 0) has length 5.
        return segment( edge ).length();
    }

    template class EdgedCurve< 2 >;
    template class EdgedCurve< 3 >;
} // namespace ostrel
