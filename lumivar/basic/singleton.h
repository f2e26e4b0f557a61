#pragma once

#include <memory>
#include <typeinfo>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // Process-wide registry of single objects, keyed by type. The registry lives in this
    // library, so every shared library that registers or looks up a type sees the same one.
    class LUMIVAR_BASIC_API Singleton
    {
    public:
        virtual ~Singleton();
        Singleton( const Singleton& ) = delete;
        Singleton& operator=( const Singleton& ) = delete;

        // The object registered under the type, or nullptr when there is none.
        static Singleton* instance( const std::type_info& type );

        // Registers the object under the type; the registry owns it from then on. A type
        // that already has an object keeps it and the new one is destroyed.
        static Singleton& set_instance(
            const std::type_info& type, std::unique_ptr< Singleton > singleton );

    protected:
        Singleton();
    };

    // The object registered under T's type. When there is none, registers the one that
    // create() returns (a std::unique_ptr< T >); create is not called otherwise.
    template < typename T, typename Create >
    T& find_or_register_singleton( Create create )
    {
        if( auto* found = dynamic_cast< T* >( Singleton::instance( typeid( T ) ) ) )
        {
            return *found;
        }
        return dynamic_cast< T& >( Singleton::set_instance( typeid( T ), create() ) );
    }
} // namespace ostrel
