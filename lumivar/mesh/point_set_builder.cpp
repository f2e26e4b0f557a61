/*
 * Builds a PointSetBuilder on a given PointSet, joining a vertex set builder and a coordinate
 * reference system builder on the same mesh. It adds create_point, which appends a vertex and then
 * sets its position.
 */
#include "lumivar/mesh/point_set_builder.h"

namespace ostrel
{
    template < index_t dimension >
    PointSetBuilder< dimension >::PointSetBuilder( PointSet< dimension >& mesh )
        : VertexSetBuilder( mesh ), CoordinateReferenceSystemManagersBuilder< dimension >( mesh )
    {
    }

    template < index_t dimension >
    PointSetBuilder< dimension >::~PointSetBuilder() = default;

    template < index_t dimension >
    std::unique_ptr< PointSetBuilder< dimension > > PointSetBuilder< dimension >::create(
        PointSet< dimension >& mesh )
    {
        return std::unique_ptr< PointSetBuilder< dimension > >{ new PointSetBuilder< dimension >{
            mesh } };
    }

    template < index_t dimension >
    index_t PointSetBuilder< dimension >::create_point( const Point< dimension >& point )
    {
        // The vertex must exist before set_point can store a position at its index.
        const auto vertex = create_vertex();
        this->set_point( vertex, point );
        return vertex;
    }

    template class PointSetBuilder< 2 >;
    template class PointSetBuilder< 3 >;
} // namespace ostrel
