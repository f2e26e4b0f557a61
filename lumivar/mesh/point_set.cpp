/*
 * Defines the PointSet constructor, its factory and one type name per dimension, and instantiates
 * the class for dimensions 2 and 3 only.
 */
#include "lumivar/mesh/point_set.h"

namespace ostrel
{
    // Base classes are built in the order they are listed, so VertexSet is complete before the
    // coordinate reference system managers are given vertex_attribute_manager().
    template < index_t dimension >
    PointSet< dimension >::PointSet()
        : CoordinateReferenceSystemManagers< dimension >( vertex_attribute_manager() )
    {
    }

    template < index_t dimension >
    PointSet< dimension >::~PointSet() = default;

    template < index_t dimension >
    std::unique_ptr< PointSet< dimension > > PointSet< dimension >::create()
    {
        // Plain new is used because the constructor is protected, which std::make_unique could not
        // reach.
        return std::unique_ptr< PointSet< dimension > >{ new PointSet< dimension >{} };
    }

    template <>
    absl::string_view PointSet< 2 >::type_name_static()
    {
        return "PointSet2D";
    }

    template <>
    absl::string_view PointSet< 3 >::type_name_static()
    {
        return "PointSet3D";
    }

    template class PointSet< 2 >;
    template class PointSet< 3 >;
} // namespace ostrel
