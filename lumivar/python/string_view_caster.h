#pragma once

#include <absl/base/config.h>
#include <absl/strings/string_view.h>
#include <pybind11/cast.h>

// Python text reaches absl::string_view through a compile-time caster: the view points into
// the Python object's own UTF-8 buffer, which lives as long as the argument of the call. A
// class registered at run time would instead hand out a view of a temporary copy.
//
// Every module that takes or returns absl::string_view includes this header. Where Abseil
// uses std::string_view itself, pybind11's own caster already serves.
#ifndef ABSL_USES_STD_STRING_VIEW
namespace pybind11
{
    namespace detail
    {
        template <>
        struct type_caster< absl::string_view > : string_caster< absl::string_view, true >
        {
        };
    } // namespace detail
} // namespace pybind11
#endif
