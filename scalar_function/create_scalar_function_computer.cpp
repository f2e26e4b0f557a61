/*
 * Builds a scalar function computer of the requested kind on a grid and a constraint set, looking
 * the kind up in the factory for that dimension. Any LumivarException from the lookup or the
 * construction is logged at error level and replaced by one generic exception, so callers see the
 * same message whatever the cause. Only the 2D and 3D versions are instantiated and exported.
 */
#include "scalar_function/create_scalar_function_computer.h"

#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    template < index_t dimension >
    std::unique_ptr< RegularGridDerivativesMinimization< dimension > >
    create_scalar_function_computer( RegularGridScalarFunctionComputerType type,
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
    {
        using ComputerFactory = RegularGridScalarFunctionComputerFactory< dimension >;
        try
        {
            // An unregistered kind is turned into its own logged reason before the factory is
            // asked to create anything.
            if( !ComputerFactory::creators().contains( type ) )
            {
                throw LumivarException{ "Unknown scalar function computer type." };
            }
            return ComputerFactory::create( type, grid, constraints );
        }
        catch( const LumivarException& error )
        {
            Logger::log_error( error.what() );
            throw LumivarException{ "Cannot create Scalar Function computer." };
        }
    }

    // Callers can link only these two dimensions.
    template OSTREL_SCALAR_FUNCTION_API std::unique_ptr< RegularGridDerivativesMinimization< 2 > >
    create_scalar_function_computer( RegularGridScalarFunctionComputerType,
        const RegularGrid< 2 >&,
        const DataConstraintManager< 2 >& );
    template OSTREL_SCALAR_FUNCTION_API std::unique_ptr< RegularGridDerivativesMinimization< 3 > >
    create_scalar_function_computer( RegularGridScalarFunctionComputerType,
        const RegularGrid< 3 >&,
        const DataConstraintManager< 3 >& );
} // namespace ostrel
