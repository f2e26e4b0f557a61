#pragma once

#include <absl/strings/string_view.h>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // The text after the last dot of the last path component ('/' or '\' separated), or an
    // empty view when that component has no dot. "dir.v1/file" has no extension.
    LUMIVAR_BASIC_API absl::string_view extension_from_filename( absl::string_view filename );
} // namespace ostrel
