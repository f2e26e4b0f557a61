/*
 * Declares the three demo entry points and AngleSummary, which takes angles in radians and keeps
 * their running sum, largest value and count in degrees. It prints the mean and the maximum.
 */
#pragma once

#include <algorithm>
#include <ostream>

#include "lumivar/basic/common.h"

// Each library's main road, run by ostrel_demo.

void run_frame_field_demo();
void run_scalar_function_demo();
void run_surface_demo();

// The mean and the largest of a series of angles, printed in degrees.
class AngleSummary
{
public:
    void add( double radians )
    {
        constexpr double degrees_per_radian = 180. / 3.14159265358979323846;
        const auto degrees = radians * degrees_per_radian;
        sum_ += degrees;
        max_ = std::max( max_, degrees );
        count_++;
    }

    ostrel::index_t count() const
    {
        return count_;
    }

    friend std::ostream& operator<<( std::ostream& out, const AngleSummary& summary )
    {
        // With no angles, both the mean and the max print as 0. The stream's precision is restored
        // afterwards, and its float format is set back to the default.
        const auto mean = summary.count_ == 0 ? 0. : summary.sum_ / summary.count_;
        const auto precision = out.precision( 4 );
        out << std::fixed << "mean " << mean << ", max " << summary.max_ << std::defaultfloat
            << " degrees";
        out.precision( precision );
        return out;
    }

private:
    double sum_{ 0 };
    double max_{ 0 };
    ostrel::index_t count_{ 0 };
};
