/*
 * initialize passes this class and its name to the shared library setup; do_initialize registers
 * the VTK point-set outputs.
 */
#include "lumivar/mesh/lumivar_mesh.h"

#include "lumivar/mesh/detail/vtk_point_set.h"

namespace ostrel
{
    LumivarMesh::LumivarMesh() = default;

    LumivarMesh::~LumivarMesh() = default;

    void LumivarMesh::initialize()
    {
        initialize_library< LumivarMesh >( "LumivarMesh" );
    }

    void LumivarMesh::do_initialize()
    {
        detail::register_vtk_point_set_outputs();
    }
} // namespace ostrel
