/*
 * Checks the element types. Segments keep their vertex order and derive length, direction and
 * midpoint, and barycenters are vertex means. The 3D triangle normal follows the right-hand rule
 * and is empty for flat triangles. Plane keeps a unit normal whose constant puts in-plane points
 * at zero, while a zero, tiny or NaN normal throws Point's division message.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/basic_objects.h"

namespace
{
    ostrel::Point3D p3( double x, double y, double z )
    {
        return ostrel::Point3D{ { x, y, z } };
    }

    TEST( Segment, KeepsItsVerticesInOrder )
    {
        const ostrel::Segment1D segment1{ ostrel::Point1D{ { 5.4 } }, ostrel::Point1D{ { 5. } } };
        EXPECT_EQ( segment1.vertices()[0], ostrel::Point1D{ { 5.4 } } );
        EXPECT_EQ( segment1.vertices()[1], ostrel::Point1D{ { 5. } } );
        // The reversed segment has direction 5 - 5.4 = -0.4 but positive length 0.4. NEAR is used
        // because 5.4 is inexact in binary.
        EXPECT_NEAR( segment1.length(), 0.4, 1e-15 );
        EXPECT_NEAR( segment1.direction().value( 0 ), -0.4, 1e-15 );
        EXPECT_EQ( segment1.barycenter(), ostrel::Point1D{ { 5.2 } } );

        const ostrel::Segment2D segment2{ ostrel::Point2D{ { 1., 1. } },
            ostrel::Point2D{ { 4., 5. } } };
        // A 3-4-5 triangle makes the length exactly 5.
        EXPECT_EQ( segment2.length(), 5. );
        EXPECT_EQ( segment2.direction(), ( ostrel::Vector2D{ { 3., 4. } } ) );
        EXPECT_EQ( segment2.barycenter(), ( ostrel::Point2D{ { 2.5, 3. } } ) );

        const ostrel::Segment3D segment3{ p3( 1., 2., 3. ), p3( 1., 2., 3. ) };
        // Coincident vertices give zero length and a zero direction, without throwing.
        EXPECT_EQ( segment3.length(), 0. );
        EXPECT_EQ( segment3.direction(), ostrel::Vector3D{} );
        EXPECT_EQ( segment3.barycenter(), p3( 1., 2., 3. ) );
    }

    TEST( Triangle, BarycenterIsTheVertexMean )
    {
        const ostrel::Triangle2D triangle2{ ostrel::Point2D{ { 0., 0. } },
            ostrel::Point2D{ { 3., 0. } }, ostrel::Point2D{ { 0., 6. } } };
        // (0 + 3 + 0) / 3 = 1 and (0 + 0 + 6) / 3 = 2.
        EXPECT_EQ( triangle2.barycenter(), ( ostrel::Point2D{ { 1., 2. } } ) );
        EXPECT_EQ( triangle2.vertices()[1], ( ostrel::Point2D{ { 3., 0. } } ) );

        const ostrel::Triangle3D triangle3{ p3( 0., 0., 3. ), p3( 3., 0., 0. ), p3( 0., 3., 0. ) };
        EXPECT_EQ( triangle3.barycenter(), p3( 1., 1., 1. ) );
    }

    TEST( Triangle, NormalFollowsTheVertexOrder )
    {
        const auto x = p3( 1., 0., 0. );
        const auto y = p3( 0., 1., 0. );
        const auto origin = p3( 0., 0., 0. );
        // Going origin, x, y turns counterclockwise seen from +z, so the normal is +z. Swapping x
        // and y gives -z.
        EXPECT_EQ(
            ostrel::Triangle3D( origin, x, y ).normal(), ( ostrel::Vector3D{ { 0., 0., 1. } } ) );
        EXPECT_EQ(
            ostrel::Triangle3D( origin, y, x ).normal(), ( ostrel::Vector3D{ { 0., 0., -1. } } ) );

        const auto slanted =
            ostrel::Triangle3D( p3( 2., 0., 0. ), p3( 0., 2., 0. ), p3( 0., 0., 2. ) ).normal();
        ASSERT_TRUE( slanted );
        const double third = 1. / std::sqrt( 3. );
        EXPECT_NEAR( slanted->value( 0 ), third, 1e-15 );
        EXPECT_NEAR( slanted->value( 1 ), third, 1e-15 );
        EXPECT_NEAR( slanted->value( 2 ), third, 1e-15 );

        // Thin but not flat: still a normal.
        const auto thin = ostrel::Triangle3D( origin, x, p3( 0.5, 1e-6, 0. ) ).normal();
        // The area is 5e-7, well above 1e-12 times a longest edge squared near 1.
        ASSERT_TRUE( thin );
        EXPECT_NEAR( thin->value( 2 ), 1., 1e-12 );
    }

    TEST( Triangle, FlatTriangleHasNoNormal )
    {
        const auto a = p3( 1., 2., 3. );
        // The cases are all vertices equal, two equal, then collinear. Then thin relative to size,
        // with area 5e-14, and absolutely tiny, with area 5e-33.
        EXPECT_FALSE( ostrel::Triangle3D( a, a, a ).normal() );
        EXPECT_FALSE( ostrel::Triangle3D( a, a, p3( 2., 2., 3. ) ).normal() );
        EXPECT_FALSE(
            ostrel::Triangle3D( p3( 0., 0., 0. ), p3( 1., 1., 1. ), p3( 3., 3., 3. ) ).normal() );
        // Flat relative to its size.
        EXPECT_FALSE( ostrel::Triangle3D( p3( 0., 0., 0. ), p3( 1., 0., 0. ), p3( 0.5, 1e-13, 0. ) )
                          .normal() );
        // Too small to give a direction.
        EXPECT_FALSE(
            ostrel::Triangle3D( p3( 0., 0., 0. ), p3( 1e-16, 0., 0. ), p3( 0., 1e-16, 0. ) )
                .normal() );
        // A NaN vertex makes the measure not a number, which counts as flat.
        EXPECT_FALSE(
            ostrel::Triangle3D( p3( 0., 0., 0. ), p3( std::nan( "" ), 0., 0. ), p3( 0., 1., 0. ) )
                .normal() );
    }

    TEST( Tetrahedron, BarycenterIsTheVertexMean )
    {
        const ostrel::Tetrahedron tetrahedron{ p3( 0., 0., 0. ), p3( 4., 0., 0. ), p3( 0., 4., 0. ),
            p3( 0., 0., 8. ) };
        EXPECT_EQ( tetrahedron.barycenter(), p3( 1., 1., 2. ) );
        EXPECT_EQ( tetrahedron.vertices()[3], p3( 0., 0., 8. ) );
    }

    TEST( Plane, NormalIsUnitAndConstantPutsThePlaneAtZero )
    {
        const ostrel::Plane plane{ ostrel::Vector3D{ { 0., 0., 2. } }, p3( 1., 2., 3. ) };
        // (0, 0, 2) normalises to (0, 0, 1), and the constant is -(1 · 3) = -3.
        EXPECT_EQ( plane.normal(), ( ostrel::Vector3D{ { 0., 0., 1. } } ) );
        EXPECT_EQ( plane.origin(), p3( 1., 2., 3. ) );
        EXPECT_EQ( plane.plane_constant(), -3. );

        std::mt19937 generator{ 3 };
        std::uniform_real_distribution< double > coordinate{ -5., 5. };
        const ostrel::Vector3D normal{ { 1., -2., 0.5 } };
        const auto origin = p3( 0.3, 4., -1. );
        const ostrel::Plane slanted{ normal, origin };
        EXPECT_NEAR( slanted.normal().length(), 1., 1e-15 );
        // The unit normal dotted with the original normal gives the original's length.
        EXPECT_NEAR( slanted.normal().dot( normal ), normal.length(), 1e-14 );
        for( int i = 0; i < 20; i++ )
        {
            // origin plus a vector orthogonal to the normal lies in the plane.
            const ostrel::Vector3D random{ { coordinate( generator ), coordinate( generator ),
                coordinate( generator ) } };
            // normal × random is orthogonal to the normal, so adding it to the origin stays in the
            // plane up to rounding.
            const auto in_plane = origin + normal.cross( random );
            EXPECT_NEAR(
                slanted.normal().dot( ostrel::Vector3D{ in_plane } ) + slanted.plane_constant(), 0.,
                1e-12 );
        }
    }

    TEST( Plane, ZeroNormalThrowsTheDivisionMessage )
    {
        // A zero normal, one of length 1e-31 not above 1e-30, and one with a NaN component must
        // each throw.
        for( const auto& normal : { ostrel::Vector3D{}, ostrel::Vector3D{ { 1e-31, 0., 0. } },
                 ostrel::Vector3D{ { std::nan( "" ), 0., 1. } } } )
        {
            try
            {
                ostrel::Plane{ normal, p3( 0., 0., 0. ) };
                ADD_FAILURE() << "no exception for " << normal.string();
            }
            catch( const ostrel::LumivarException& error )
            {
                EXPECT_STREQ( error.what(),
                    "[Point::operator/] Cannot divide Point by something close to zero" );
            }
        }
    }
} // namespace
