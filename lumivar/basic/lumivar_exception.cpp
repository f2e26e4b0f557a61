#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    // Out of line so that the type information lives in one library.
    LumivarException::~LumivarException() noexcept = default;
} // namespace ostrel
