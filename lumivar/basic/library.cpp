/*
 * Keeps the process-wide set of library names already initialised, guarded by one lock, so each
 * name runs its initialisation once.
 */
#include "lumivar/basic/library.h"

#include <mutex>
#include <string>

#include <absl/container/flat_hash_set.h>

namespace
{
    // Initialisations nest (a library initialises the layers it builds on), hence the
    // recursive mutex.
    std::recursive_mutex& initialization_mutex()
    {
        // Allocated and never freed, so the mutex and the set outlive static destruction.
        static auto* mutex = new std::recursive_mutex;
        return *mutex;
    }

    absl::flat_hash_set< std::string >& initialized_libraries()
    {
        static auto* libraries = new absl::flat_hash_set< std::string >;
        return *libraries;
    }
} // namespace

namespace ostrel
{
    Library::Library() = default;

    Library::~Library() = default;

    void Library::call_initialize( absl::string_view library_name )
    {
        std::lock_guard< std::recursive_mutex > lock{ initialization_mutex() };
        auto& initialized = initialized_libraries();
        const std::string name{ library_name };
        // The name goes in before do_initialize runs, so a nested call for the same name returns
        // at once instead of recursing.
        if( !initialized.insert( name ).second )
        {
            return;
        }
        try
        {
            do_initialize();
        }
        catch( ... )
        {
            // Erased so that a later call retries the initialisation.
            initialized.erase( name );
            throw;
        }
    }
} // namespace ostrel
