/*
 * initialize hands the work to initialize_library under the name "LumivarModel", and
 * do_initialize, the library's own setup step, initialises LumivarMesh.
 */
#include "lumivar/model/lumivar_model.h"

#include "lumivar/mesh/lumivar_mesh.h"

namespace ostrel
{
    LumivarModel::LumivarModel() = default;

    LumivarModel::~LumivarModel() = default;

    void LumivarModel::initialize()
    {
        initialize_library< LumivarModel >( "LumivarModel" );
    }

    void LumivarModel::do_initialize()
    {
        LumivarMesh::initialize();
    }
} // namespace ostrel
