#include "scalar_function/regular_grid_fdm_hessian_minimization.h"

#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "scalar_function/detail/regular_grid_fdm_hessian_minimization_impl.h"

namespace
{
    template < ostrel::index_t dimension >
    struct MixedDerivatives;

    // Per pair of axes (a, b): the diagonal steps e_a + e_b and e_a - e_b.
    template <>
    struct MixedDerivatives< 2 >
    {
        static constexpr std::array< std::array< int, 2 >, 1 > axes{ { { 0, 1 } } };
        static constexpr std::array< std::array< std::array< int, 2 >, 2 >, 1 > steps{
            { { { { 1, 1 }, { 1, -1 } } } }
        };
    };

    template <>
    struct MixedDerivatives< 3 >
    {
        static constexpr std::array< std::array< int, 2 >, 3 > axes{ { { 0, 1 }, { 0, 2 },
            { 1, 2 } } };
        static constexpr std::array< std::array< std::array< int, 3 >, 2 >, 3 > steps{ {
            { { { 1, 1, 0 }, { 1, -1, 0 } } },
            { { { 1, 0, 1 }, { 1, 0, -1 } } },
            { { { 0, 1, 1 }, { 0, 1, -1 } } },
        } };
    };

    // Three entries per axis row, four per mixed row.
    constexpr ostrel::index_t entries_per_point( ostrel::index_t dimension )
    {
        return dimension == 2 ? 3 * 2 + 4 : 3 * 3 + 4 * 3;
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        template < index_t dimension >
        HessianStencil< dimension >::HessianStencil( const Grid< dimension >& grid )
        {
            coefficients_.reserve( nb_derivatives );
            for( local_index_t d = 0; d < dimension; d++ )
            {
                coefficients_.push_back(
                    1. / std::pow( grid.cell_length_in_direction( d ), 2.0 ) );
            }
            for( const auto& pair : MixedDerivatives< dimension >::axes )
            {
                auto coefficient = 0.25;
                for( const auto axis : pair )
                {
                    coefficient /=
                        grid.cell_length_in_direction( static_cast< local_index_t >( axis ) );
                }
                coefficients_.push_back( coefficient );
            }
        }

        template < index_t dimension >
        void HessianStencil< dimension >::add_row(
            RegularGridFDMDerivativeMinimizationImpl< dimension >& system,
            index_t row,
            const std::array< index_t, dimension >& centre,
            local_index_t derivative,
            double scale ) const
        {
            const auto coefficient = scale * coefficients_[derivative];
            if( derivative < dimension )
            {
                std::array< int, dimension > step{};
                step[derivative] = 1;
                system.add_second_difference( row, centre, step, coefficient );
                return;
            }
            const auto& steps = MixedDerivatives< dimension >::steps[derivative - dimension];
            system.add_mixed_difference( row, centre, steps[0], steps[1], coefficient );
        }

        template class HessianStencil< 2 >;
        template class HessianStencil< 3 >;
    } // namespace detail

    template < index_t dimension >
    RegularGridFDMHessianMinimization< dimension >::Impl::Impl(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : detail::RegularGridFDMDerivativeMinimizationImpl< dimension >( grid,
            constraints,
            grid.nb_vertices(),
            detail::HessianStencil< dimension >::nb_derivatives ),
          stencil_( grid )
    {
        this->reserve_triplets( entries_per_point( dimension ) );
    }

    template < index_t dimension >
    void RegularGridFDMHessianMinimization< dimension >::Impl::add_derivative_rows(
        index_t point, local_index_t derivative )
    {
        stencil_.add_row( *this, this->derivative_row( point, derivative ),
            this->inward_centre( point ), derivative, this->derivative_scale() );
    }

    template < index_t dimension >
    RegularGridFDMBoundaryFreeHessianMinimization< dimension >::Impl::Impl(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : detail::RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< dimension >(
            grid, constraints, detail::HessianStencil< dimension >::nb_derivatives ),
          stencil_( grid )
    {
        this->reserve_triplets( entries_per_point( dimension ) );
    }

    template < index_t dimension >
    void RegularGridFDMBoundaryFreeHessianMinimization< dimension >::Impl::add_derivative_rows(
        index_t point, local_index_t derivative )
    {
        stencil_.add_row( *this, this->derivative_row( point, derivative ),
            this->grid().indices_of_vertex( this->interior_vertices()[point] ), derivative,
            this->derivative_scale() );
    }

    template < index_t dimension >
    RegularGridFDMHessianMinimization< dimension >::RegularGridFDMHessianMinimization(
        const RegularGrid< dimension >& grid,
        const DataConstraintManager< dimension >& constraints )
        : RegularGridFDMDerivativeMinimization< dimension >(
            std::make_unique< Impl >( grid, constraints ) )
    {
    }

    template < index_t dimension >
    RegularGridFDMHessianMinimization< dimension >::~RegularGridFDMHessianMinimization() =
        default;

    template < index_t dimension >
    RegularGridScalarFunctionComputerType
        RegularGridFDMHessianMinimization< dimension >::impl_type_static()
    {
        return RegularGridScalarFunctionComputerType::hessian;
    }

    template < index_t dimension >
    RegularGridFDMBoundaryFreeHessianMinimization<
        dimension >::RegularGridFDMBoundaryFreeHessianMinimization( const RegularGrid< dimension >&
                                                                        grid,
        const DataConstraintManager< dimension >& constraints )
        : RegularGridFDMDerivativeMinimization< dimension >(
            std::make_unique< Impl >( grid, constraints ) )
    {
    }

    template < index_t dimension >
    RegularGridFDMBoundaryFreeHessianMinimization<
        dimension >::~RegularGridFDMBoundaryFreeHessianMinimization() = default;

    template < index_t dimension >
    RegularGridScalarFunctionComputerType
        RegularGridFDMBoundaryFreeHessianMinimization< dimension >::impl_type_static()
    {
        return RegularGridScalarFunctionComputerType::boundary_free_hessian;
    }

    template class RegularGridFDMHessianMinimization< 2 >;
    template class RegularGridFDMHessianMinimization< 3 >;
    template class RegularGridFDMBoundaryFreeHessianMinimization< 2 >;
    template class RegularGridFDMBoundaryFreeHessianMinimization< 3 >;
} // namespace ostrel
