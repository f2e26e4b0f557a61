/*
 * Implements the attribute manager behind a pimpl. The Impl holds three things: the attributes as
 * name/attribute pairs in registration order, a hash map from each name to its position in that
 * vector, and the element count. Each element operation first checks indices or sizes where the
 * manager does so, then forwards to every attribute in turn, which keeps all attributes at
 * nb_elements values. Removing an attribute erases it from the vector and shifts the positions
 * stored after it, so the map and the vector stay consistent.
 */
#include "lumivar/basic/attribute_manager.h"

#include <algorithm>
#include <utility>

#include <absl/container/flat_hash_map.h>

namespace ostrel
{
    class AttributeManager::Impl
    {
    public:
        using Entry = std::pair< std::string, std::shared_ptr< AttributeBase > >;

        // The entry of the name, or nullptr. Looked up by hash: a manager may hold many
        // attributes (a point-set file can declare any number of arrays).
        Entry* find( absl::string_view name )
        {
            const auto found = positions.find( name );
            // The returned pointer points into the attributes vector and is valid only until the
            // next add or remove changes that vector.
            return found == positions.end() ? nullptr : &attributes[found->second];
        }

        const Entry* find( absl::string_view name ) const
        {
            const auto found = positions.find( name );
            return found == positions.end() ? nullptr : &attributes[found->second];
        }

        void add( absl::string_view name, std::shared_ptr< AttributeBase > attribute )
        {
            // The position is read before the push, so it is the index the new entry gets.
            // register_attribute reaches add only for names not yet present.
            positions.emplace( name, attributes.size() );
            attributes.emplace_back( std::string{ name }, std::move( attribute ) );
        }

        void remove( absl::string_view name )
        {
            const auto found = positions.find( name );
            if( found == positions.end() )
            {
                return;
            }
            const auto position = found->second;
            positions.erase( found );
            attributes.erase( attributes.begin() + static_cast< std::ptrdiff_t >( position ) );
            // Every position after the removed one moves down by one. Example: a, b and c at 0, 1
            // and 2; removing b leaves c at 1.
            for( auto& entry : positions )
            {
                if( entry.second > position )
                {
                    entry.second--;
                }
            }
        }

        void clear()
        {
            attributes.clear();
            positions.clear();
        }

    public:
        // In registration order.
        std::vector< Entry > attributes;
        absl::flat_hash_map< std::string, std::size_t > positions;
        // Every attribute is resized to this count, including attributes registered later.
        index_t nb_elements{ 0 };
    };

    AttributeManager::AttributeManager() : impl_{ std::make_unique< Impl >() } {}

    AttributeManager::~AttributeManager() = default;

    // The moved-from manager receives an empty Impl, so it stays usable instead of holding a null
    // impl_.
    AttributeManager::AttributeManager( AttributeManager&& other ) noexcept
        : impl_{ std::exchange( other.impl_, std::make_unique< Impl >() ) }
    {
    }

    AttributeManager& AttributeManager::operator=( AttributeManager&& other ) noexcept
    {
        // Swapping hands this manager's previous attributes to the moved-from one, which stays
        // valid.
        std::swap( impl_, other.impl_ );
        return *this;
    }

    std::shared_ptr< AttributeBase > AttributeManager::find_attribute_base(
        absl::string_view name ) const
    {
        const auto* found = impl_->find( name );
        return found ? found->second : nullptr;
    }

    void AttributeManager::register_attribute(
        std::shared_ptr< AttributeBase > attribute, absl::string_view name )
    {
        // Resized first, so a new or replacing attribute has exactly one value per current
        // element. A replaced name keeps its position in the registration order.
        attribute->resize( impl_->nb_elements );
        attribute->set_name( name );
        if( auto* found = impl_->find( name ) )
        {
            found->second = std::move( attribute );
            return;
        }
        impl_->add( name, std::move( attribute ) );
    }

    bool AttributeManager::attribute_exists( absl::string_view name ) const
    {
        return impl_->find( name ) != nullptr;
    }

    void AttributeManager::delete_attribute( absl::string_view name )
    {
        impl_->remove( name );
    }

