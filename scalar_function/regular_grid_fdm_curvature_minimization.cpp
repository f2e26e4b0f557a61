/*
 * This file supplies the curvature computers' derivative rows. curvature_direction maps a
 * derivative index to an integer grid step. The CurvatureSystem constructor turns each step into a
 * weight of one over its squared physical length. add_derivative_rows then writes one
 * second-difference row per point and direction through the base system's helpers. CurvatureSystem
 * is instantiated over the standard and the boundary-free base implementations in both dimensions.
 */
#include "scalar_function/regular_grid_fdm_curvature_minimization.h"

#include <array>
#include <cmath>

#include "lumivar/basic/lumivar_exception.h"
#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"

namespace
{
    // The axes come first, then the diagonals, each listed once up to sign. The index into this
    // table is the derivative index of the row.
    constexpr std::array< std::array< int, 2 >, 4 > DIRECTIONS_2D{ {
        { 1, 0 },
        { 0, 1 },
        { 1, 1 },
        { 1, -1 },
    } };

    // The three axes come first, then six face diagonals, then four body diagonals. On a unit grid
    // this order gives the weights 1, 1/2 and 1/3.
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

    // This computes the power by repeated multiplication, so an exponent of 0 gives 1.
    constexpr ostrel::index_t integer_power( ostrel::index_t base, ostrel::index_t exponent )
    {
        ostrel::index_t result{ 1 };
        for( ostrel::index_t i = 0; i < exponent; i++ )
        {
            result *= base;
        }
        return result;
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        // An explicit instantiation, unlike an explicit specialisation, keeps the
        // visibility of the template: these stay inside the library.
        template < index_t dimension >
        std::array< int, dimension > curvature_direction( local_index_t index )
        {
            if constexpr( dimension == 2 )
            {
                // Indices at or past the table's length throw instead of reading beyond it.
                if( index >= DIRECTIONS_2D.size() )
                {
                    throw LumivarException{ "Only four directional derivatives have been "
                                            "implemented for the 2D case." };
                }
                return DIRECTIONS_2D[index];
            }
            else
            {
                if( index >= DIRECTIONS_3D.size() )
                {
                    throw LumivarException{ "Only thirteen directional derivatives have been "
                                            "implemented for the 3D case." };
                }
                return DIRECTIONS_3D[index];
            }
        }

        template std::array< int, 2 > curvature_direction< 2 >( local_index_t );
        template std::array< int, 3 > curvature_direction< 3 >( local_index_t );

        template < index_t dimension, typename Base >
        local_index_t CurvatureSystem< dimension, Base >::nb_curvature_derivatives()
        {
            // The 3^d offsets of a block of cells, minus the zero offset, are halved because a
            // step and its opposite give the same second difference. This gives (9-1)/2 = 4 in 2D
            // and (27-1)/2 = 13 in 3D, matching the table sizes.
            return static_cast< local_index_t >( ( integer_power( 3, dimension ) - 1 ) / 2 );
        }

        template < index_t dimension, typename Base >
        CurvatureSystem< dimension, Base >::CurvatureSystem( const RegularGrid< dimension >& grid,
            const DataConstraintManager< dimension >& constraints )
            : Base( grid,
                constraints,
                nb_curvature_derivatives(),
                kind_name< dimension, Base >( "RegularGridFDMCurvatureMinimization",
                    "RegularGridFDMBoundaryFreeCurvatureMinimization" ) )
        {
            // With cell lengths 1 and 2, step (1,1) has squared length 1 + 4 = 5 and weight 0.2,
            // while step (0,1) has squared length 4 and weight 0.25.
            direction_weights_.reserve( nb_curvature_derivatives() );
            for( local_index_t i = 0; i < nb_curvature_derivatives(); i++ )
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
            // Three entries per directional row.
            this->reserve_triplets( 3 * nb_curvature_derivatives() );
        }

        template < index_t dimension, typename Base >
        void CurvatureSystem< dimension, Base >::add_derivative_rows(
            index_t point, local_index_t derivative )
        {
            // Border vertices move one step inward; interior ones stay.
            const auto centre = this->inward_centre( this->point_vertex( point ) );
            // Scaling by the direction weight turns the second difference along an integer step
            // into a second derivative per unit of physical length squared, which derivative_scale
            // then multiplies.
            this->add_second_difference( this->derivative_row( point, derivative ), centre,
                curvature_direction< dimension >( derivative ),
                this->derivative_scale() * direction_weights_[derivative] );
        }

        // One instantiation is made for each base implementation and each dimension, so both
        // curvature computer kinds share this code.
        template class CurvatureSystem< 2, RegularGridFDMDerivativeMinimizationImpl< 2 > >;
        template class CurvatureSystem< 3, RegularGridFDMDerivativeMinimizationImpl< 3 > >;
        template class CurvatureSystem< 2,
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 2 > >;
        template class CurvatureSystem< 3,
            RegularGridFDMBoundaryFreeDerivativeMinimizationImpl< 3 > >;
    } // namespace detail
} // namespace ostrel
