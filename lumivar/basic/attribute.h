/*
 * Stores per-element data: an abstract root that AttributeManager drives through virtual calls, a
 * typed read-only layer, and a vector-backed attribute that holds one value per element plus a
 * default value. What changes with the value type is taken from AttributeValueTraits: the float
 * form, and whether interpolation sums the source values or falls back to the default. Bool values
 * go through a one-byte wrapper so they can be handed out by reference. The manager holds
 * attributes through shared_ptr and names them with the private set_name, which it reaches as a
 * friend. It keeps each attribute sized to its element count by forwarding resize, delete,
 * permute, interpolate and copy calls to every attribute.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/strings/string_view.h>
#include <absl/types/span.h>

#include "lumivar/basic/attribute_utils.h"
#include "lumivar/basic/common.h"
#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    class AttributeManager;

    // Two bytes given to an attribute when it is created. The attributes store them, copy
    // them into clones and extracts, and never interpret them. Every attribute the libraries
    // create has the value 1: assignable, not interpolable.
    struct AttributeFlags
    {
        AttributeFlags() = default;
        AttributeFlags( bool assignable_in, bool interpolable_in )
            : assignable( assignable_in ), interpolable( interpolable_in )
        {
        }

        // Equal only when both flags match.
        bool operator==( const AttributeFlags& other ) const
        {
            return assignable == other.assignable && interpolable == other.interpolable;
        }

        bool assignable{ true };
        bool interpolable{ false };
    };

    // The terms of a weighted sum of elements: element indices and their weights.
    struct AttributeWeightedSum
    {
        // Appends one term to both vectors at once, so the k-th weight belongs to the k-th index.
        void add_term( index_t index, double weight )
        {
            indices.push_back( index );
            weights.push_back( weight );
        }

        // Counts the indices only; AttributeManager::interpolate_attribute_value checks that the
        // weights match in number before a sum is used.
        index_t nb_terms() const
        {
            return static_cast< index_t >( indices.size() );
        }

        // Room for four terms inline, so a sum of up to four terms needs no heap allocation.
        absl::InlinedVector< index_t, 4 > indices;
        absl::InlinedVector< double, 4 > weights;
    };

    // What differs between value types: their float form and whether an interpolated element
    // becomes the weighted sum of its sources or the default value. Arithmetic values and
    // points specialise it; any other type has no float form and is not interpolated.
    template < typename T, typename Enable = void >
    struct AttributeValueTraits
    {
        static constexpr bool has_float_form = false;
        static constexpr local_index_t nb_float_items = 1;
        static constexpr bool is_weighted_sum = false;

        // Placeholder results that let the virtual float accessors compile for any T;
        // has_float_form tells callers not to use them.
        static float float_value( const T& /*unused*/ )
        {
            return 0.f;
        }

        static float float_item_value( const T& /*unused*/, local_index_t /*unused*/ )
        {
            return 0.f;
        }

        // Never reached for a sum, since is_weighted_sum is false here. It must still exist
        // because VariableAttribute::interpolate_value calls it behind a plain if, not an if
        // constexpr.
        static T weighted_sum(
            absl::Span< const T* const > /*unused*/, absl::Span< const double > /*unused*/ )
        {
            return T{};
        }
    };

    template < typename T >
    struct AttributeValueTraits< T, std::enable_if_t< std::is_arithmetic< T >::value > >
    {
        static constexpr bool has_float_form = true;
        static constexpr local_index_t nb_float_items = 1;
        // Only floating-point values are summed; integers and flags take the default value.
        static constexpr bool is_weighted_sum = std::is_floating_point< T >::value;

        static float float_value( const T& value )
        {
            return static_cast< float >( value );
        }

        static float float_item_value( const T& value, local_index_t /*unused*/ )
        {
            return static_cast< float >( value );
        }

        // Each product is computed in double and cast to T before it is added. Example: values 2.0
        // and 6.0 with weights 0.25 and 0.75 give 0.5 + 4.5 = 5.0. It reads weights[k] for every
        // value, so weights needs at least as many entries as values.
        static T weighted_sum(
            absl::Span< const T* const > values, absl::Span< const double > weights )
        {
            T sum{ 0 };
            for( std::size_t k = 0; k < values.size(); k++ )
            {
                sum += static_cast< T >( weights[k] * *values[k] );
            }
            return sum;
        }
    };

    // Root of all attributes, whatever their value type.
    class LUMIVAR_BASIC_API AttributeBase
    {
        // Gives the manager access to the private set_name when it registers or copies an
        // attribute.
        friend class AttributeManager;

    public:
        virtual ~AttributeBase();
        // Copying is deleted; a duplicate is made through clone.
        AttributeBase( const AttributeBase& ) = delete;
        AttributeBase& operator=( const AttributeBase& ) = delete;

        virtual float float_value( index_t element ) const = 0;
        virtual float float_item_value( index_t element, local_index_t item ) const = 0;
        virtual bool has_float_form() const = 0;
        virtual local_index_t nb_float_items() const = 0;
        virtual absl::string_view type() const = 0;
        virtual std::shared_ptr< AttributeBase > clone() const = 0;
        virtual void copy( const AttributeBase& attribute, index_t nb_elements ) = 0;
        virtual std::shared_ptr< AttributeBase > extract(
            absl::Span< const index_t > old2new, index_t nb_elements ) const = 0;
        virtual void resize( index_t size ) = 0;
        virtual void reserve( index_t capacity ) = 0;
        virtual void delete_elements( const std::vector< bool >& to_delete ) = 0;
        virtual void permute_elements( absl::Span< const index_t > permutation ) = 0;
        virtual void interpolate_value(
            const AttributeWeightedSum& interpolation, index_t to_element ) = 0;
        virtual void copy_value( index_t from_element, index_t to_element ) = 0;

        AttributeFlags properties() const
        {
            return properties_;
        }

        const std::string& name() const
        {
            return name_;
        }

    protected:
        // Only derived attributes construct the root, passing on the flags they were given.
        explicit AttributeBase( AttributeFlags properties );

    private:
        // Called only by AttributeManager, through the friend declaration.
        void set_name( absl::string_view name )
        {
            name_ = std::string{ name };
        }

    private:
        AttributeFlags properties_;
        std::string name_;
    };

    template < typename T >
    class LUMIVAR_TEMPLATE_API ReadOnlyAttribute : public AttributeBase
    {
    public:
        virtual const T& value( index_t element ) const = 0;

    protected:
        explicit ReadOnlyAttribute( AttributeFlags properties ) : AttributeBase( properties ) {}
    };

    namespace detail
    {
        // Storage of one value. Flags are kept one byte each (never bit-packed) so that
        // distinct elements can be written from distinct threads.
        template < typename T >
        struct StoredValue
        {
            using type = T;
            static const T& get( const type& stored )
            {
                return stored;
            }
            static T& get( type& stored )
            {
                return stored;
            }
        };

        // Wrapping the flag in a struct keeps std::vector from bit-packing it, so get can return a
        // real bool& and value can return a const bool&.
        struct BoolByte
        {
            bool value;
        };

        template <>
        struct StoredValue< bool >
        {
            using type = BoolByte;
            static const bool& get( const type& stored )
            {
                return stored.value;
            }
            static bool& get( type& stored )
            {
                return stored.value;
            }
        };
    } // namespace detail

    // One value of type T per element, plus a default value.
    template < typename T >
    class LUMIVAR_TEMPLATE_API VariableAttribute : public ReadOnlyAttribute< T >
    {
        using Stored = detail::StoredValue< T >;
        using Traits = AttributeValueTraits< T >;

    public:
        VariableAttribute( T default_value, AttributeFlags properties )
            : ReadOnlyAttribute< T >( properties ), default_value_( std::move( default_value ) )
        {
            // The first ten elements cause no reallocation, and resize doubles from this capacity.
            values_.reserve( 10 );
        }

        const T& value( index_t element ) const override
        {
            // Indexes the storage without a bounds check, so element must be below nb_elements.
            return Stored::get( values_[element] );
        }

        void set_value( index_t element, T value )
        {
            // Same precondition as value: element must already exist.
            Stored::get( values_[element] ) = std::move( value );
        }

        const T& default_value() const
        {
            return default_value_;
        }

        index_t nb_elements() const
        {
            return static_cast< index_t >( values_.size() );
        }

        index_t capacity() const
        {
            return static_cast< index_t >( values_.capacity() );
        }

        float float_value( index_t element ) const override
        {
            return Traits::float_value( value( element ) );
        }

        float float_item_value( index_t element, local_index_t item ) const override
        {
            return Traits::float_item_value( value( element ), item );
        }

        bool has_float_form() const override
        {
            return Traits::has_float_form;
        }

        local_index_t nb_float_items() const override
        {
            return Traits::nb_float_items;
        }

        absl::string_view type() const override
        {
            // typeid names are implementation-defined, so the same T can give different strings
            // under different compilers. A null name gives an empty view.
            const char* name = typeid( T ).name();
            return name ? absl::string_view{ name } : absl::string_view{};
        }

        std::shared_ptr< AttributeBase > clone() const override
        {
            auto attribute =
                std::make_shared< VariableAttribute< T > >( default_value_, this->properties() );
            // The clone gets the same values, default and flags but an empty name;
            // AttributeManager::copy names it afterwards.
            attribute->values_.insert( attribute->values_.end(), values_.begin(), values_.end() );
            return attribute;
        }

        void copy( const AttributeBase& attribute, index_t nb_elements ) override
        {
            // A reference dynamic_cast throws std::bad_cast when the other attribute is not a
            // VariableAttribute of the same T.
            const auto& other = dynamic_cast< const VariableAttribute< T >& >( attribute );
            // Checked before anything changes: the copy reads the first nb_elements values.
            if( nb_elements > other.nb_elements() )
            {
                throw LumivarException{ "[VariableAttribute::copy] Cannot copy ", nb_elements,
                    " values from an attribute of ", other.nb_elements(), " elements" };
            }
            default_value_ = other.default_value_;
            // With zero elements only the default value is taken over, and the existing values
            // stay as they are.
            if( nb_elements == 0 )
            {
                return;
            }
            // Shrinks when this attribute is longer, or fills new slots with the newly copied
            // default; the loop then overwrites the first nb_elements values.
            resize( nb_elements );
            for( index_t i = 0; i < nb_elements; i++ )
            {
                set_value( i, other.value( i ) );
            }
        }

        std::shared_ptr< AttributeBase > extract(
            absl::Span< const index_t > old2new, index_t nb_elements ) const override
        {
            check_extract_mapping( old2new, this->nb_elements(), nb_elements );
            auto attribute =
                std::make_shared< VariableAttribute< T > >( default_value_, this->properties() );
            // Every new element starts at T{}, and keeps it when no old element maps to it.
            attribute->values_.resize( nb_elements, typename Stored::type{ T{} } );
            // old2new[i] is the new index of old element i, or NO_ID to drop that element.
            // Example: old2new {2, NO_ID, 0} with nb_elements 3 puts old 0 at new 2 and old 2 at
            // new 0, while new 1 keeps T{}.
            for( index_t i = 0; i < old2new.size(); i++ )
            {
                if( old2new[i] != NO_ID )
                {
                    attribute->set_value( old2new[i], value( i ) );
                }
            }
            return attribute;
        }

        // Grows the capacity to at least twice its value when it has to grow, never shrinks it.
        void resize( index_t size ) override
        {
            const auto capacity = static_cast< index_t >( values_.capacity() );
            if( size > capacity )
            {
                // Example: from the initial capacity of ten, resize(11) reserves max(11, 20) = 20.
                // Growing one element at a time therefore reallocates only each time the size
                // passes the doubled capacity.
                values_.reserve( std::max( size, static_cast< index_t >( 2 * capacity ) ) );
            }
            // New slots take default_value_. Shrinking drops the trailing values and keeps the
            // capacity.
            values_.resize( size, typename Stored::type{ default_value_ } );
        }

        void reserve( index_t capacity ) override
        {
            // Only grows; a smaller request leaves the capacity unchanged.
            if( capacity > values_.capacity() )
            {
                values_.reserve( capacity );
            }
        }

        void delete_elements( const std::vector< bool >& to_delete ) override
        {
            delete_vector_elements( to_delete, values_ );
        }

        void permute_elements( absl::Span< const index_t > permutation ) override
        {
            permute_vector_elements( values_, permutation );
        }

        void interpolate_value(
            const AttributeWeightedSum& interpolation, index_t to_element ) override
        {
            // Integers, flags and non-arithmetic types get the default value, whatever the weights
            // are.
            if( !Traits::is_weighted_sum )
            {
                set_value( to_element, default_value_ );
                return;
            }
            // Points at the source values in place, in the same order as the weights, so
            // weighted_sum reads them without copying.
            absl::InlinedVector< const T*, 4 > terms;
            for( const auto index : interpolation.indices )
            {
                terms.push_back( &value( index ) );
            }
            set_value( to_element, Traits::weighted_sum( terms, interpolation.weights ) );
        }

        void copy_value( index_t from_element, index_t to_element ) override
        {
            // set_value takes its argument by value, so the source is copied before the write, and
            // from equal to to just writes the value back.
            set_value( to_element, value( from_element ) );
        }

    private:
        // Fills new elements in resize, and is what interpolate_value writes for types that are
        // not summed.
        T default_value_;
        // One entry per element, held as a BoolByte when T is bool.
        std::vector< typename Stored::type > values_;
    };
} // namespace ostrel
