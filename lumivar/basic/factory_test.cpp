/*
 * Checks Factory through a small shape hierarchy: creators registered by key build the right
 * derived type from a forwarded int, a duplicate key keeps its first creator and logs one warning,
 * an unknown key throws, and each template instance of Factory has its own registry entry.
 */
#include "lumivar/basic/factory.h"

#include <gtest/gtest.h>

namespace
{
    class Shape
    {
    public:
        virtual ~Shape() = default;
        virtual int sides() const = 0;
    };

    class Polygon : public Shape
    {
    public:
        // Takes const int& so that its constructor matches the Args of ShapeFactory, which
        // create_function forwards unchanged.
        explicit Polygon( const int& sides ) : sides_( sides ) {}
        int sides() const override
        {
            return sides_;
        }

    private:
        int sides_;
    };

    class Doubled : public Shape
    {
    public:
        explicit Doubled( const int& sides ) : sides_( 2 * sides ) {}
        int sides() const override
        {
            return sides_;
        }

    private:
        int sides_;
    };

    using ShapeFactory = ostrel::Factory< std::string, Shape, const int& >;

    TEST( Factory, CreatesByKeyAndKeepsTheFirstCreator )
    {
        EXPECT_TRUE( ShapeFactory::creators().empty() );
        ostrel::Logger::Capture capture;
        ShapeFactory::register_creator< Polygon >( "polygon" );
        ShapeFactory::register_creator< Doubled >( "doubled" );
        EXPECT_TRUE( capture.messages( ostrel::Logger::Level::warn ).empty() );
        // "polygon" already maps to Polygon, so this call only logs the warning; create below
        // still gives 3 sides, not 6.
        ShapeFactory::register_creator< Doubled >( "polygon" );
        EXPECT_EQ( capture.messages( ostrel::Logger::Level::warn ),
            std::vector< std::string >{ "Factory: Trying to register twice the same key" } );

        EXPECT_EQ( ShapeFactory::create( "polygon", 3 )->sides(), 3 );
        EXPECT_EQ( ShapeFactory::create( "doubled", 3 )->sides(), 6 );
        EXPECT_TRUE( ShapeFactory::has_creator( "doubled" ) );
        // Two keys, not three: the duplicate registration added nothing.
        EXPECT_EQ( ShapeFactory::creators().size(), 2u );
        try
        {
            ShapeFactory::create( "circle", 0 );
            FAIL() << "an unknown key should throw";
        }
        catch( const ostrel::LumivarException& error )
        {
            EXPECT_STREQ(
                error.what(), "[Factory::create] Factory does not contain the requested key" );
        }
    }

    TEST( Factory, IsOneRegisteredInstancePerTemplateInstance )
    {
        using OtherFactory = ostrel::Factory< int, Shape, const int& >;
        OtherFactory::register_creator< Polygon >( 4 );
        // A different key type makes a different template instance, hence a second singleton with
        // a separate store that never sees the int key 4.
        EXPECT_NE( ostrel::Singleton::instance( typeid( OtherFactory ) ), nullptr );
        EXPECT_NE( ostrel::Singleton::instance( typeid( OtherFactory ) ),
            ostrel::Singleton::instance( typeid( ShapeFactory ) ) );
        EXPECT_FALSE( ShapeFactory::has_creator( "4" ) );
    }
} // namespace
