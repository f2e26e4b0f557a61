/*
 * Unit tests for VariableAttribute<T>, a per-element value store with a default value, flags and a
 * capacity. Helpers build an attribute from a list of values and read it back. The tests then
 * check capacity growth, extract by index mapping, copy, clone, delete, cycle-walking permutation,
 * interpolation and float forms across double, unsigned int, bool and the tests' own Interval
 * type. Failing operations are checked to throw with exact messages and to leave the attribute
 * unchanged.
 */
#include "lumivar/basic/attribute.h"

#include <array>
#include <typeinfo>

#include <gtest/gtest.h>

namespace
{
    using ostrel::AttributeFlags;
    using ostrel::index_t;
    using ostrel::NO_ID;
    using ostrel::VariableAttribute;

    // A value type of the tests' own: not arithmetic, so it has no float form and is not
    // interpolated, and its initial value is not all zeros.
    struct Interval
    {
        bool operator==( const Interval& other ) const
        {
            return low == other.low && high == other.high;
        }

        double low{ -1. };
        double high{ 1. };
    };

    // Creates the attribute with default flags, grows it to the list's size, then writes each
    // value, so default_value and the stored values can differ.
    template < typename T >
    std::shared_ptr< VariableAttribute< T > > make_attribute(
        T default_value, const std::vector< T >& values )
    {
        auto attribute =
            std::make_shared< VariableAttribute< T > >( default_value, AttributeFlags{} );
        attribute->resize( static_cast< index_t >( values.size() ) );
        for( index_t i = 0; i < values.size(); i++ )
        {
            attribute->set_value( i, values[i] );
        }
        return attribute;
    }

    // Reads values 0 through nb_elements - 1 into a vector for whole-content comparison.
    template < typename T >
    std::vector< T > values_of( const VariableAttribute< T >& attribute )
    {
        std::vector< T > values;
        for( index_t i = 0; i < attribute.nb_elements(); i++ )
        {
            values.push_back( attribute.value( i ) );
        }
        return values;
    }

    TEST( VariableAttribute, NewAttributeIsEmptyWithRoomForTen )
    {
        VariableAttribute< double > attribute{ 3., AttributeFlags{} };
        EXPECT_EQ( attribute.nb_elements(), 0u );
        // An empty attribute starts with room for ten elements.
        EXPECT_EQ( attribute.capacity(), 10u );
        EXPECT_TRUE( attribute.name().empty() );
        // A default-constructed AttributeFlags compares equal to AttributeFlags(true, false).
        EXPECT_TRUE( attribute.properties() == AttributeFlags( true, false ) );
    }

    TEST( VariableAttribute, ResizeDoublesTheCapacityWhenItGrows )
    {
        struct Case
        {
            std::vector< index_t > sizes;
            index_t capacity;
            index_t nb_elements;
        };
        // The cases expect a growing resize to take the larger of twice the old capacity and the
        // new size: 11 gives 20, 25 gives 25 (20 is too small), and 11 then 21 gives 40.
        // Shrinking, even to zero, keeps the capacity.
        const std::vector< Case > cases{
            { { 11 }, 20, 11 },
            { { 25 }, 25, 25 },
            { { 25, 5 }, 25, 5 },
            { { 5 }, 10, 5 },
            { { 11, 21 }, 40, 21 },
            { { 11, 0 }, 20, 0 },
        };
        for( const auto& test : cases )
        {
            VariableAttribute< double > attribute{ 7., AttributeFlags{} };
            for( const auto size : test.sizes )
            {
                attribute.resize( size );
            }
            EXPECT_EQ( attribute.capacity(), test.capacity );
            ASSERT_EQ( attribute.nb_elements(), test.nb_elements );
            for( index_t i = 0; i < attribute.nb_elements(); i++ )
            {
                EXPECT_EQ( attribute.value( i ), 7. );
            }
        }
    }

