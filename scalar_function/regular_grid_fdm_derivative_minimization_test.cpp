/*
 * These tests run over every computer kind on anisotropic grids in 2D and 3D. They check that the
 * assembled system has one row per point and derivative plus one per constraint, and one column
 * per vertex. Applied to a quadratic's vertex values, each derivative row must give sqrt(cell
 * size) times the second derivative the kind measures. Solving must also return exactly the data
 * that all the kind's rows annihilate.
 */
#include "scalar_function/regular_grid_fdm_derivative_minimization.h"

#include <cmath>
#include <functional>
#include <string>

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include "scalar_function/detail/regular_grid_fdm_curvature_minimization_impl.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    namespace test = ostrel::fixtures;
    using test::ComputerType;

    // Boundary-free kinds only place derivative rows at interior vertices.
    bool is_boundary_free( ComputerType type )
    {
        return type == ComputerType::boundary_free_laplacian
            || type == ComputerType::boundary_free_hessian
            || type == ComputerType::boundary_free_curvature;
    }

    // f(x) = 1/2 x^T Q x + b.x + 3, with distinct second derivatives Q.
    template < index_t dimension >
    struct Quadratic
    {
        // Q is symmetric, so it is f's Hessian. Its entries all differ, so a row that measures the
        // wrong derivative fails. 2D uses only the upper-left 2x2 block.
        static constexpr std::array< std::array< double, 3 >, 3 > Q{ { { 2.0, 0.7, -1.3 },
            { 0.7, -3.0, 0.4 }, { -1.3, 0.4, 1.5 } } };
        static constexpr std::array< double, 3 > b{ { 0.3, -2.0, 1.1 } };

        double operator()( const Point< dimension >& x ) const
        {
            double value{ 3. };
            for( local_index_t i = 0; i < dimension; i++ )
            {
                value += b[i] * x.value( i );
                for( local_index_t j = 0; j < dimension; j++ )
                {
                    // Summing over both (i,j) and (j,i) makes the half produce 1/2 x^T Q x.
                    value += 0.5 * Q[i][j] * x.value( i ) * x.value( j );
                }
            }
            return value;
        }

        // The second derivative along the physical vector v divided by |v|^2.
        static double directional( const std::array< double, dimension >& v )
        {
            double value{ 0. };
            double squared_length{ 0. };
            for( local_index_t i = 0; i < dimension; i++ )
            {
                squared_length += v[i] * v[i];
                for( local_index_t j = 0; j < dimension; j++ )
                {
                    value += Q[i][j] * v[i] * v[j];
                }
            }
            // For v = (1,2) in 2D, v^T Q v is 2 + 2*0.7*2 - 3*4 = -7.2, and dividing by |v|^2 = 5
            // gives -1.44.
            return value / squared_length;
        }
    };

    // What derivative row j of a kind measures on the quadratic, before the sqrt(cell size)
    // scaling: the axis second derivatives, the mixed ones, or the directional ones.
    template < index_t dimension >
    double expected_derivative( ComputerType type, local_index_t j, const Grid< dimension >& grid )
    {
        using F = Quadratic< dimension >;
        switch( type )
        {
        case ComputerType::laplacian:
        case ComputerType::boundary_free_laplacian:
            return F::Q[j][j];
        case ComputerType::hessian:
        case ComputerType::boundary_free_hessian:
        {
            // Hessian rows list the axis second derivatives first, then the mixed pairs in the
            // order (0,1), (0,2), (1,2). In 2D, row 2 therefore gives Q[0][1] = 0.7.
            if( j < dimension )
            {
                return F::Q[j][j];
            }
            constexpr std::array< std::array< int, 2 >, 3 > pairs{ { { 0, 1 }, { 0, 2 },
                { 1, 2 } } };
            const auto& pair = pairs[j - dimension];
            return F::Q[pair[0]][pair[1]];
        }
        case ComputerType::curvature:
        case ComputerType::boundary_free_curvature:
        {
            // The integer step is turned into a physical vector, so that dividing by its squared
            // length matches the system's direction weight.
            const auto step = detail::curvature_direction< dimension >( j );
            std::array< double, dimension > v;
            for( local_index_t d = 0; d < dimension; d++ )
            {
                v[d] = step[d] * grid.cell_length_in_direction( d );
            }
            return F::directional( v );
        }
        }
        // This is reached only for a value outside the six kinds.
        return 0.;
    }

    local_index_t expected_nb_derivatives( ComputerType type, index_t dimension )
    {
        switch( type )
        {
        case ComputerType::laplacian:
        case ComputerType::boundary_free_laplacian:
            return static_cast< local_index_t >( dimension );
        case ComputerType::hessian:
        case ComputerType::boundary_free_hessian:
            // The count is d axis derivatives plus d(d-1)/2 mixed ones: 2 + 1 in 2D and 3 + 3 in
            // 3D.
            return dimension == 2 ? 3 : 6;
        default:
            // The curvature kinds have (3^d - 1)/2 directions.
            return dimension == 2 ? 4 : 13;
        }
    }

    template < index_t dimension >
    void check_rows_on_quadratic(
        ComputerType type, const std::array< index_t, dimension >& nb_vertices )
    {
        SCOPED_TRACE( absl::StrCat( "kind ", static_cast< int >( type ), ", ", dimension, "D" ) );
        const auto grid = test::create_anisotropic_grid< dimension >( nb_vertices );
        const Quadratic< dimension > f;
        const auto constraints =
            test::sampled_constraints< dimension >( *grid, grid->nb_vertices(), f );
        const auto owned_system =
            detail::create_fdm_system< dimension >( type, *grid, constraints );
        auto& system = *owned_system;
        // The matrix, right-hand side and triplets are only read after assembly.
        system.assemble();

        const auto n = grid->nb_vertices();
        const auto c = constraints.nb_value_constraints();
        const auto nb_derivatives = expected_nb_derivatives( type, dimension );
        // A 5x4 grid has 20 vertices, 14 of them on borders, which leaves 6 interior points.
        const auto nb_points = is_boundary_free( type ) ? n - grid->nb_vertices_on_borders() : n;
        ASSERT_EQ( system.nb_derivatives(), nb_derivatives );
        ASSERT_EQ( system.nb_points(), nb_points );
        ASSERT_EQ(
            system.matrix().rows(), static_cast< Eigen::Index >( nb_points * nb_derivatives + c ) );
        ASSERT_EQ( system.matrix().cols(), static_cast< Eigen::Index >( n ) );
        // Every entry of one assembly fits in the reservation made at construction.
        EXPECT_EQ( system.triplets().capacity(), system.triplets().size() );

        Eigen::VectorXd values( n );
        for( index_t v = 0; v < n; v++ )
        {
            values[v] = f( grid->point( v ) );
        }
        // Central second differences are exact on a quadratic, so the rows match up to rounding,
        // hence the 1e-9 tolerance.
        const Eigen::VectorXd rows = system.matrix() * values;
        const auto scale = std::sqrt( grid->cell_size() );
        for( index_t p = 0; p < nb_points; p++ )
        {
            for( local_index_t j = 0; j < nb_derivatives; j++ )
            {
                const auto row = system.derivative_row( p, j );
                EXPECT_NEAR( rows[row], scale * expected_derivative( type, j, *grid ), 1e-9 )
                    << "point " << p << ", derivative " << static_cast< int >( j );
            }
        }
        // Constraint rows interpolate a quadratic only approximately, but they hold
        // weight * value on the right.
        for( index_t k = 0; k < c; k++ )
        {
            EXPECT_EQ( system.rhs()[k], constraints.value_constraint_value( k ) );
        }
    }

    class EveryKind : public ::testing::TestWithParam< ComputerType >
    {
    };

    TEST_P( EveryKind, RowsGiveTheScaledSecondDerivativesOfAQuadratic )
    {
        check_rows_on_quadratic< 2 >( GetParam(), { 5, 4 } );
        check_rows_on_quadratic< 3 >( GetParam(), { 4, 5, 3 } );
    }

    // Data that every derivative row annihilates (multilinear for the axis-only rows,
    // affine otherwise) comes back exactly from scattered samples of it.
    template < index_t dimension >
    void check_reproduction(
        ComputerType type, const std::array< index_t, dimension >& nb_vertices )
    {
        SCOPED_TRACE( absl::StrCat( "kind ", static_cast< int >( type ), ", ", dimension, "D" ) );
        const auto grid = test::create_anisotropic_grid< dimension >( nb_vertices );
        // Laplacian rows only measure axis second derivatives, which vanish on the product term.
        // The other kinds have rows that do not vanish on it, so they get only the affine part.
        const bool multilinear =
            type == ComputerType::laplacian || type == ComputerType::boundary_free_laplacian;
        const std::function< double( const Point< dimension >& ) > f =
            [multilinear]( const Point< dimension >& x ) {
                double value = 1.5 + 0.8 * x.value( 0 ) - 1.2 * x.value( 1 );
                double product = 0.6;
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    // The d = 0 term adds nothing. This adds 0.25 x1 in 2D, and also 0.5 x2 in 3D.
                    value += 0.25 * d * x.value( d );
                    product *= x.value( d );
                }
                return multilinear ? value + product : value;
            };
        const auto constraints =
            test::sampled_constraints< dimension >( *grid, 4 * grid->nb_vertices(), f );
        auto computer = test::make_computer< dimension >( type, *grid, constraints );
        const auto function = computer->compute_scalar_function( "reproduced" );
        for( index_t v = 0; v < grid->nb_vertices(); v++ )
        {
            // A 1e-6 tolerance allows for the solver stopping on an estimated error rather than
            // solving exactly.
            EXPECT_NEAR( function.value( v ), f( grid->point( v ) ), 1e-6 ) << "vertex " << v;
        }
    }

    TEST_P( EveryKind, ReproducesDataItsRowsAnnihilate )
    {
        check_reproduction< 2 >( GetParam(), { 6, 5 } );
        check_reproduction< 3 >( GetParam(), { 4, 5, 3 } );
    }

    std::string kind_name( const ::testing::TestParamInfo< ComputerType >& info )
    {
        constexpr const char* names[] = { "laplacian", "hessian", "curvature",
            "boundary_free_laplacian", "boundary_free_hessian", "boundary_free_curvature" };
        // The names are indexed by the kind's integer value, which the factory tests fix at 0 to
        // 5.
        return names[static_cast< int >( info.param )];
    }

    // kind_name supplies the suffix of each instance's test name.
    INSTANTIATE_TEST_SUITE_P( ScalarFunctionComputers,
        EveryKind,
        ::testing::ValuesIn( test::ALL_COMPUTER_TYPES ),
        kind_name );
} // namespace
