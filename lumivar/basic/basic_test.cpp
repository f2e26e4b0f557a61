/*
 * Unit tests for the basic support classes. They cover exception text built from mixed pieces,
 * random UUIDs and their text layout, component IDs compared by type and UUID, and the
 * process-wide Singleton registry. They also cover Library initialization that runs once per name
 * and retries after failure, file-extension parsing and timer text. Singleton registrations
 * persist for the whole test process, so each singleton test uses a type of its own and expects no
 * earlier registration.
 */
#include <memory>
#include <set>
#include <string>

#include <absl/container/flat_hash_set.h>
#include <gtest/gtest.h>

#include "lumivar/basic/component_id.h"
#include "lumivar/basic/filename.h"
#include "lumivar/basic/identifier.h"
#include "lumivar/basic/library.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/singleton.h"
#include "lumivar/basic/timer.h"
#include "lumivar/basic/uuid.h"

namespace
{
    TEST( LumivarException, JoinsItsPiecesAndCopies )
    {
        const ostrel::LumivarException single{ "[FrameField] Only meshed Blocks are supported" };
        EXPECT_STREQ( single.what(), "[FrameField] Only meshed Blocks are supported" );
        const ostrel::LumivarException copy{ single };
        EXPECT_STREQ( copy.what(), single.what() );

        const absl::string_view file{ "constraints.vtk" };
        const ostrel::LumivarException joined{ "Cannot save ValueConstraintManager in file: ",
            file };
        EXPECT_STREQ(
            joined.what(), "Cannot save ValueConstraintManager in file: constraints.vtk" );
        // Pieces of any streamable type are concatenated with no separator: "a", 1, "b", 2.5 gives
        // "a1b2.5".
        EXPECT_STREQ( ostrel::LumivarException( "a", 1, "b", 2.5 ).what(), "a1b2.5" );

        try
        {
            // Catching the exception as std::runtime_error shows that LumivarException derives
            // from it.
            throw single;
        }
        catch( const std::runtime_error& error )
        {
            EXPECT_STREQ( error.what(), single.what() );
        }
    }

    TEST( Uuid, IsRandomComparableHashableAndPrintable )
    {
        absl::flat_hash_set< ostrel::uuid > hashed;
        std::set< ostrel::uuid > ordered;
        for( int i = 0; i < 1000; i++ )
        {
            ostrel::uuid id;
            hashed.insert( id );
            ordered.insert( id );
        }
        // A thousand default-constructed uuids are all distinct under both hashing and ordering.
        EXPECT_EQ( hashed.size(), 1000u );
        EXPECT_EQ( ordered.size(), 1000u );

        const ostrel::uuid id;
        const ostrel::uuid copy{ id };
        EXPECT_EQ( id, copy );
        // A freshly made uuid matches none of the thousand.
        EXPECT_TRUE( hashed.find( copy ) == hashed.end() );
        const auto text = id.string();
        // The text is the 36-character 8-4-4-4-12 layout, lowercase hex, with the version digit 4
        // at position 14 as in RFC 4122 random UUIDs.
        ASSERT_EQ( text.size(), 36u );
        for( const auto dash : { 8, 13, 18, 23 } )
        {
            EXPECT_EQ( text[dash], '-' );
        }
        EXPECT_EQ( text[14], '4' );
        EXPECT_EQ( text.find_first_not_of( "0123456789abcdef-" ), std::string::npos );
    }

    // An empty subclass, so the test gets objects that each carry an id().
    class Named : public ostrel::Identifier
    {
    };

    TEST( ComponentID, ComparesByTypeAndUuid )
    {
        const Named block;
        const Named other;
        EXPECT_NE( block.id(), other.id() );
        const ostrel::ComponentID id{ ostrel::ComponentType{ "Block" }, block.id() };
        EXPECT_EQ( id.type().get(), "Block" );
        EXPECT_EQ( id.id(), block.id() );
        // Two ComponentIDs are equal only when both the type string and the uuid match.
        EXPECT_EQ( id, ostrel::ComponentID( ostrel::ComponentType{ "Block" }, block.id() ) );
        EXPECT_NE( id, ostrel::ComponentID( ostrel::ComponentType{ "Surface" }, block.id() ) );
        EXPECT_NE( id, ostrel::ComponentID( ostrel::ComponentType{ "Block" }, other.id() ) );
        absl::flat_hash_set< ostrel::ComponentID > ids{ id };
        EXPECT_TRUE( ids.contains( id ) );
    }

    class Registered : public ostrel::Singleton
    {
    public:
        // Marks which of two instances the registry kept.
        int value{ 0 };
    };

    TEST( Singleton, RegistersOneObjectPerType )
    {
        EXPECT_EQ( ostrel::Singleton::instance( typeid( Registered ) ), nullptr );
        auto first = std::make_unique< Registered >();
        first->value = 1;
        auto& registered =
            ostrel::Singleton::set_instance( typeid( Registered ), std::move( first ) );
        EXPECT_EQ( ostrel::Singleton::instance( typeid( Registered ) ), &registered );
        auto second = std::make_unique< Registered >();
        second->value = 2;
        // A second registration for the same type is not applied: the first object is returned and
        // the new one is dropped.
        auto& kept = ostrel::Singleton::set_instance( typeid( Registered ), std::move( second ) );
        EXPECT_EQ( &kept, &registered );
        EXPECT_EQ( dynamic_cast< Registered& >( kept ).value, 1 );
    }

