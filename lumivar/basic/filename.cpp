/*
 * Extracts a file extension, looking for the dot only in the last path component.
 */
#include "lumivar/basic/filename.h"

namespace ostrel
{
    absl::string_view extension_from_filename( absl::string_view filename )
    {
        const auto separator = filename.find_last_of( "/\\" );
        const auto name =
            separator == absl::string_view::npos ? filename : filename.substr( separator + 1 );
        // For "a/b.tar.gz" the last dot gives "gz"; for "file." the result is empty.
        const auto dot = name.find_last_of( '.' );
        if( dot == absl::string_view::npos )
        {
            return {};
        }
        return name.substr( dot + 1 );
    }
} // namespace ostrel
