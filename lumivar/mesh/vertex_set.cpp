/*
 * Defines VertexSet's constructor and destructor as defaults, out of line.
 */
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    VertexSet::VertexSet() = default;

    VertexSet::~VertexSet() = default;
} // namespace ostrel
