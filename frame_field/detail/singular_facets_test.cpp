#include "frame_field/detail/singular_facets.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_field/detail/frame_matching.h"
#include "frame_field/detail/parameterization_edge.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization_test_support.h"
#include "lumivar/mesh/solid_edges.h"
#include "lumivar/mesh/solid_facets.h"

namespace
{
    using namespace ostrel;
    using Values = std::vector< std::array< double, 3 > >;

    constexpr double PI{ 3.14159265358979323846 };

    // Per vertex, the coordinates of its position along its frame's axes, over size; reduced
    // to [-0.5, 0.5] when asked (values known modulo 1, as a solve gives them).
    Values values_of_frames( const FrameField& frame_field, double size, bool reduced )
    {
        const auto& solid = frame_field.solid();
        Values values( solid.nb_vertices() );
        for( index_t v = 0; v < solid.nb_vertices(); v++ )
        {
            for( local_index_t d = 0; d < 3; d++ )
            {
                const Vector3D position{ solid.point( v ) };
                const auto value = frame_field.frame( v ).direction( d ).dot( position ) / size;
                values[v][d] = reduced ? value - std::round( value ) : value;
            }
        }
        return values;
    }

    struct RegularCase
    {
        std::string name;
        std::uint32_t permutation_seed;
        bool reduced;
    };

    // Values that follow the edges: every facet is regular by both tests; the jumps are 0
    // when the values are not reduced, whole numbers that add up around every facet when
    // they are.
    TEST( SingularFacets, ValuesFollowingTheEdgesAreRegular )
    {
        const std::vector< RegularCase > cases{
            { "same frames", 0, false },
            { "same frames, reduced values", 0, true },
            { "permuted frames, reduced values", 9, true },
        };
        constexpr double size{ 0.8 };
        for( const auto& regular : cases )
        {
            SCOPED_TRACE( regular.name );
            auto model = fixtures::parameterization_box( { { 3, 2, 2 } }, 0.7 );
            FrameField frame_field{ model.brep };
            if( regular.permutation_seed != 0 )
            {
                fixtures::permute_frames( frame_field, regular.permutation_seed );
            }
            const auto& solid = frame_field.solid();
            solid.enable_edges();
            solid.enable_facets();
            const auto values = values_of_frames( frame_field, size, regular.reduced );
            if( !regular.reduced )
            {
                for( index_t e = 0; e < solid.edges().nb_edges(); e++ )
                {
                    const auto& ends = solid.edges().edge_vertices( e );
                    EXPECT_EQ( detail::edge_integer_jump(
                                   frame_field, values, 1. / size, ends[0], ends[1] ),
                        Vector3D{} );
                }
            }
            for( index_t f = 0; f < solid.facets().nb_facets(); f++ )
            {
                ASSERT_FALSE( detail::is_frame_singular( frame_field, f ) );
                ASSERT_FALSE(
                    detail::is_parameterization_singular( frame_field, values, 1. / size, f ) );
            }
        }
    }

    Frame3D turned_about_z( double degrees )
    {
        const auto angle = degrees * PI / 180.;
        Frame3D frame;
        frame.set_direction( 0, Vector3D{ { std::cos( angle ), std::sin( angle ), 0 } } );
        frame.set_direction( 1, Vector3D{ { -std::sin( angle ), std::cos( angle ), 0 } } );
        return frame;
    }

    // Frames 0, 30 and 60 degrees about axis 2 at the facet's vertices: the matchings
    // w0 -> w1 and w1 -> w2 keep the axes, w2 -> w0 exchanges 0 and 1, and the facet is
    // singular by the frame test. A facet with frames 0 and 30 degrees only is not.
    TEST( SingularFacets, FramesTurningAQuarterAroundAFacetAreSingular )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        FrameField frame_field{ model.brep };
        const auto& solid = frame_field.solid();
        solid.enable_facets();
        const auto facet = solid.facets().facet_vertices( 0 );
        frame_field.set_frame( facet[1], turned_about_z( 30 ) );
        frame_field.set_frame( facet[2], turned_about_z( 60 ) );
        const detail::FrameMatching closing{ frame_field.frame( facet[2] ),
            frame_field.frame( facet[0] ) };
        EXPECT_EQ( closing.axis( 0 ), 1 );
        EXPECT_EQ( closing.axis( 1 ), 0 );
        EXPECT_TRUE( detail::is_frame_singular( frame_field, 0 ) );

        frame_field.set_frame( facet[2], turned_about_z( 30 ) );
        EXPECT_FALSE( detail::is_frame_singular( frame_field, 0 ) );
    }

    struct JumpCase
    {
        // values[a] - values[b] + E(a, b) along axis 0, for an edge one unit long.
        double departure;
        double jump;
    };

    // Halves round away from zero.
    TEST( SingularFacets, RoundsJumpsHalfAwayFromZero )
    {
        const std::vector< JumpCase > cases{
            { 0.5, 1. },
            { -0.5, -1. },
            { 0.4999, 0. },
            { -0.4999, 0. },
            { 1.5, 2. },
            { 0.6, 1. },
        };
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        // Grid points (0, 0, 0) and (1, 0, 0) with the same frames: E(a, b) = (1, 0, 0).
        const index_t a{ 0 };
        const index_t b{ 1 };
        for( const auto& jump_case : cases )
        {
            SCOPED_TRACE( jump_case.departure );
            Values values( frame_field.solid().nb_vertices(), { { 0., 0., 0. } } );
            values[b][0] = 1. - jump_case.departure;
            const auto jump = detail::edge_integer_jump( frame_field, values, 1., a, b );
            EXPECT_EQ( jump, ( Vector3D{ { jump_case.jump, 0., 0. } } ) );
        }
    }

    // Along axis 0: values[w0] - values[w1] + E(w0, w1) = 0.6 and values[w1] - values[w2]
    // + E(w1, w2) = -0.2 give the jumps 1, 0 and round(0.4) = 0 from w0 to w2: they do not
    // add up and the facet is singular; the frame test passes it.
    TEST( SingularFacets, JumpsThatDoNotAddUpAreSingular )
    {
        auto model = fixtures::parameterization_box( { { 2, 2, 2 } }, 1. );
        const FrameField frame_field{ model.brep };
        const auto& solid = frame_field.solid();
        solid.enable_facets();
        const auto w = solid.facets().facet_vertices( 3 );
        auto values = values_of_frames( frame_field, 1., false );
        const auto edge01 = solid.point( w[1] ).value( 0 ) - solid.point( w[0] ).value( 0 );
        const auto edge12 = solid.point( w[2] ).value( 0 ) - solid.point( w[1] ).value( 0 );
        values[w[0]][0] = 0.;
        values[w[1]][0] = edge01 - 0.6;
        values[w[2]][0] = values[w[1]][0] + edge12 + 0.2;
        EXPECT_EQ( detail::edge_integer_jump( frame_field, values, 1., w[0], w[1] ),
            ( Vector3D{ { 1., 0., 0. } } ) );
        EXPECT_EQ( detail::edge_integer_jump( frame_field, values, 1., w[1], w[2] ), Vector3D{} );
        EXPECT_EQ( detail::edge_integer_jump( frame_field, values, 1., w[0], w[2] ), Vector3D{} );
        EXPECT_FALSE( detail::is_frame_singular( frame_field, 3 ) );
        EXPECT_TRUE( detail::is_parameterization_singular( frame_field, values, 1., 3 ) );
    }
} // namespace
