#pragma once

#include <chrono>
#include <string>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // Measures the time elapsed since its construction or its last reset.
    class LUMIVAR_BASIC_API Timer
    {
    public:
        Timer();

        void reset();

        double seconds() const;

        // The elapsed time as readable text, largest unit first: "850us", "12ms",
        // "3s 45ms", "2m 3s", "1h 2m 3s".
        std::string duration() const;

    private:
        std::chrono::steady_clock::time_point start_;
    };
} // namespace ostrel
