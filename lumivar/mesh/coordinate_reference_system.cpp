/*
 * Defines the constructor, which finds or creates the vertex attribute named "points", with the
 * origin as its default value. It also instantiates the class for dimensions 1, 2 and 3 so that
 * users of the header can link against them.
 */
#include "lumivar/mesh/coordinate_reference_system.h"

namespace ostrel
{
    template < index_t dimension >
    CoordinateReferenceSystemManagers< dimension >::CoordinateReferenceSystemManagers(
        AttributeManager& vertex_attribute_manager )
        : points_{ vertex_attribute_manager
                       .find_or_create_attribute< VariableAttribute, Point< dimension > >(
                           attribute_name, Point< dimension >{} ) }
    {
    }

    template < index_t dimension >
    CoordinateReferenceSystemManagers< dimension >::~CoordinateReferenceSystemManagers() = default;

    template class CoordinateReferenceSystemManagers< 1 >;
    template class CoordinateReferenceSystemManagers< 2 >;
    template class CoordinateReferenceSystemManagers< 3 >;
} // namespace ostrel