    std::vector< absl::string_view > AttributeManager::attribute_names() const
    {
        std::vector< absl::string_view > names;
        names.reserve( impl_->attributes.size() );
        for( const auto& entry : impl_->attributes )
        {
            // The views refer to the strings held by the manager, so adding or removing attributes
            // can invalidate them.
            names.emplace_back( entry.first );
        }
        return names;
    }

    absl::string_view AttributeManager::attribute_type( absl::string_view name ) const
    {
        const auto* found = impl_->find( name );
        return found ? found->second->type() : absl::string_view{};
    }

    index_t AttributeManager::nb_elements() const
    {
        return impl_->nb_elements;
    }

    void AttributeManager::resize( index_t size )
    {
        for( auto& entry : impl_->attributes )
        {
            entry.second->resize( size );
        }
        impl_->nb_elements = size;
    }

    void AttributeManager::reserve( index_t capacity )
    {
        for( auto& entry : impl_->attributes )
        {
            entry.second->reserve( capacity );
        }
    }

    void AttributeManager::delete_elements( const std::vector< bool >& to_delete )
    {
        // One flag per element is required. Example: five elements with flags F, T, F, T, F remove
        // two and leave three.
        if( to_delete.size() != impl_->nb_elements )
        {
            throw LumivarException{ "[AttributeManager::delete_elements] ", to_delete.size(),
                " flags given for ", impl_->nb_elements, " elements" };
        }
        for( auto& entry : impl_->attributes )
        {
            entry.second->delete_elements( to_delete );
        }
        impl_->nb_elements -=
            static_cast< index_t >( std::count( to_delete.begin(), to_delete.end(), true ) );
    }

    void AttributeManager::permute_elements( absl::Span< const index_t > permutation )
    {
        // Checked once here so that no attribute is left permuted when another would throw.
        check_permutation( permutation, impl_->nb_elements );
        for( auto& entry : impl_->attributes )
        {
            entry.second->permute_elements( permutation );
        }
    }

    void AttributeManager::interpolate_attribute_value(
        const AttributeWeightedSum& interpolation, index_t to_element )
    {
        // The target, the term counts and every source index are all checked before any attribute
        // changes, so a failing check leaves every attribute untouched.
        check_element( to_element );
        if( interpolation.indices.size() != interpolation.weights.size() )
        {
            throw LumivarException{ "[AttributeManager::interpolate_attribute_value] "
                                    "Indices and weights differ in number" };
        }
        for( const auto index : interpolation.indices )
        {
            check_element( index );
        }
        for( auto& entry : impl_->attributes )
        {
            entry.second->interpolate_value( interpolation, to_element );
        }
    }

    void AttributeManager::copy_attribute_value( index_t from_element, index_t to_element )
    {
        // Both indices are checked before the loop for the same reason: no attribute changes when
        // either one is out of range.
        check_element( from_element );
        check_element( to_element );
        for( auto& entry : impl_->attributes )
        {
            entry.second->copy_value( from_element, to_element );
        }
    }

    void AttributeManager::copy( const AttributeManager& attribute_manager )
    {
        if( &attribute_manager == this )
        {
            return;
        }
        // Built aside and moved in at the end, so an exception from a clone leaves this manager as
        // it was.
        auto copied = std::make_unique< Impl >();
        copied->attributes.reserve( attribute_manager.impl_->attributes.size() );
        for( const auto& entry : attribute_manager.impl_->attributes )
        {
            auto clone = entry.second->clone();
            // A clone carries no name, so each copy is named here.
            clone->set_name( entry.first );
            copied->add( entry.first, std::move( clone ) );
        }
        copied->nb_elements = attribute_manager.impl_->nb_elements;
        impl_ = std::move( copied );
    }

    void AttributeManager::clear_attributes()
    {
        // The element count is kept, so attributes registered later are still sized to it.
        impl_->clear();
    }

    void AttributeManager::check_element( index_t element ) const
    {
        // Valid indices run from 0 to nb_elements - 1; with zero elements, every index throws.
        if( element >= impl_->nb_elements )
        {
            throw LumivarException{ "[AttributeManager] Element ", element, " is out of range (",
                impl_->nb_elements, " elements)" };
        }
    }
} // namespace ostrel
