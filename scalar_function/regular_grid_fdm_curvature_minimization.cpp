#include "scalar_function/regular_grid_fdm_curvature_minimization.h"

#include <array>
#include <cmath>
#include <memory>

#include "lumivar/basic/lumivar_exception.h"
#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"

namespace
{
    constexpr std::array< std::array< int, 2 >, 4 > DIRECTIONS_2D{ {
        { 1, 0 },
        { 0, 1 },
        { 1, 1 },
        { 1, -1 },
    } };

    constexpr std::array< std::array< int, 3 >, 13 > DIRECTIONS_3D{ {
        { 1, 0, 0 },
        { 0, 1, 0 },
        { 0, 0, 1 },
        { 1, 1, 0 },
        { 1, -1, 0 },
        { 1, 0, 1 },
        { 1, 0, -1 },
        { 0, 1, 1 },
        { 0, 1, -1 },
        { 1, 1, 1 },
        { 1, 1, -1 },
        { 1, -1, 1 },
        { 1, -1, -1 },
    } };

    constexpr ostrel::index_t integer_power( ostrel::index_t base, ostrel::index_t exponent )
    {
        ostrel::index_t result{ 1 };
        for( ostrel::index_t i = 0; i < exponent; i++ )
        {
            result *= base;
        }
        return result;
    }

    // Three entries per directional row.
    template < ostrel::index_t dimension >
    ostrel::index_t entries_per_point()
    {
        return 3 * ostrel::detail::CurvatureStencil< dimension >::nb_derivatives();
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        template <>
        std::array< int, 2 > curvature_direction< 2 >( local_index_t index )
        {
            if( index >= DIRECTIONS_2D.size() )
            {
                throw LumivarException{ "Only four directional derivatives have been "
                                        "implemented for the 2D case." };
            }
            return DIRECTIONS_2D[index];
        }

        template <>
        std::array< int, 3 > curvature_direction< 3 >( local_index_t index )
        {
            if( index >= DIRECTIONS_3D.size() )
            {
                throw LumivarException{ "Only thirteen directional derivatives have been "
                                        "implemented for the 3D case." };
            }
            return DIRECTIONS_3D[index];
        }

        template < index_t dimension >
        local_index_t CurvatureStencil< dimension >::nb_derivatives()
        {
            return static_cast< local_index_t >( ( integer_power( 3, dimension ) - 1 ) / 2 );
        }

        template < index_t dimension >
        CurvatureStencil< dimension >::CurvatureStencil( const Grid< dimension >& grid )
        {
            direction_weights_.reserve( nb_derivatives() );
            for( local_index_t i = 0; i < nb_derivatives(); i++ )
            {
                const auto direction = curvature_direction< dimension >( i );
                double squared_length{ 0. };
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    squared_length +=
                        std::pow( grid.cell_length_in_direction( d ) * direction[d], 2.0 );
                }
                direction_weights_.push_back( 1. / squared_length );
            }
        }

        template < index_t dimension >
        void CurvatureStencil< dimension >::add_row(
            RegularGridFDMDerivativeMinimizationImpl< dimension >& system,
            index_t row,
            const std::array< index_t, dimension >& centre,
            local_index_t derivative,
            double scale ) const
        {
            system.add_second_difference( row, centre,
                curvature_direction< dimension >( derivative ),
                scale * direction_weights_[derivative] );
        }

        template class CurvatureStencil< 2 >;
        template class CurvatureStencil< 3 >;
    } // namespace detail

    template < index_t dimension >
    RegularGridFDMCurvatureMinimization< dimension >::Impl::Impl(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : detail::RegularGridFDMDerivativeMinimizationImpl< dimension >( grid,
            constraints,
            grid.nb_vertices(),
            detail::CurvatureStencil< dimension >::nb_derivatives() ),
          stencil_( grid )
    {
        this->reserve_triplets( entries_per_point< dimension >() );
    }

    template < index_t dimension >
    void RegularGridFDMCurvatureMinimization< dimension >::Impl::add_derivative_rows(
        index_t point, local_index_t derivative )
    {
        stencil_.add_row( *this, this->derivative_row( point, derivative ),
            this->inward_centre( point ), derivative, this->derivative_scale() );
    }

    template < index_t dimension >
    RegularGridFDMBoundaryFreeCurvatureMinimization< dimension >::Impl::Impl(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >(
            grid, constraints, detail::CurvatureStencil< dimension >::nb_derivatives() ),
          stencil_( grid )
    {
        this->reserve_triplets( entries_per_point< dimension >() );
    }

    template < index_t dimension >
    void RegularGridFDMBoundaryFreeCurvatureMinimization< dimension >::Impl::add_derivative_rows(
        index_t point, local_index_t derivative )
    {
        stencil_.add_row( *this, this->derivative_row( point, derivative ),
            this->grid().indices_of_vertex( this->interior_vertices()[point] ), derivative,
            this->derivative_scale() );
    }

    template < index_t dimension >
    RegularGridFDMCurvatureMinimization< dimension >::RegularGridFDMCurvatureMinimization(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : RegularGridFDMDerivativeMinimization< dimension >(
            std::make_unique< Impl >( grid, constraints ) )
    {
    }

    template < index_t dimension >
    RegularGridFDMCurvatureMinimization< dimension >::~RegularGridFDMCurvatureMinimization() =
        default;

    template < index_t dimension >
    RegularGridScalarFunctionComputerType
        RegularGridFDMCurvatureMinimization< dimension >::impl_type_static()
    {
        return RegularGridScalarFunctionComputerType::curvature;
    }

    template < index_t dimension >
    RegularGridFDMBoundaryFreeCurvatureMinimization<
        dimension >::RegularGridFDMBoundaryFreeCurvatureMinimization( const RegularGrid< dimension >&
                                                                          grid,
        const DataConstraintManager< dimension >& constraints )
        : RegularGridFDMDerivativeMinimization< dimension >(
            std::make_unique< Impl >( grid, constraints ) )
    {
    }

    template < index_t dimension >
    RegularGridFDMBoundaryFreeCurvatureMinimization<
        dimension >::~RegularGridFDMBoundaryFreeCurvatureMinimization() = default;

    template < index_t dimension >
    RegularGridScalarFunctionComputerType
        RegularGridFDMBoundaryFreeCurvatureMinimization< dimension >::impl_type_static()
    {
        return RegularGridScalarFunctionComputerType::boundary_free_curvature;
    }

    template class RegularGridFDMCurvatureMinimization< 2 >;
    template class RegularGridFDMCurvatureMinimization< 3 >;
    template class RegularGridFDMBoundaryFreeCurvatureMinimization< 2 >;
    template class RegularGridFDMBoundaryFreeCurvatureMinimization< 3 >;
} // namespace ostrel
