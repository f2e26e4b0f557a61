#pragma once

#include <memory>
#include <string>
#include <vector>

#include <absl/strings/string_view.h>
#include <absl/types/span.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/basic/lumivar_basic_export.h"
#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    // The attributes of one kind of mesh element, by name. Every registered attribute has one
    // value per element: the manager resizes, deletes, permutes, interpolates and copies them
    // whenever its mesh changes its elements.
    class LUMIVAR_BASIC_API AttributeManager
    {
    public:
        AttributeManager();
        ~AttributeManager();
        AttributeManager( AttributeManager&& other ) noexcept;
        AttributeManager& operator=( AttributeManager&& other ) noexcept;

        // The attribute of the name if its storage class and value type are Attribute<T>;
        // otherwise a new Attribute<T>, registered with one default value per element. A
        // name held by an attribute of another storage or value type throws.
        template < template < typename > class Attribute, typename T >
        std::shared_ptr< Attribute< T > > find_or_create_attribute(
            absl::string_view name, T default_value, AttributeFlags flags = AttributeFlags{} )
        {
            auto base = find_attribute_base( name );
            if( auto attribute = std::dynamic_pointer_cast< Attribute< T > >( base ) )
            {
                return attribute;
            }
            if( base && base.use_count() >= 2 )
            {
                throw LumivarException{ "[AttributeManager::find_or_create_attribute] Do "
                                        "not instantiate an attribute if an instantiated "
                                        "attribute of the same name with different storage "
                                        "already exists." };
            }
            auto attribute =
                std::make_shared< Attribute< T > >( std::move( default_value ), flags );
            register_attribute( attribute, name );
            return attribute;
        }

        // The attribute of the name, whatever its storage class, if its values are of type T.
        template < typename T >
        std::shared_ptr< ReadOnlyAttribute< T > > find_attribute( absl::string_view name ) const
        {
            auto attribute =
                std::dynamic_pointer_cast< ReadOnlyAttribute< T > >( find_attribute_base( name ) );
            if( !attribute )
            {
                throw LumivarException{ "[AttributeManager::find_attribute] You have to "
                                        "create an attribute before using it. See "
                                        "find_or_create_attribute method and derived classes "
                                        "of ReadOnlyAttribute." };
            }
            return attribute;
        }

        bool attribute_exists( absl::string_view name ) const;

        // Removes the attribute of the name; an absent name is ignored.
        void delete_attribute( absl::string_view name );

        // The names of the attributes, in registration order.
        std::vector< absl::string_view > attribute_names() const;

        // The value-type name of the attribute, or an empty view when the name is absent.
        absl::string_view attribute_type( absl::string_view name ) const;

        index_t nb_elements() const;

        // Sets the element count; new elements take each attribute's default value.
        void resize( index_t size );

        void reserve( index_t capacity );

        // Removes the flagged elements, one flag per element, keeping the others in order.
        void delete_elements( const std::vector< bool >& to_delete );

        // New element i becomes old element permutation[i].
        void permute_elements( absl::Span< const index_t > permutation );

        void interpolate_attribute_value(
            const AttributeWeightedSum& interpolation, index_t to_element );

        void copy_attribute_value( index_t from_element, index_t to_element );

        // Replaces this manager's attributes and element count by copies of the other's.
        void copy( const AttributeManager& attribute_manager );

        // Removes every attribute; the element count stays.
        void clear_attributes();

    private:
        std::shared_ptr< AttributeBase > find_attribute_base( absl::string_view name ) const;

        void register_attribute(
            std::shared_ptr< AttributeBase > attribute, absl::string_view name );

        void check_element( index_t element ) const;

    private:
        class LUMIVAR_BASIC_NO_EXPORT Impl;
        std::unique_ptr< Impl > impl_;
    };
} // namespace ostrel
