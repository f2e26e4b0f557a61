#pragma once

#include <stdexcept>
#include <string>

#include <absl/strings/str_cat.h>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // The exception of every error the libraries detect themselves. Its message is the
    // concatenation of the pieces it is built from, without separators.
    class LUMIVAR_BASIC_API LumivarException : public std::runtime_error
    {
    public:
        template < typename... Args >
        explicit LumivarException( const Args&... message )
            : std::runtime_error{ absl::StrCat( message... ) }
        {
        }
        LumivarException( const LumivarException& ) = default;
        LumivarException& operator=( const LumivarException& ) = default;
        ~LumivarException() noexcept override;
    };
} // namespace ostrel
