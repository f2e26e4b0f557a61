/*
 * Creates and looks up scalar-function handles on a regular grid, each wrapping a double
 * VariableAttribute held by the grid's vertex attribute manager. create refuses any existing name,
 * so it never adopts an attribute of another type or kind; then it lets the manager make the
 * attribute with the default value. find checks that the name exists, that the stored value type
 * is double, and that the attribute is a VariableAttribute before wrapping it. Each failure throws
 * a LumivarException naming the attribute. Handles from either call share the same attribute, so
 * writes through one are seen by the other.
 */
#include "lumivar/mesh/regular_grid_scalar_function.h"

#include <typeinfo>
#include <utility>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    template < index_t dimension >
    RegularGridScalarFunction< dimension >::RegularGridScalarFunction(
        const RegularGrid< dimension >& grid,
        std::shared_ptr< VariableAttribute< double > > attribute )
        : grid_( &grid ), attribute_( std::move( attribute ) )
    {
    }

    template < index_t dimension >
    RegularGridScalarFunction< dimension >::RegularGridScalarFunction(
        RegularGridScalarFunction&& other ) noexcept = default;

    template < index_t dimension >
    RegularGridScalarFunction< dimension >& RegularGridScalarFunction< dimension >::operator=(
        RegularGridScalarFunction&& other ) noexcept = default;

    template < index_t dimension >
    RegularGridScalarFunction< dimension >::~RegularGridScalarFunction() = default;

    template < index_t dimension >
    RegularGridScalarFunction< dimension > RegularGridScalarFunction< dimension >::create(
        const RegularGrid< dimension >& grid, absl::string_view name, double default_value )
    {
        AttributeManager& manager = grid.vertex_attribute_manager();
        if( manager.attribute_exists( name ) )
        {
            throw LumivarException{ "[RegularGridScalarFunction::create] The grid already "
                                    "has an attribute named '",
                name, "'" };
        }
        // The name was checked absent just above, so find_or_create_attribute creates a new
        // attribute here rather than finding one.
        return { grid,
            manager.find_or_create_attribute< VariableAttribute, double >( name, default_value ) };
    }

    template < index_t dimension >
    RegularGridScalarFunction< dimension > RegularGridScalarFunction< dimension >::find(
        const RegularGrid< dimension >& grid, absl::string_view name )
    {
        const AttributeManager& manager = grid.vertex_attribute_manager();
        if( !manager.attribute_exists( name ) )
        {
            throw LumivarException{ "[RegularGridScalarFunction::find] The grid has no "
                                    "scalar function named '",
                name, "'" };
        }
        std::shared_ptr< VariableAttribute< double > > attribute;
        // Checked by type name first, since find_attribute throws on another value type.
        if( manager.attribute_type( name ) == typeid( double ).name() )
        {
            // dynamic_pointer_cast yields null when the attribute holds doubles but is another
            // attribute kind than VariableAttribute.
            attribute = std::dynamic_pointer_cast< VariableAttribute< double > >(
                manager.find_attribute< double >( name ) );
        }
        // Null both when the type name differs and when the cast fails, so both cases share this
        // one error.
        if( !attribute )
        {
            throw LumivarException{ "[RegularGridScalarFunction::find] The attribute '", name,
                "' of the grid is not a scalar function" };
        }
        return { grid, std::move( attribute ) };
    }

    template class RegularGridScalarFunction< 2 >;
    template class RegularGridScalarFunction< 3 >;
} // namespace ostrel
