/*
 * Keeps one process-wide map from a type to the object it owns, guarded by a mutex, behind the
 * Singleton statics. instance looks a type up and set_instance inserts one, both through the same
 * lazily created Registry. The first object stored for a type stays. A later object passed in for
 * that type is destroyed when add returns.
 */
#include "lumivar/basic/singleton.h"

#include <mutex>
#include <typeindex>

#include <absl/container/flat_hash_map.h>

namespace
{
    class Registry
    {
    public:
        static Registry& get()
        {
            // Never destroyed: singletons may be used by other static objects at exit.
            static auto* registry = new Registry;
            return *registry;
        }

        ostrel::Singleton* find( const std::type_info& type )
        {
            std::lock_guard< std::mutex > lock{ mutex_ };
            const auto found = singletons_.find( std::type_index{ type } );
            return found == singletons_.end() ? nullptr : found->second.get();
        }

        ostrel::Singleton& add(
            const std::type_info& type, std::unique_ptr< ostrel::Singleton > singleton )
        {
            std::lock_guard< std::mutex > lock{ mutex_ };
            // operator[] inserts an empty pointer for a new type, so the emptiness check tells a
            // new type from a registered one.
            auto& stored = singletons_[std::type_index{ type }];
            if( !stored )
            {
                stored = std::move( singleton );
            }
            // This may be an earlier object rather than the argument, which is then destroyed with
            // the parameter.
            return *stored;
        }

    private:
        std::mutex mutex_;
        absl::flat_hash_map< std::type_index, std::unique_ptr< ostrel::Singleton > > singletons_;
    };
} // namespace

namespace ostrel
{
    Singleton::Singleton() = default;

    Singleton::~Singleton() = default;

    Singleton* Singleton::instance( const std::type_info& type )
    {
        return Registry::get().find( type );
    }

    Singleton& Singleton::set_instance(
        const std::type_info& type, std::unique_ptr< Singleton > singleton )
    {
        return Registry::get().add( type, std::move( singleton ) );
    }
} // namespace ostrel
