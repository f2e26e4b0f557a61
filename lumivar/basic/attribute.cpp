/*
 * Out-of-line constructor and destructor of the attribute root class.
 */
#include "lumivar/basic/attribute.h"

namespace ostrel
{
    AttributeBase::AttributeBase( AttributeFlags properties ) : properties_( properties ) {}

    AttributeBase::~AttributeBase() = default;
} // namespace ostrel
