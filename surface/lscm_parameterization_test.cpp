/*
 * Tests compute_LSCM_parameterization by reading back the vertex attribute it writes. Surfaces
 * that lie flat without stretching must come out as a direct similarity of their known flat
 * layout: a tilted, jittered patch at very small and very large scales, and a folded strip. A
 * sphere cap must keep every triangle's orientation. Other tests check that a vertex of no
 * triangle keeps its plane projection, and how an existing attribute of the same type or of
 * another type is treated. The last test checks that each degenerate input throws its own message
 * and leaves the attributes as they were.
 */
#include "surface/lscm_parameterization.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/testing/surface_fixtures.h"
#include "surface/fenric_surface.h"

namespace
{
    using ostrel::index_t;
    using ostrel::Point2D;
    using ostrel::Point3D;
    using ostrel::fixtures::create_triangulated_surface;

    // This is the exact text the attribute manager throws when the name is held by an attribute of
    // another value type. It is compared character for character, so any change to that text
    // breaks the test.
    constexpr auto FIND_OR_CREATE_MESSAGE =
        "[AttributeManager::find_or_create_attribute] Do not instantiate an attribute if an "
        "instantiated attribute of the same name with different storage already exists.";

    // Copies the named Point2D attribute into a vector indexed by vertex, so that runs can be
    // compared as plain values after the surface changes.
    std::vector< Point2D > uv_values(
        const ostrel::TriangulatedSurface3D& surface, const std::string& name )
    {
        const auto attribute = surface.vertex_attribute_manager().find_attribute< Point2D >( name );
        std::vector< Point2D > values;
        for( index_t v = 0; v < surface.nb_vertices(); v++ )
        {
            values.push_back( attribute->value( v ) );
        }
        return values;
    }

    template < ostrel::index_t dimension >
    double distance( const ostrel::Point< dimension >& a, const ostrel::Point< dimension >& b )
    {
        return ostrel::Vector< dimension >{ a, b }.length();
    }

    // Twice the signed area of triangle t laid out at the points.
    double signed_area( const ostrel::TriangulatedSurface3D& surface,
        const std::vector< Point2D >& points,
        index_t t )
    {
        const auto& p0 = points[surface.polygon_vertex( { t, 0 } )];
        const ostrel::Vector2D e1{ p0, points[surface.polygon_vertex( { t, 1 } )] };
        const ostrel::Vector2D e2{ p0, points[surface.polygon_vertex( { t, 2 } )] };
        // This is the z component of e1 × e2, which is positive when the triangle's vertices run
        // counterclockwise in the layout.
        return e1.value( 0 ) * e2.value( 1 ) - e1.value( 1 ) * e2.value( 0 );
    }

    // The map from the reference layout to the result is a similarity that keeps the
    // orientation: all pairwise distances scale by one factor and no triangle turns over.
    void expect_direct_similarity( const ostrel::TriangulatedSurface3D& surface,
        const std::vector< Point2D >& reference,
        const std::vector< Point2D >& result )
    {
        const auto nb_vertices = surface.nb_vertices();
        // The factor comes from vertices 0 and 1, which must be apart in the reference. Every
        // other pair is checked against it, so a shear or uneven stretch shows as a mismatch; a
        // reflection shows as a sign change below.
        const auto scale =
            distance( result[0], result[1] ) / distance( reference[0], reference[1] );
        EXPECT_GT( scale, 0 );
        for( index_t a = 0; a < nb_vertices; a++ )
        {
            for( index_t b = a + 1; b < nb_vertices; b++ )
            {
                // The tolerance is multiplied by the factor, so the check is relative to whatever
                // size the map came out at.
                EXPECT_NEAR( distance( result[a], result[b] ),
                    scale * distance( reference[a], reference[b] ), 1e-7 * scale )
                    << "vertices " << a << " and " << b;
            }
        }
        for( index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            // The two signed areas have the same sign only if the triangle keeps its orientation,
            // so a mirrored map makes every product negative.
            EXPECT_GT( signed_area( surface, result, t ) * signed_area( surface, reference, t ), 0 )
                << "triangle " << t;
        }
    }

    // (x, y) of every vertex of a surface in the plane z = 0.
    std::vector< Point2D > plane_coordinates( const ostrel::TriangulatedSurface3D& flat )
    {
        // Used as the reference layout: the untransformed patch lies in z = 0, so its (x, y) is
        // already a layout without distortion.
        std::vector< Point2D > result;
        for( index_t v = 0; v < flat.nb_vertices(); v++ )
        {
            result.push_back(
                Point2D{ { flat.point( v ).value( 0 ), flat.point( v ).value( 1 ) } } );
        }
        return result;
    }

