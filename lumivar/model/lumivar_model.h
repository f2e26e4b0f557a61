#pragma once

#include "lumivar/basic/library.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    // The model layer's library class. Its initialisation readies the mesh layer.
    class LUMIVAR_MODEL_API LumivarModel : public Library
    {
    public:
        LumivarModel();
        ~LumivarModel() override;

        static void initialize();

    private:
        void do_initialize() override;
    };
} // namespace ostrel
