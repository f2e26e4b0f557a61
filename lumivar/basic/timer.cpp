/*
 * Measures time against the steady_clock instant taken at construction or at the last reset.
 * seconds gives a fractional count, and duration splits whole microseconds into units for display.
 */
#include "lumivar/basic/timer.h"

#include <absl/strings/str_cat.h>

namespace ostrel
{
    Timer::Timer() : start_( std::chrono::steady_clock::now() ) {}

    void Timer::reset()
    {
        start_ = std::chrono::steady_clock::now();
    }

    double Timer::seconds() const
    {
        return std::chrono::duration< double >( std::chrono::steady_clock::now() - start_ ).count();
    }

    std::string Timer::duration() const
    {
        // The cast truncates, so partial microseconds are dropped.
        const auto elapsed = std::chrono::duration_cast< std::chrono::microseconds >(
            std::chrono::steady_clock::now() - start_ )
                                 .count();
        const auto microseconds = elapsed % 1000;
        const auto milliseconds = ( elapsed / 1000 ) % 1000;
        const auto seconds = ( elapsed / 1000000 ) % 60;
        const auto minutes = ( elapsed / 60000000 ) % 60;
        const auto hours = elapsed / 3600000000LL;
        // For example, elapsed 3,723,004,500 gives hours 1, minutes 62 % 60 = 2 and seconds 3723 %
        // 60 = 3, so "1h 2m 3s". Only the two largest nonzero units are shown, and smaller ones
        // are dropped.
        if( hours > 0 )
        {
            return absl::StrCat( hours, "h ", minutes, "m ", seconds, "s" );
        }
        if( minutes > 0 )
        {
            return absl::StrCat( minutes, "m ", seconds, "s" );
        }
        if( seconds > 0 )
        {
            return absl::StrCat( seconds, "s ", milliseconds, "ms" );
        }
        if( milliseconds > 0 )
        {
            return absl::StrCat( milliseconds, "ms" );
        }
        // Anything under 1 ms lands here, including zero, which gives "0us".
        return absl::StrCat( microseconds, "us" );
    }
} // namespace ostrel