    class ComputeLSCMParameterization : public testing::Test
    {
    protected:
        // Runs once before the suite's tests, so the library and its mesh layer are ready before
        // any surface is built.
        static void SetUpTestSuite()
        {
            ostrel::FenricSurface::initialize();
        }
    };

    TEST_F( ComputeLSCMParameterization, TiltedPlanarPatchOfAnySizeIsMappedBySimilarity )
    {
        // Far below and far above 1, the triangles' normals and coefficients are judged
        // relative to the surface's size; the largest scale keeps every square finite.
        for( const auto scale : { 1e-300, 1e-15, 1., 1e77, 1e150 } )
        {
            // Adds the scale to every failure reported in this iteration.
            SCOPED_TRACE( scale );
            ostrel::fixtures::TriangulatedPatchOptions options;
            options.nb_cells_x = 6;
            options.nb_cells_y = 4;
            options.cell_size = 0.5;
            options.jitter = 0.2;
            options.seed = 7;
            // The flat patch is built at the unit cell size and with no transform, and it serves
            // as the reference at every scale.
            const auto flat = ostrel::fixtures::create_triangulated_patch( options );
            options.cell_size = 0.5 * scale;
            // Only the cell size and the transform change. The tilted patch is therefore compared
            // as the flat one scaled, turned about the axis (1, -2, 0.5) and moved by (3, -1, 2)
            // times the scale, so its placement relative to its size is the same at every scale.
            options.transform = ostrel::fixtures::RigidTransform::rotation_about_axis(
                ostrel::Vector3D{ { 1, -2, 0.5 } }, 0.9, ostrel::Vector3D{ { 3, -1, 2 } } * scale );
            const auto tilted = ostrel::fixtures::create_triangulated_patch( options );

            ostrel::compute_LSCM_parameterization( *tilted, "uv" );
            // Compared at the unit scale, where the test's own squares do not underflow.
            auto uv = uv_values( *tilted, "uv" );
            for( auto& point : uv )
            {
                // At scale 1e-300, a distance near 1e-300 has a square near 1e-600, which is below
                // the smallest double, so lengths would come out as zero without this rescaling.
                point = point * ( 1 / scale );
            }
            expect_direct_similarity( *tilted, plane_coordinates( *flat ), uv );
        }
    }

    TEST_F( ComputeLSCMParameterization, FoldedStripIsMappedBySimilarityOfItsUnfolding )
    {
        // A strip bent along folds has no stretch to spread. LSCM is therefore expected to
        // reproduce the unfolded layout that the fixture supplies, up to a similarity.
        ostrel::fixtures::FoldedStripOptions options;
        options.nb_cells_along = 12;
        options.nb_cells_across = 3;
        options.cells_per_panel = 3;
        options.fold_angle = 0.7;
        const auto strip = ostrel::fixtures::create_folded_strip( options );
        ostrel::compute_LSCM_parameterization( *strip.surface, "uv" );
        expect_direct_similarity(
            *strip.surface, strip.unfolded, uv_values( *strip.surface, "uv" ) );
    }

    TEST_F( ComputeLSCMParameterization, SphereCapIsMappedWithoutTurningTriangles )
    {
        ostrel::fixtures::SphereCapOptions options;
        options.cap_angle = 1.2;
        options.nb_rings = 6;
        options.nb_sectors = 16;
        const auto cap = ostrel::fixtures::create_sphere_cap( options );
        ostrel::compute_LSCM_parameterization( *cap, "uv" );
        const auto uv = uv_values( *cap, "uv" );
        for( index_t t = 0; t < cap->nb_polygons(); t++ )
        {
            // Each triangle must be counterclockwise in the map; the test checks the sign directly
            // rather than against a reference layout.
            EXPECT_GT( signed_area( *cap, uv, t ), 0 ) << "triangle " << t;
        }
    }

    TEST_F( ComputeLSCMParameterization, VertexOfNoTriangleKeepsItsProjection )
    {
        // In the plane z = 0 the plane coordinates are ((x + y), (y - x)) / sqrt(2).
        ostrel::fixtures::TriangulatedPatchOptions options;
        options.jitter = 0.1;
        auto patch = ostrel::fixtures::create_triangulated_patch( options );
        // This reference run happens before the two extra vertices exist.
        ostrel::compute_LSCM_parameterization( *patch, "alone" );
        const auto alone = uv_values( *patch, "alone" );
        const auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *patch );
        // (7, 3, 5) projects to (7 + 3, 3 - 7) / sqrt(2) = (10, -4) / sqrt(2); z is dropped
        // because the mean plane is z = 0.
        builder->create_point( Point3D{ { 7, 3, 5 } } );
        // Far away, it takes no part in the mean plane, the pins or the map's placement.
        builder->create_point( Point3D{ { -1e150, 3e150, 0 } } );
        // This is the index of the first added vertex; the second one follows it.
        const auto unused = patch->nb_vertices() - 2;

