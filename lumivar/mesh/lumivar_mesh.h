#pragma once

#include "lumivar/basic/library.h"
#include "lumivar/mesh/lumivar_mesh_export.h"

namespace ostrel
{
    // The mesh layer's library class. Its initialisation registers the point-set writers.
    class LUMIVAR_MESH_API LumivarMesh : public Library
    {
    public:
        LumivarMesh();
        ~LumivarMesh() override;

        static void initialize();

    private:
        void do_initialize() override;
    };
} // namespace ostrel