    class CountingLibrary : public ostrel::Library
    {
    public:
        int initializations{ 0 };
        bool fail{ false };

    private:
        // Counts each run and throws on request, so the test can see a failed initialization being
        // retried.
        void do_initialize() override
        {
            initializations++;
            if( fail )
            {
                throw ostrel::LumivarException{ "failed" };
            }
        }
    };

    TEST( Library, InitializesOncePerName )
    {
        CountingLibrary library;
        library.call_initialize( "CountingLibrary" );
        // The second call with the same name does not run do_initialize again.
        library.call_initialize( "CountingLibrary" );
        EXPECT_EQ( library.initializations, 1 );

        CountingLibrary failing;
        failing.fail = true;
        EXPECT_THROW( failing.call_initialize( "FailingLibrary" ), ostrel::LumivarException );
        failing.fail = false;
        failing.call_initialize( "FailingLibrary" );
        failing.call_initialize( "FailingLibrary" );
        // Two runs: the one that threw was not recorded as done, and the later success stops
        // further runs.
        EXPECT_EQ( failing.initializations, 2 );
    }

    // A library class written the way the libraries write theirs. Its first
    // nb_failing_initializations runs of do_initialize throw.
    class HostLibrary : public ostrel::Library
    {
    public:
        // Routes through initialize_library, which registers the instance as a singleton keyed by
        // this type and initializes it under the given name.
        static void initialize()
        {
            ostrel::initialize_library< HostLibrary >( "HostLibrary" );
        }

        static int nb_failing_initializations;
        int initializations{ 0 };

    private:
        void do_initialize() override
        {
            initializations++;
            if( initializations <= nb_failing_initializations )
            {
                throw ostrel::LumivarException{ "failed" };
            }
        }
    };

    // Only the first run of do_initialize throws.
    int HostLibrary::nb_failing_initializations{ 1 };

    TEST( Library, InitializeLibraryKeepsOneInstanceAndRetriesAFailedInitialization )
    {
        EXPECT_EQ( ostrel::Singleton::instance( typeid( HostLibrary ) ), nullptr );
        EXPECT_THROW( HostLibrary::initialize(), ostrel::LumivarException );
        // The instance stays registered even though its initialization threw.
        const auto* library =
            dynamic_cast< HostLibrary* >( ostrel::Singleton::instance( typeid( HostLibrary ) ) );
        ASSERT_NE( library, nullptr );
        EXPECT_EQ( library->initializations, 1 );

        HostLibrary::initialize();
        HostLibrary::initialize();
        EXPECT_EQ( ostrel::Singleton::instance( typeid( HostLibrary ) ), library );
        // The retry runs once more and succeeds; the third call is a no-op, and the same instance
        // is kept throughout.
        EXPECT_EQ( library->initializations, 2 );
    }

    TEST( Singleton, FindOrRegisterCreatesOnlyWhenNothingIsRegistered )
    {
        class Lazy : public ostrel::Singleton
        {
        };
        // Counts calls of the factory.
        int nb_created{ 0 };
        const auto create = [&nb_created] {
            nb_created++;
            return std::make_unique< Lazy >();
        };
        auto& first = ostrel::find_or_register_singleton< Lazy >( create );
        auto& second = ostrel::find_or_register_singleton< Lazy >( create );
        EXPECT_EQ( &first, &second );
        EXPECT_EQ( ostrel::Singleton::instance( typeid( Lazy ) ), &first );
        // The factory runs only for the first call, when nothing is registered for Lazy yet.
        EXPECT_EQ( nb_created, 1 );
    }

    TEST( Filename, ExtensionOfTheLastComponent )
    {
        // The extension is the text after the last dot of the last path component, with both '/'
        // and '\\' as separators. A dot in a directory name, a trailing dot or no dot gives an
        // empty extension.
        const std::vector< std::pair< std::string, std::string > > cases{
            { "points.vtk", "vtk" },
            { "archive.tar.gz", "gz" },
            { "/tmp/dir.v1/file", "" },
            { "C:\\dir.v1\\file.txt", "txt" },
            { "no_extension", "" },
            { "trailing.", "" },
            { "", "" },
        };
        for( const auto& test : cases )
        {
            EXPECT_EQ( ostrel::extension_from_filename( test.first ), test.second ) << test.first;
        }
    }

    TEST( Timer, DurationIsReadableText )
    {
        const ostrel::Timer timer;
        const auto text = timer.duration();
        EXPECT_FALSE( text.empty() );
        // The duration text contains an 's', as in a seconds unit.
        EXPECT_NE( text.find( 's' ), std::string::npos );
        EXPECT_GE( timer.seconds(), 0. );
    }
} // namespace
