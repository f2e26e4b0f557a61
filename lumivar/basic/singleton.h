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
} // namespace ostrel