        ostrel::compute_LSCM_parameterization( *patch, "uv" );
        const auto uv = uv_values( *patch, "uv" );
        EXPECT_NEAR( uv[unused].value( 0 ), 10 / std::sqrt( 2. ), 1e-12 );
        EXPECT_NEAR( uv[unused].value( 1 ), -4 / std::sqrt( 2. ), 1e-12 );
        // (-1e150 + 3e150, 3e150 + 1e150) / sqrt(2) = (2e150, 4e150) / sqrt(2). The input's
        // squares, near 1e301, stay finite, so it passes the range check.
        EXPECT_DOUBLE_EQ( uv[unused + 1].value( 0 ), 2e150 / std::sqrt( 2. ) );
        EXPECT_DOUBLE_EQ( uv[unused + 1].value( 1 ), 4e150 / std::sqrt( 2. ) );
        for( index_t v = 0; v < unused; v++ )
        {
            // Exact equality: vertices of no triangle must not move the triangles' vertices, not
            // even by rounding.
            EXPECT_EQ( uv[v], alone[v] ) << "vertex " << v;
        }
    }

    TEST_F( ComputeLSCMParameterization, AttributeIsReusedAndOverwritten )
    {
        ostrel::fixtures::SphereCapOptions options;
        const auto cap = ostrel::fixtures::create_sphere_cap( options );
        auto& manager = cap->vertex_attribute_manager();
        // The attribute is created beforehand with the default (9, 9), so the call has to reuse it
        // rather than create a new one.
        const auto existing =
            manager.find_or_create_attribute< ostrel::VariableAttribute, Point2D >(
                "uv", Point2D{ { 9, 9 } } );
        const auto names = manager.attribute_names();

        ostrel::compute_LSCM_parameterization( *cap, "uv" );
        const auto first = uv_values( *cap, "uv" );
        for( index_t v = 0; v < cap->nb_vertices(); v++ )
        {
            // No vertex may be left at the default, because every value is written. Each value is
            // then set to (-1, -1), so the second run must rewrite them all.
            EXPECT_NE( first[v], existing->default_value() );
            existing->set_value( v, Point2D{ { -1, -1 } } );
        }

        ostrel::compute_LSCM_parameterization( *cap, "uv" );
        EXPECT_EQ( manager.find_attribute< Point2D >( "uv" ).get(), existing.get() );
        // The second run ignores the values it finds and reproduces the first run exactly, and no
        // attribute is added beside uv.
        EXPECT_EQ( uv_values( *cap, "uv" ), first );
        EXPECT_EQ( manager.attribute_names(), names );
    }

    TEST_F( ComputeLSCMParameterization, AttributeOfAnotherTypeIsLeftAlone )
    {
        ostrel::fixtures::SphereCapOptions options;
        const auto cap = ostrel::fixtures::create_sphere_cap( options );
        const auto weights =
            cap->vertex_attribute_manager()
                .find_or_create_attribute< ostrel::VariableAttribute, double >( "uv", 0.5 );
        // Vertex 3 gets a value that differs from the default, so any write to the attribute would
        // show.
        weights->set_value( 3, 4. );
        try
        {
            ostrel::compute_LSCM_parameterization( *cap, "uv" );
            ADD_FAILURE() << "no exception";
        }
        catch( const ostrel::LumivarException& error )
        {
            // The error comes from the attribute manager itself, not from the solver's own checks.
            EXPECT_STREQ( error.what(), FIND_OR_CREATE_MESSAGE );
        }
        EXPECT_EQ(
            cap->vertex_attribute_manager().find_attribute< double >( "uv" ).get(), weights.get() );
        // Neither the changed value nor the default was overwritten.
        EXPECT_EQ( weights->value( 3 ), 4. );
        EXPECT_EQ( weights->value( 0 ), 0.5 );
    }

    TEST_F( ComputeLSCMParameterization, DegenerateInputIsRejectedBeforeAnyChange )
    {
        // Each case pairs one degenerate surface with the exact message expected from it.
        struct Case
        {
            const char* name;
            std::vector< Point3D > points;
            std::vector< std::array< index_t, 3 > > triangles;
            std::string message;
        };
        // These unit points build the cases; scaling x and y gives the tiny and huge coordinates.
        const Point3D o{ { 0, 0, 0 } };
        const Point3D x{ { 1, 0, 0 } };
        const Point3D y{ { 0, 1, 0 } };
        const Point3D z{ { 0, 0, 1 } };
        // Vertices 1 and 4 are both x, so triangle (1, 3, 4) has a zero edge. Edges near 1e-170
        // multiply to about 1e-340, which is below the smallest double. 1e308 squared exceeds the
        // largest double, about 1.8e308. Vertices of no triangle are checked too. o, x and 2x lie
        // on one line, so the only triangle has no normal. (0, 1, 2) faces +z while (1, 0, 3),
        // with the same area 1/2, faces -z, so their normals sum to zero.
        const std::vector< Case > cases{
            { "no vertex", {}, {},
                "[LSCM::solve] The surface needs at least three vertices, it has 0" },
            { "two vertices", { o, x }, {},
                "[LSCM::solve] The surface needs at least three vertices, it has 2" },
            { "no triangle", { o, x, y }, {}, "[LSCM::solve] The surface has no triangle" },
            { "two vertices at one point", { o, x, y, z, x }, { { 0, 1, 2 }, { 1, 3, 4 } },
                "[LSCM::solve] Triangle 1 has an edge of zero length" },
            { "one vertex twice", { o, x, y, z }, { { 0, 1, 2 }, { 1, 3, 3 } },
                "[LSCM::solve] Triangle 1 has an edge of zero length" },
            { "a triangle whose edge lengths multiply to zero against the surface's size",
                { o, x, y, x * 1e-170, y * 1e-170 }, { { 0, 1, 2 }, { 0, 3, 4 } },
                "[LSCM::solve] Triangle 1 has coefficients that are not finite (edges too "
                "short or too long)" },
            { "a coordinate whose square overflows", { x * 1e308, x * -1e308, y }, { { 0, 1, 2 } },
                "[LSCM::solve] Vertex 0 has a coordinate out of range, 1e+308: its square "
                "overflows" },
            { "a vertex of no triangle whose square overflows",
                { o, x, y, Point3D{ { 0, 1e300, 0 } } }, { { 0, 1, 2 } },
                "[LSCM::solve] Vertex 3 has a coordinate out of range, 1e+300: its square "
                "overflows" },
            { "a vertex of no triangle at the largest double",
                { o, x, y, z, Point3D{ { 0, 0, -std::numeric_limits< double >::max() } } },
                { { 0, 1, 2 } },
                "[LSCM::solve] Vertex 4 has a coordinate out of range, -1.79769e+308: its "
                "square overflows" },
            { "a point of a triangle that is not a number", { o, x, Point3D{ { NAN, 0, 0 } } },
                { { 0, 1, 2 } }, "[LSCM::solve] Vertex 2 has a coordinate that is not finite" },
            { "vertex 0, of no triangle, not a number", { Point3D{ { 0, NAN, 0 } }, o, x, y },
                { { 1, 2, 3 } }, "[LSCM::solve] Vertex 0 has a coordinate that is not finite" },
            { "another vertex of no triangle infinite", { o, x, y, Point3D{ { 0, 0, -INFINITY } } },
                { { 0, 1, 2 } }, "[LSCM::solve] Vertex 3 has a coordinate that is not finite" },
            { "three distinct points on a line: no triangle has a normal", { o, x, x * 2, y },
                { { 0, 1, 2 } },
                "[LSCM::solve] The surface's triangles define no plane: none of them has a "
                "normal" },
            { "normals that cancel out", { o, x, y, Point3D{ { 1, 1, 0 } } },
                { { 0, 1, 2 }, { 1, 0, 3 } },
                "[LSCM::solve] The surface's triangles define no plane: their normals add up "
                "to zero" },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            // One surface is built per case, and both passes use it.
            const auto surface = create_triangulated_surface( test.points, test.triangles );
            // The pass without the attribute must run first, because it checks that a failure
            // creates none. The second pass then adds the attribute to check that its values
            // survive.
            for( const auto with_attribute : { false, true } )
            {
                if( with_attribute )
                {
                    surface->vertex_attribute_manager()
                        .find_or_create_attribute< ostrel::VariableAttribute, Point2D >(
                            "uv", Point2D{ { 2, 3 } } );
                }
                try
                {
                    ostrel::compute_LSCM_parameterization( *surface, "uv" );
                    ADD_FAILURE() << "no exception";
                }
                catch( const ostrel::LumivarException& error )
                {
                    // Compares the text, since the expected message is a std::string.
                    EXPECT_EQ( error.what(), test.message );
                }
                // After a failure, uv exists only if the test created it.
                EXPECT_EQ(
                    surface->vertex_attribute_manager().attribute_exists( "uv" ), with_attribute );
                if( with_attribute )
                {
                    for( const auto& value : uv_values( *surface, "uv" ) )
                    {
                        // Every vertex still holds the (2, 3) the attribute was created with.
                        EXPECT_EQ( value, Point2D( { 2, 3 } ) );
                    }
                }
            }
        }
    }

} // namespace
