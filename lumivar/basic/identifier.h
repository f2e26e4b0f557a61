#pragma once

#include "lumivar/basic/uuid.h"

namespace ostrel
{
    // An object known by a uuid, given at construction.
    class LUMIVAR_BASIC_API Identifier
    {
    public:
        virtual ~Identifier();

        const uuid& id() const
        {
            return id_;
        }

    protected:
        Identifier();
        explicit Identifier( const uuid& id );

        void set_id( const uuid& id )
        {
            id_ = id;
        }

    private:
        uuid id_;
    };
} // namespace ostrel
