#pragma once

#include <memory>
#include <string>
#include <vector>

#include <absl/strings/string_view.h>

#include "lumivar/basic/common.h"
#include "lumivar/basic/lumivar_basic_export.h"

namespace ostrel
{
    // Process-wide logger. Each call takes one finished line; calls may come from several
    // threads at once. Lines at or above the level go to the standard error stream (info and
    // above by default).
    class LUMIVAR_BASIC_API Logger
    {
    public:
        enum struct Level
        {
            trace,
            debug,
            info,
            warn,
            err,
            critical,
            off
        };

        struct Line
        {
            Level level;
            std::string message;
        };

        // Keeps every line logged while it lives, whatever the level of the standard error
        // stream, in the order the lines were logged. Tests use it to check exact lines.
        class LUMIVAR_BASIC_API Capture
        {
        public:
            Capture();
            ~Capture();
            Capture( const Capture& ) = delete;
            Capture& operator=( const Capture& ) = delete;

            std::vector< Line > lines() const;
            // The messages logged at the given level, in order.
            std::vector< std::string > messages( Level level ) const;
            void clear();

        private:
            class LUMIVAR_BASIC_NO_EXPORT Impl;
            std::shared_ptr< Impl > impl_;
        };

        static void log_trace( absl::string_view message );
        static void log_debug( absl::string_view message );
        static void log_info( absl::string_view message );
        static void log_warn( absl::string_view message );
        static void log_error( absl::string_view message );
        static void log_critical( absl::string_view message );

        // Level of the standard error stream.
        static void set_level( Level level );
        static Level level();
    };
} // namespace ostrel
