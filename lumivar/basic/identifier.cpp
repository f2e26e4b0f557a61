/*
 * Out-of-line constructors and virtual destructor of Identifier, which keeps the uuid given.
 */
#include "lumivar/basic/identifier.h"

namespace ostrel
{
    Identifier::Identifier() = default;

    Identifier::Identifier( const uuid& id ) : id_( id ) {}

    Identifier::~Identifier() = default;
} // namespace ostrel