    TEST( VariableAttribute, ShrinkKeepsTheFirstValues )
    {
        auto attribute = make_attribute< double >( 0., { 1, 2, 3, 4, 5, 6 } );
        attribute->resize( 25 );
        attribute->resize( 3 );
        // Shrinking keeps the first three values and the capacity of 25 reached earlier.
        EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 2, 3 } ) );
        EXPECT_EQ( attribute->capacity(), 25u );
    }

    TEST( VariableAttribute, ReserveGrowsToTheExactCount )
    {
        VariableAttribute< int > attribute{ 0, AttributeFlags{} };
        // Unlike resize, reserve does not double: 5 fits in the starting 10, and 11 gives exactly
        // 11. Neither call adds elements.
        attribute.reserve( 5 );
        EXPECT_EQ( attribute.capacity(), 10u );
        attribute.reserve( 11 );
        EXPECT_EQ( attribute.capacity(), 11u );
        EXPECT_EQ( attribute.nb_elements(), 0u );
    }

    TEST( VariableAttribute, ExtractMapsValuesAndFillsWithTheTypesInitialValue )
    {
        // The default NO_ID makes the 0 found in unmapped elements distinguishable from the
        // default.
        auto attribute = make_attribute< unsigned int >( NO_ID, { 10, 20, 30 } );
        // Old element i goes to new element mapping[i]: 10 goes to 2 and 30 to 0, while 20 maps to
        // NO_ID and is dropped.
        const std::vector< index_t > mapping{ 2, NO_ID, 0 };
        auto extracted = std::dynamic_pointer_cast< VariableAttribute< unsigned int > >(
            attribute->extract( mapping, 3 ) );
        ASSERT_TRUE( extracted );
        // Element 1 is reached by nothing: it holds 0, not the default NO_ID.
        EXPECT_EQ( values_of( *extracted ), ( std::vector< unsigned int >{ 30, 0, 10 } ) );
        EXPECT_EQ( extracted->default_value(), NO_ID );
        EXPECT_EQ( values_of( *attribute ), ( std::vector< unsigned int >{ 10, 20, 30 } ) );

        // Both old elements map to new element 1, so the later one (5) wins and new element 0
        // stays 0.
        const std::vector< index_t > repeated{ 1, 1 };
        auto overwritten = std::dynamic_pointer_cast< VariableAttribute< unsigned int > >(
            make_attribute< unsigned int >( 0, { 4, 5 } )->extract( repeated, 2 ) );
        EXPECT_EQ( values_of( *overwritten ), ( std::vector< unsigned int >{ 0, 5 } ) );

        // Every entry is NO_ID and the new count is zero, which gives an empty attribute without
        // error.
        const std::vector< index_t > only_missing{ NO_ID };
        auto empty = std::dynamic_pointer_cast< VariableAttribute< unsigned int > >(
            make_attribute< unsigned int >( 0, { 4 } )->extract( only_missing, 0 ) );
        EXPECT_EQ( empty->nb_elements(), 0u );
    }

    TEST( VariableAttribute, ExtractBeyondTheCountThrows )
    {
        auto attribute = make_attribute< double >( 0., { 1, 2 } );
        // Entry 3 is not below the new count 3, so it is out of range; the entry count (2) matches
        // the element count, so the range check is what fails.
        const std::vector< index_t > mapping{ 0, 3 };
        try
        {
            attribute->extract( mapping, 3 );
            FAIL() << "extract should throw";
        }
        catch( const ostrel::LumivarException& error )
        {
            // The expected text is the one check_extract_mapping throws for an entry past the new
            // count.
            EXPECT_STREQ( error.what(),
                "[VariableAttribute::extract] The given mapping "
                "contains values that go beyond the given number "
                "of elements." );
        }
        EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 2 } ) );
    }

    TEST( VariableAttribute, ExtractWithMoreEntriesThanElementsThrows )
    {
        // Entry i of the mapping is read with element i: a third entry has nothing to read.
        auto attribute = make_attribute< double >( 0., { 1, 2 } );
        const std::vector< index_t > mapping{ 0, 1, 2 };
        try
        {
            attribute->extract( mapping, 3 );
            FAIL() << "extract should throw";
        }
        catch( const ostrel::LumivarException& error )
        {
            // The expected text is check_extract_mapping's size check: three entries against two
            // elements.
            EXPECT_STREQ( error.what(),
                "[VariableAttribute::extract] The mapping has 3 entries for 2 "
                "elements" );
        }
        EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 2 } ) );
    }

    TEST( VariableAttribute, ExtractStartsFromTheTypesInitialValue )
    {
        const Interval wide{ -2., 2. };
        // The default is set to wide so that the test can tell the default apart from Interval's
        // initial value {-1, 1}.
        auto attribute = make_attribute< Interval >( wide, { wide } );
        const std::vector< index_t > mapping{ 1 };
        auto extracted = std::dynamic_pointer_cast< VariableAttribute< Interval > >(
            attribute->extract( mapping, 2 ) );
        ASSERT_TRUE( extracted );
        // The unmapped new element 0 gets Interval{} ({-1, 1}), not the default wide.
        EXPECT_EQ( extracted->value( 0 ), Interval{} );
        EXPECT_EQ( extracted->value( 1 ), wide );
    }

    TEST( VariableAttribute, CopyTakesDefaultAndFirstValues )
    {
        auto target = make_attribute< double >( 1., { 9, 9, 9 } );
        auto source = make_attribute< double >( 5., { 1, 2, 3, 4 } );
        // A count of zero still takes the source's default 5 but leaves the target's three values
        // and size as they are.
        target->copy( *source, 0 );
        EXPECT_EQ( target->default_value(), 5. );
        EXPECT_EQ( values_of( *target ), ( std::vector< double >{ 9, 9, 9 } ) );

        // Copying two values replaces the target's contents and shrinks it to two elements.
        target->copy( *source, 2 );
        EXPECT_EQ( values_of( *target ), ( std::vector< double >{ 1, 2 } ) );
    }

    TEST( VariableAttribute, CopyOfMoreValuesThanTheSourceHoldsThrows )
    {
        auto target = make_attribute< double >( 1., { 9, 9, 9 } );
        auto source = make_attribute< double >( 5., { 1, 2 } );
        try
        {
            target->copy( *source, 3 );
            FAIL() << "copy should throw";
        }
        catch( const ostrel::LumivarException& error )
        {
            // Copying three values from a two-element source throws before anything changes, so
            // the default stays 1.
            EXPECT_STREQ( error.what(),
                "[VariableAttribute::copy] Cannot copy 3 values from an attribute of 2 "
                "elements" );
        }
        EXPECT_EQ( values_of( *target ), ( std::vector< double >{ 9, 9, 9 } ) );
        EXPECT_EQ( target->default_value(), 1. );
    }

    TEST( VariableAttribute, CopyFromAnotherTypeThrowsBadCast )
    {
        auto flags = make_attribute< bool >( false, { true, false } );
        auto numbers = make_attribute< unsigned int >( 3, { 1, 2, 3 } );
        // Copying across value types throws std::bad_cast, the exception a failed dynamic_cast to
        // a reference throws; the flags keep their values and default.
        EXPECT_THROW( flags->copy( *numbers, 3 ), std::bad_cast );
        EXPECT_EQ( values_of( *flags ), ( std::vector< bool >{ true, false } ) );
        EXPECT_FALSE( flags->default_value() );
    }

    TEST( VariableAttribute, CloneCopiesEverythingButTheName )
    {
        auto attribute = make_attribute< double >( 2., { 1, 2, 3 } );
        auto clone = std::dynamic_pointer_cast< VariableAttribute< double > >( attribute->clone() );
        ASSERT_TRUE( clone );
        EXPECT_NE( clone.get(), attribute.get() );
        EXPECT_EQ( values_of( *clone ), values_of( *attribute ) );
        EXPECT_EQ( clone->default_value(), 2. );
        EXPECT_TRUE( clone->name().empty() );
    }

    TEST( VariableAttribute, DeleteElementsKeepsTheOthersInOrder )
    {
        auto attribute = make_attribute< double >( 0., { 1, 2, 3, 4 } );
        // Elements 1 and 3 are removed and the rest close up in order: 1, 3. An all-false mask
        // changes nothing.
        attribute->delete_elements( { false, true, false, true } );
        EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 3 } ) );
        attribute->delete_elements( { false, false } );
        EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 3 } ) );
        // One flag for two elements is a size mismatch and throws without touching the values.
        EXPECT_THROW( attribute->delete_elements( { true } ), ostrel::LumivarException );
        EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 3 } ) );
    }

    TEST( VariableAttribute, PermuteFollowsEveryCycle )
    {
        struct Case
        {
            std::vector< index_t > permutation;
            std::vector< double > expected;
        };
        // The letters are stored as doubles to make positions easy to read. With new element i
        // taken from old element permutation[i], {1, 2, 0, 3, 4} holds a 3-cycle and two fixed
        // points, {1, 0, 3, 4, 2} a 2-cycle and a 3-cycle, and {4, 3, 2, 1, 0} is a reversal.
        const std::vector< Case > cases{
            { { 1, 2, 0, 3, 4 }, { 'b', 'c', 'a', 'd', 'e' } },
            { { 0, 1, 2, 3, 4 }, { 'a', 'b', 'c', 'd', 'e' } },
            { { 1, 0, 3, 4, 2 }, { 'b', 'a', 'd', 'e', 'c' } },
            { { 4, 3, 2, 1, 0 }, { 'e', 'd', 'c', 'b', 'a' } },
        };
        for( const auto& test : cases )
        {
            auto attribute = make_attribute< double >( 0., { 'a', 'b', 'c', 'd', 'e' } );
            attribute->permute_elements( test.permutation );
            EXPECT_EQ( values_of( *attribute ), test.expected );
        }
    }

    TEST( VariableAttribute, PermuteRejectsWhatIsNotAPermutation )
    {
        // The cases are, in order: too short, repeated 1, index 3 out of range, too long, and all
        // repeats. Each must throw and keep 1, 2, 3.
        const std::vector< std::vector< index_t > > invalid{ { 0, 1 }, { 0, 1, 1 }, { 0, 1, 3 },
            { 0, 1, 2, 3 }, { 2, 2, 2 } };
        for( const auto& permutation : invalid )
        {
            auto attribute = make_attribute< double >( 0., { 1, 2, 3 } );
            EXPECT_THROW( attribute->permute_elements( permutation ), ostrel::LumivarException );
            EXPECT_EQ( values_of( *attribute ), ( std::vector< double >{ 1, 2, 3 } ) );
        }
    }

    TEST( VariableAttribute, InterpolationDependsOnTheValueType )
    {
        ostrel::AttributeWeightedSum sum;
        sum.add_term( 0, 0.25 );
        sum.add_term( 2, 0.75 );
        auto doubles = make_attribute< double >( -1., { 4, 9, 8 } );
        doubles->interpolate_value( sum, 1 );
        // 0.25 * 4 + 0.75 * 8 = 1 + 6 = 7; the old value 9 at the target element plays no part.
        EXPECT_DOUBLE_EQ( doubles->value( 1 ), 7. );
        doubles->interpolate_value( ostrel::AttributeWeightedSum{}, 1 );
        // An empty weighted sum gives 0, not the default -1.
        EXPECT_EQ( doubles->value( 1 ), 0. );

        auto numbers = make_attribute< unsigned int >( 42, { 4, 9, 8 } );
        numbers->interpolate_value( sum, 1 );
        // unsigned int values are not interpolated; the element takes the default 42.
        EXPECT_EQ( numbers->value( 1 ), 42u );
        auto flags = make_attribute< bool >( true, { false, false, false } );
        flags->interpolate_value( sum, 1 );
        // bool is not interpolated either; the element takes the default true although every
        // stored value is false.
        EXPECT_TRUE( flags->value( 1 ) );
        // Any other type takes the default value.
        const Interval unit{ 0., 1. };
        auto intervals = make_attribute< Interval >(
            unit, { Interval{ 2., 3. }, Interval{ 4., 5. }, Interval{ 6., 7. } } );
        intervals->interpolate_value( sum, 1 );
        EXPECT_EQ( intervals->value( 1 ), unit );
    }

    TEST( VariableAttribute, FloatForms )
    {
        auto flags = make_attribute< bool >( false, { true, false } );
        // bool converts to 1 or 0.
        EXPECT_EQ( flags->float_value( 0 ), 1.f );
        EXPECT_EQ( flags->float_value( 1 ), 0.f );
        EXPECT_TRUE( flags->has_float_form() );

        auto intervals = make_attribute< Interval >( {}, { Interval{ 3., 4. } } );
        // A type without a float form reads as 0 yet still reports one float item.
        EXPECT_EQ( intervals->float_value( 0 ), 0.f );
        EXPECT_FALSE( intervals->has_float_form() );
        EXPECT_EQ( intervals->nb_float_items(), 1 );

        auto numbers = make_attribute< unsigned int >( 0, { 12 } );
        // Item index 5 is passed to a single-item value; the test expects the value itself, 12.
        EXPECT_EQ( numbers->float_item_value( 0, 5 ), 12.f );
    }

    TEST( VariableAttribute, TypeNamesTheValueType )
    {
        VariableAttribute< double > first{ 0., AttributeFlags{} };
        VariableAttribute< double > second{ 1., AttributeFlags( false, true ) };
        VariableAttribute< unsigned int > other{ 0, AttributeFlags{} };
        EXPECT_FALSE( first.type().empty() );
        // The type depends only on T, not on the default or the flags, and it equals
        // typeid(T).name().
        EXPECT_EQ( first.type(), second.type() );
        EXPECT_NE( first.type(), other.type() );
        EXPECT_EQ( first.type(), typeid( double ).name() );
    }

    TEST( VariableAttribute, FlagsAreOneBytePerElement )
    {
        auto flags = make_attribute< bool >( false, { false, true, false } );
        // The element addresses are one byte apart, so bool values sit in byte-sized storage with
        // real references, which a packed std::vector<bool> could not give.
        EXPECT_EQ( &flags->value( 1 ) - &flags->value( 0 ), 1 );
        flags->set_value( 2, true );
        EXPECT_EQ( values_of( *flags ), ( std::vector< bool >{ false, true, true } ) );
    }
} // namespace
