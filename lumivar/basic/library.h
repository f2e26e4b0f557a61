#pragma once

#include <memory>

#include <absl/strings/string_view.h>

#include "lumivar/basic/singleton.h"

namespace ostrel
{
    // Base of the library classes. A library class registers its one instance in the
    // Singleton registry and has it initialised through call_initialize.
    class LUMIVAR_BASIC_API Library : public Singleton
    {
    public:
        ~Library() override;

        // Runs do_initialize the first time a library of this name is initialised in the
        // process, and does nothing afterwards. When do_initialize throws, the library is not
        // counted as initialised and the exception passes to the caller.
        void call_initialize( absl::string_view library_name );

    protected:
        Library();

    private:
        virtual void do_initialize() = 0;
    };

    // What the static initialize of every library class does: gets the process-wide
    // instance of LibraryClass, registering a new one on the first call, and hands it to
    // call_initialize under the class's name.
    template < typename LibraryClass >
    void initialize_library( absl::string_view library_name )
    {
        auto& library = find_or_register_singleton< LibraryClass >(
            [] { return std::make_unique< LibraryClass >(); } );
        library.call_initialize( library_name );
    }
} // namespace ostrel
