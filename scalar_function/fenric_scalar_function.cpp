/*
 * Initialises the scalar-function library. The one-time hook first initialises the mesh layer and
 * then registers six finite-difference computer kinds, with the 2D and 3D versions of each. Each
 * creator is filed under the identifier its computer reports through impl_type_static.
 */
#include "scalar_function/fenric_scalar_function.h"

#include "lumivar/mesh/lumivar_mesh.h"
#include "scalar_function/create_scalar_function_computer.h"
#include "scalar_function/regular_grid_fdm_curvature_minimization.h"
#include "scalar_function/regular_grid_fdm_hessian_minimization.h"
#include "scalar_function/regular_grid_fdm_laplacian_minimization.h"

namespace
{
    // Registers the computer of a kind, the 2D one and then the 3D one.
    template < template < ostrel::index_t > class Computer >
    void register_computer()
    {
        // The 2D and 3D factories are separate registries, so the same kind is registered in both,
        // each time keyed by that dimension's own static identifier.
        ostrel::RegularGridScalarFunctionComputerFactory< 2 >::register_creator< Computer< 2 > >(
            Computer< 2 >::impl_type_static() );
        ostrel::RegularGridScalarFunctionComputerFactory< 3 >::register_creator< Computer< 3 > >(
            Computer< 3 >::impl_type_static() );
    }
} // namespace

namespace ostrel
{
    FenricScalarFunction::FenricScalarFunction() = default;

    FenricScalarFunction::~FenricScalarFunction() = default;

    void FenricScalarFunction::initialize()
    {
        initialize_library< FenricScalarFunction >( "FenricScalarFunction" );
    }

    void FenricScalarFunction::do_initialize()
    {
        // The mesh layer is initialised before any computer creator is registered.
        LumivarMesh::initialize();
        register_computer< RegularGridFDMLaplacianMinimization >();
        register_computer< RegularGridFDMCurvatureMinimization >();
        register_computer< RegularGridFDMHessianMinimization >();
        register_computer< RegularGridFDMBoundaryFreeLaplacianMinimization >();
        register_computer< RegularGridFDMBoundaryFreeCurvatureMinimization >();
        register_computer< RegularGridFDMBoundaryFreeHessianMinimization >();
    }
} // namespace ostrel
