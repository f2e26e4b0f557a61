#pragma once

#include <memory>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/singleton.h"

namespace ostrel
{
    // Process-wide registry of creators keyed by a value: one instance per template
    // instance, registered in the Singleton registry under its own type.
    template < typename Key, typename BaseClass, typename... Args >
    class LUMIVAR_TEMPLATE_API Factory : public Singleton
    {
    public:
        using Creator = std::unique_ptr< BaseClass > ( * )( Args... );
        using FactoryStore = absl::flat_hash_map< Key, Creator >;

        ~Factory() override = default;

        // Adds the creator unless the key has one; a key registered twice keeps its first
        // creator and logs a warning.
        static void register_creator( Key key, Creator creator )
        {
            auto& store = creators();
            if( !store.emplace( std::move( key ), creator ).second )
            {
                Logger::log_warn( "Factory: Trying to register twice the same key" );
            }
        }

        // Registers a creator that builds DerivedClass from the arguments.
        template < typename DerivedClass >
        static void register_creator( Key key )
        {
            register_creator( std::move( key ), &create_function< DerivedClass > );
        }

        static std::unique_ptr< BaseClass > create( const Key& key, Args... args )
        {
            const auto& store = creators();
            const auto creator = store.find( key );
            if( creator == store.end() )
            {
                throw LumivarException{
                    "[Factory::create] Factory does not contain the requested key"
                };
            }
            return creator->second( std::forward< Args >( args )... );
        }

        static bool has_creator( const Key& key )
        {
            return creators().contains( key );
        }

        // The map of the process-wide instance, created empty on first use.
        static FactoryStore& creators()
        {
            // The constructor is private, hence new rather than make_unique.
            auto& factory = find_or_register_singleton< Factory >(
                [] { return std::unique_ptr< Factory >{ new Factory }; } );
            return factory.store_;
        }

    private:
        Factory() = default;

        template < typename DerivedClass >
        static std::unique_ptr< BaseClass > create_function( Args... args )
        {
            return std::make_unique< DerivedClass >( std::forward< Args >( args )... );
        }

    private:
        FactoryStore store_;
    };
} // namespace ostrel
