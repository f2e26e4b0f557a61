#include <pybind11/pybind11.h>

#include "lumivar/python/string_view_caster.h"
#include "surface/convert_surface3d_into_2d.h"
#include "surface/fenric_surface.h"
#include "surface/lscm_parameterization.h"

// The surfaces are converted through pybind11's shared type registry: lumivar_py_mesh,
// imported first, registers TriangulatedSurface3D and TriangulatedSurface2D there.
PYBIND11_MODULE( ostrel_fenric_py_surface, module )
{
    module.doc() = "Ostrel-Fenric Python binding for surface";
    pybind11::class_< ostrel::FenricSurface >( module, "FenricSurface" )
        .def_static( "initialize", &ostrel::FenricSurface::initialize );
    module.def( "convert_surface3d_into_2d", &ostrel::convert_surface3d_into_2d );
    module.def( "compute_LSCM_parameterization", &ostrel::compute_LSCM_parameterization );
}
