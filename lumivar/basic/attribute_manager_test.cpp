/*
 * Unit tests for AttributeManager, which keeps named, typed per-element attributes sized to one
 * shared element count. Each test builds its own manager, calls resize to set the element count,
 * and creates attributes with find_or_create_attribute. It then checks that element edits made
 * through the manager (resize, delete, permute, interpolate, copy) reach every attribute together.
 * Name and type clashes are checked against the exact exception text, captured by message_of, and
 * copy is checked to make independent clones.
 */
#include "lumivar/basic/attribute_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
    using ostrel::AttributeFlags;
    using ostrel::AttributeManager;
    using ostrel::index_t;
    using ostrel::VariableAttribute;

    // Expected text when a name is reused with another value type.
    constexpr char find_or_create_message[] =
        "[AttributeManager::find_or_create_attribute] Do not instantiate an attribute if an "
        "instantiated attribute of the same name with different storage already exists.";
    // Expected text from find_attribute for both a missing name and a wrong value type, so the two
    // cases cannot be told apart by message.
    constexpr char find_message[] =
        "[AttributeManager::find_attribute] You have to create an attribute before using it. "
        "See find_or_create_attribute method and derived classes of ReadOnlyAttribute.";

    // Runs the callable and returns the what() text of a LumivarException it throws, or "no
    // exception" if it returns normally; exceptions of any other type pass through to the test.
    template < typename Function >
    std::string message_of( Function&& function )
    {
        try
        {
            function();
        }
        catch( const ostrel::LumivarException& error )
        {
            return error.what();
        }
        return "no exception";
    }

    TEST( AttributeManager, CreatedAttributesHaveOneDefaultValuePerElement )
    {
        AttributeManager manager;
        // The element count is set before the attribute exists, so creation itself must size the
        // new attribute to 4 and fill it with the default.
        manager.resize( 4 );
        auto attribute =
            manager.find_or_create_attribute< VariableAttribute, double >( "value", 2.5 );
        ASSERT_EQ( attribute->nb_elements(), 4u );
        for( index_t i = 0; i < 4; i++ )
        {
            EXPECT_EQ( attribute->value( i ), 2.5 );
        }
        EXPECT_EQ( attribute->name(), "value" );
        EXPECT_TRUE( manager.attribute_exists( "value" ) );
        EXPECT_FALSE( manager.attribute_exists( "weight" ) );
    }

    TEST( AttributeManager, FindOrCreateTwiceReturnsTheSameAttribute )
    {
        AttributeManager manager;
        manager.resize( 2 );
        auto first = manager.find_or_create_attribute< VariableAttribute, double >( "value", 1. );
        // The second call gives another default and non-default flags; the test expects both to be
        // ignored because the existing attribute is returned as it is.
        auto second = manager.find_or_create_attribute< VariableAttribute, double >(
            "value", 9., AttributeFlags( false, true ) );
        EXPECT_EQ( first.get(), second.get() );
        EXPECT_EQ( second->default_value(), 1. );
        EXPECT_TRUE( second->properties() == AttributeFlags{} );
    }

    TEST( AttributeManager, FindOrCreateWithAnotherValueTypeThrows )
    {
        AttributeManager manager;
        manager.resize( 3 );
        auto numbers =
            manager.find_or_create_attribute< VariableAttribute, unsigned int >( "numbers", 7u );
        // A different value type under an existing name throws, and the registered unsigned int
        // attribute must come through untouched.
        EXPECT_EQ( message_of( [&manager] {
            manager.find_or_create_attribute< VariableAttribute, bool >( "numbers", false );
        } ),
            find_or_create_message );
        // Asking again with the original type returns the same object; its stored 7 survives and
        // the new default 0 is not applied.
        auto again =
            manager.find_or_create_attribute< VariableAttribute, unsigned int >( "numbers", 0u );
        EXPECT_EQ( again.get(), numbers.get() );
        EXPECT_EQ( again->value( 2 ), 7u );
    }

    TEST( AttributeManager, FindAttributeNeedsTheValueType )
    {
        AttributeManager manager;
        manager.resize( 1 );
        manager.find_or_create_attribute< VariableAttribute, double >( "value", 0. );
        // A wrong value type for an existing name and a name never created give the same message.
        EXPECT_EQ( message_of( [&manager] { manager.find_attribute< unsigned int >( "value" ); } ),
            find_message );
        EXPECT_EQ( message_of( [&manager] { manager.find_attribute< unsigned int >( "free" ); } ),
            find_message );
        auto found = manager.find_attribute< double >( "value" );
        EXPECT_EQ( found->value( 0 ), 0. );
    }

    TEST( AttributeManager, KeepsAttributesInStepWithItsElements )
    {
        AttributeManager manager;
        manager.resize( 3 );
        auto values = manager.find_or_create_attribute< VariableAttribute, double >( "value", -1. );
        auto flags = manager.find_or_create_attribute< VariableAttribute, bool >( "flag", false );
        // After this loop values holds 0, 1, 2 and flags holds false, true, false.
        for( index_t i = 0; i < 3; i++ )
        {
            values->set_value( i, i );
            flags->set_value( i, i % 2 == 1 );
        }

        // Growing to 5 fills elements 3 and 4 with each attribute's own default: -1 for values and
        // false for flags.
        manager.resize( 5 );
        EXPECT_EQ( values->nb_elements(), 5u );
        EXPECT_EQ( values->value( 4 ), -1. );
        EXPECT_FALSE( flags->value( 4 ) );

        // Deleting elements 0 and 3 leaves values 1, 2, -1 and flags true, false, false, with the
        // survivors kept in order.
        manager.delete_elements( { true, false, false, true, false } );
        ASSERT_EQ( manager.nb_elements(), 3u );
        ASSERT_EQ( flags->nb_elements(), 3u );
        EXPECT_EQ( values->value( 0 ), 1. );
        EXPECT_EQ( values->value( 1 ), 2. );
        EXPECT_EQ( values->value( 2 ), -1. );
        EXPECT_TRUE( flags->value( 0 ) );

        const std::vector< index_t > permutation{ 2, 0, 1 };
        // New element i is old element permutation[i]: values become -1, 1, 2 and flags false,
        // true, false.
        manager.permute_elements( permutation );
        EXPECT_EQ( values->value( 0 ), -1. );
        EXPECT_EQ( values->value( 1 ), 1. );
        EXPECT_TRUE( flags->value( 1 ) );

        ostrel::AttributeWeightedSum sum;
        sum.add_term( 1, 0.5 );
        sum.add_term( 0, 0.5 );
        // Element 2 becomes 0.5 * values[1] + 0.5 * values[0] = 0.5 * 1 + 0.5 * (-1) = 0; the bool
        // attribute is not interpolated and takes its default false.
        manager.interpolate_attribute_value( sum, 2 );
        EXPECT_EQ( values->value( 2 ), 0. );
        EXPECT_FALSE( flags->value( 2 ) );

        // Copies element 1 onto element 0 in every attribute, so values[0] becomes 1 and flags[0]
        // becomes true.
        manager.copy_attribute_value( 1, 0 );
        EXPECT_EQ( values->value( 0 ), 1. );
        EXPECT_TRUE( flags->value( 0 ) );
    }

    TEST( AttributeManager, RejectsInconsistentChangesWithoutTouchingAnything )
    {
        AttributeManager manager;
        manager.resize( 3 );
        auto values = manager.find_or_create_attribute< VariableAttribute, double >( "value", 4. );
        const std::vector< index_t > short_permutation{ 1, 0 };
        const std::vector< index_t > repeated{ 1, 1, 0 };
        // A permutation of the wrong length, a repeated index, one deletion flag for three
        // elements and a copy target past the end must each throw. The counts checked afterwards
        // show that neither the manager nor its attribute changed size.
        EXPECT_THROW( manager.permute_elements( short_permutation ), ostrel::LumivarException );
        EXPECT_THROW( manager.permute_elements( repeated ), ostrel::LumivarException );
        EXPECT_THROW( manager.delete_elements( { true } ), ostrel::LumivarException );
        EXPECT_THROW( manager.copy_attribute_value( 0, 3 ), ostrel::LumivarException );
        EXPECT_EQ( manager.nb_elements(), 3u );
        EXPECT_EQ( values->nb_elements(), 3u );
    }

    TEST( AttributeManager, DeleteAttributeByName )
    {
        AttributeManager manager;
        auto values = manager.find_or_create_attribute< VariableAttribute, double >( "value", 4. );
        // Deleting a name that was never created must not throw.
        manager.delete_attribute( "absent" );
        EXPECT_TRUE( manager.attribute_exists( "value" ) );
        manager.delete_attribute( "value" );
        EXPECT_FALSE( manager.attribute_exists( "value" ) );
        // The caller's reference stays valid after the manager let it go.
        values->resize( 1 );
        EXPECT_EQ( values->value( 0 ), 4. );
        // The name is free again, for any value type.
        auto flags = manager.find_or_create_attribute< VariableAttribute, bool >( "value", true );
        // The recreated attribute is a new object; the pointers are cast to void* because the two
        // attribute types differ.
        EXPECT_NE( static_cast< void* >( flags.get() ), static_cast< void* >( values.get() ) );
    }

    TEST( AttributeManager, NamesAndTypesInRegistrationOrder )
    {
        AttributeManager manager;
        manager.find_or_create_attribute< VariableAttribute, double >( "b", 0. );
        manager.find_or_create_attribute< VariableAttribute, unsigned int >( "a", 0u );
        const auto names = manager.attribute_names();
        ASSERT_EQ( names.size(), 2u );
        // Names come back in creation order, not sorted: "b" before "a".
        EXPECT_EQ( names[0], "b" );
        EXPECT_EQ( names[1], "a" );
        EXPECT_EQ( manager.attribute_type( "b" ), typeid( double ).name() );
        // An unknown name gives an empty type string rather than throwing.
        EXPECT_TRUE( manager.attribute_type( "c" ).empty() );
    }

    TEST( AttributeManager, NamesStayFoundAfterDeletionsAmongMany )
    {
        // Enough attributes that look-ups go by name index, with deletions in the middle.
        AttributeManager manager;
        manager.resize( 1 );
        constexpr index_t nb_attributes{ 50 };
        for( index_t a = 0; a < nb_attributes; a++ )
        {
            manager.find_or_create_attribute< VariableAttribute, double >(
                std::to_string( a ), static_cast< double >( a ) );
        }
        // Deletes every third name (0, 3, …, 48), which is 17 of the 50.
        for( index_t a = 0; a < nb_attributes; a += 3 )
        {
            manager.delete_attribute( std::to_string( a ) );
        }
        // Recreating "0" registers it anew, so it is listed after all the surviving names, as the
        // expected vector built below shows.
        manager.find_or_create_attribute< VariableAttribute, double >( "0", -1. );
        std::vector< std::string > expected;
        for( index_t a = 0; a < nb_attributes; a++ )
        {
            const auto name = std::to_string( a );
            if( a % 3 == 0 )
            {
                // Among the deleted names only "0" exists again.
                EXPECT_EQ( manager.attribute_exists( name ), a == 0 ) << name;
                continue;
            }
            expected.push_back( name );
            EXPECT_EQ(
                manager.find_attribute< double >( name )->value( 0 ), static_cast< double >( a ) );
        }
        expected.push_back( "0" );
        EXPECT_EQ( manager.find_attribute< double >( "0" )->value( 0 ), -1. );
        const auto names = manager.attribute_names();
        EXPECT_EQ( std::vector< std::string >( names.begin(), names.end() ), expected );
    }

    TEST( AttributeManager, CopyClonesTheAttributes )
    {
        AttributeManager source;
        source.resize( 2 );
        auto values = source.find_or_create_attribute< VariableAttribute, double >( "value", 3. );
        values->set_value( 1, 8. );
        AttributeManager target;
        target.find_or_create_attribute< VariableAttribute, bool >( "old", false );
        // copy replaces the target's contents: its own "old" attribute is dropped and its element
        // count becomes the source's.
        target.copy( source );
        EXPECT_FALSE( target.attribute_exists( "old" ) );
        EXPECT_EQ( target.nb_elements(), 2u );
        auto copied = target.find_attribute< double >( "value" );
        // The copy is a separate object with its own storage, so later writes to the source, as on
        // the next lines, do not reach it.
        EXPECT_NE( copied.get(), values.get() );
        EXPECT_EQ( copied->value( 1 ), 8. );
        values->set_value( 1, 0. );
        EXPECT_EQ( copied->value( 1 ), 8. );
    }
} // namespace
