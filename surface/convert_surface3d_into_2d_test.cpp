/*
 * Tests convert_surface3d_into_2d on surfaces built by surface_with_uv. It checks that points,
 * triangle vertices and adjacencies carry over and that "uv" itself is not copied. It also checks
 * that the adjacency across a shared edge holds both ways, and that a missing or wrongly typed
 * attribute throws while leaving the input's attribute list unchanged.
 */
#include "surface/convert_surface3d_into_2d.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "surface/fenric_surface.h"

namespace
{
    using ostrel::index_t;
    using ostrel::Point2D;
    using ostrel::Point3D;

    // Compared with STREQ, so any change in the manager's wording breaks the test.
    constexpr auto FIND_ATTRIBUTE_MESSAGE =
        "[AttributeManager::find_attribute] You have to create an attribute before using it. "
        "See find_or_create_attribute method and derived classes of ReadOnlyAttribute.";

    // A surface of the given vertices (at (v, 2v, 3v)) and triangles, with adjacencies, and
    // the Point2D vertex attribute "uv" holding the given values.
    std::unique_ptr< ostrel::TriangulatedSurface3D > surface_with_uv(
        const std::vector< Point2D >& uv, const std::vector< std::array< index_t, 3 > >& triangles )
    {
        auto surface = ostrel::TriangulatedSurface3D::create();
        auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
        for( index_t v = 0; v < uv.size(); v++ )
        {
            // The 3D positions differ from the uv values, so the checks prove that the result
            // takes uv rather than the 3D coordinates.
            builder->create_point( Point3D{ { 1. * v, 2. * v, 3. * v } } );
        }
        for( const auto& triangle : triangles )
        {
            builder->create_triangle( triangle );
        }
        // Run after every triangle exists, so each shared edge finds its neighbour.
        builder->compute_polygon_adjacencies();
        auto attribute =
            surface->vertex_attribute_manager()
                .find_or_create_attribute< ostrel::VariableAttribute, Point2D >( "uv", Point2D{} );
        for( index_t v = 0; v < uv.size(); v++ )
        {
            attribute->set_value( v, uv[v] );
        }
        return surface;
    }

    class ConvertSurface3DInto2D : public testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // Runs once, before the first test of this suite.
            ostrel::FenricSurface::initialize();
        }
    };

    TEST_F( ConvertSurface3DInto2D, SameVerticesTrianglesAndAdjacencies )
    {
        struct Case
        {
            const char* name;
            std::vector< Point2D > uv;
            std::vector< std::array< index_t, 3 > > triangles;
        };
        // "empty" covers zero vertices and triangles. The vertex at (-4, 7.5) belongs to no
        // triangle and must still be carried over.
        const std::vector< Case > cases{
            { "empty", {}, {} },
            { "one triangle", { Point2D{ { 0, 0 } }, Point2D{ { 1, 0 } }, Point2D{ { 0, 1 } } },
                { { 0, 1, 2 } } },
            { "two triangles sharing an edge, one unused vertex",
                { Point2D{ { 0, 0 } }, Point2D{ { 1, 0 } }, Point2D{ { 0, 1 } },
                    Point2D{ { 1, 1 } }, Point2D{ { -4, 7.5 } } },
                { { 0, 1, 2 }, { 1, 3, 2 } } },
        };
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            const auto surface = surface_with_uv( test.uv, test.triangles );
            const auto flat = ostrel::convert_surface3d_into_2d( *surface, "uv" );
            // ASSERT ends the case on a count mismatch, so the loops below never index past the
            // result.
            ASSERT_EQ( flat->nb_vertices(), test.uv.size() );
            for( index_t v = 0; v < test.uv.size(); v++ )
            {
                EXPECT_EQ( flat->point( v ), test.uv[v] );
            }
            ASSERT_EQ( flat->nb_polygons(), test.triangles.size() );
            for( index_t p = 0; p < test.triangles.size(); p++ )
            {
                for( index_t k = 0; k < 3; k++ )
                {
                    EXPECT_EQ( flat->polygon_vertex( { p, k } ), test.triangles[p][k] );
                    // Compared with the input's own adjacency, so border edges must stay empty
                    // too.
                    EXPECT_EQ(
                        flat->polygon_adjacent( { p, k } ), surface->polygon_adjacent( { p, k } ) );
                }
            }
            // Only positions are taken from the attribute; the result's attribute manager does not
            // get "uv".
            EXPECT_FALSE( flat->vertex_attribute_manager().attribute_exists( "uv" ) );
        }
    }

    TEST_F( ConvertSurface3DInto2D, AdjacencyKeptBothWaysAcrossTheSharedEdge )
    {
        const auto surface = surface_with_uv(
            { Point2D{ { 0, 0 } }, Point2D{ { 1, 0 } }, Point2D{ { 0, 1 } }, Point2D{ { 1, 1 } } },
            { { 0, 1, 2 }, { 1, 3, 2 } } );
        const auto flat = ostrel::convert_surface3d_into_2d( *surface, "uv" );
        // Edge 1 of triangle 0 joins vertices 1 and 2; edge 2 of triangle 1 joins 2 and 1.
        const std::vector< absl::optional< index_t > > expected{ absl::nullopt, 1, absl::nullopt,
            absl::nullopt, absl::nullopt, 0 };
        for( index_t p = 0; p < 2; p++ )
        {
            for( index_t e = 0; e < 3; e++ )
            {
                // Index 3p + e: entry 1 is triangle 0, edge 1, which faces triangle 1, and entry 5
                // is triangle 1, edge 2, which faces triangle 0.
                EXPECT_EQ( flat->polygon_adjacent( { p, e } ), expected[3 * p + e] );
            }
        }
    }

    TEST_F( ConvertSurface3DInto2D, MissingAttributeThrowsAndChangesNothing )
    {
        const auto surface = surface_with_uv(
            { Point2D{ { 0, 0 } }, Point2D{ { 1, 0 } }, Point2D{ { 0, 1 } } }, { { 0, 1, 2 } } );
        // "weight" exists but holds doubles, so looking it up as Point2D must fail the same way as
        // a missing name.
        surface->vertex_attribute_manager()
            .find_or_create_attribute< ostrel::VariableAttribute, double >( "weight", 1. );
        const auto names = surface->vertex_attribute_manager().attribute_names();
        for( const auto* name : { "missing", "weight" } )
        {
            SCOPED_TRACE( name );
            try
            {
                ostrel::convert_surface3d_into_2d( *surface, name );
                ADD_FAILURE() << "no exception";
            }
            catch( const ostrel::LumivarException& error )
            {
                EXPECT_STREQ( error.what(), FIND_ATTRIBUTE_MESSAGE );
            }
            // Checked after each attempt, so no attribute is added even by a failed conversion.
            EXPECT_EQ( surface->vertex_attribute_manager().attribute_names(), names );
        }
    }
} // namespace
