/*
 * Builds triangulated surface fixtures: a surface from given points and triangles, a flat grid
 * patch with optional seeded jitter and a rigid transform, a zigzag folded strip together with its
 * flat coordinates, and a sphere cap. The grid-based builders share the cell-count check and
 * create_grid_triangles. That helper also computes adjacencies, so callers create and place every
 * vertex first and call it last. RigidTransform builds its matrix from an axis and angle with the
 * Rodrigues formula, then applies it row by row before adding the translation.
 */
#include "lumivar/testing/surface_fixtures.h"

#include <cmath>
#include <random>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/triangulated_surface_builder.h"

namespace ostrel
{
    namespace fixtures
    {
        namespace
        {
            constexpr double PI = 3.14159265358979323846;

            // mt19937's outputs are fixed by the standard; the mapping to [-1, 1] is ours, so
            // the numbers are the same everywhere (unlike std distributions).
            double signed_unit( std::mt19937& engine )
            {
                // mt19937 outputs lie in [0, 4294967295], so the division gives [0, 1] and the
                // scaling gives [−1, 1]. For example, 0 maps to −1 and the maximum maps to 1.
                return static_cast< double >( engine() ) / 4294967295.0 * 2. - 1.;
            }

            void check_cells( index_t nb_x, index_t nb_y, absl::string_view tag )
            {
                // The check throws before any surface is created, so no partial result escapes.
                if( nb_x == 0 || nb_y == 0 )
                {
                    throw LumivarException{ "[", tag, "] At least one cell on each axis" };
                }
            }

            // Triangles of the grid of cells, numbered as documented for the patch.
            void create_grid_triangles(
                TriangulatedSurfaceBuilder3D& builder, index_t nb_x, index_t nb_y )
            {
                builder.reserve_triangles( 2 * nb_x * nb_y );
                const auto row = nb_x + 1;
                for( index_t j = 0; j < nb_y; j++ )
                {
                    for( index_t i = 0; i < nb_x; i++ )
                    {
                        // Vertices are numbered row by row with row = nb_x + 1. For example, nb_x
                        // = 3 and cell (1, 2) give v00 = 9, v10 = 10, v01 = 13, v11 = 14.
                        const auto v00 = j * row + i;
                        const auto v10 = v00 + 1;
                        const auto v01 = v00 + row;
                        const auto v11 = v01 + 1;
                        // Both triangles share the diagonal v00–v11 and run counter-clockwise in
                        // the (i, j) plane. Since cells are visited in index order c, they become
                        // triangles 2c and 2c + 1.
                        builder.create_triangle( { v00, v10, v11 } );
                        builder.create_triangle( { v00, v11, v01 } );
                    }
                }
                // Computing adjacencies here means every grid builder gets them once all triangles
                // exist.
                builder.compute_polygon_adjacencies();
            }
        } // namespace

        RigidTransform RigidTransform::rotation_about_axis(
            const Vector3D& axis, double angle, const Vector3D& translation )
        {
            // Normalizing lets callers pass an axis of any nonzero length.
            const auto k = axis.normalize();
            const auto c = std::cos( angle );
            const auto s = std::sin( angle );
            const auto t = 1. - c;
            const auto x = k.value( 0 );
            const auto y = k.value( 1 );
            const auto z = k.value( 2 );
            RigidTransform transform;
            // The matrix is c·I + s·[k]× + t·k kᵀ. For example, the z axis with angle π/2 gives
            // rows (0, −1, 0), (1, 0, 0), (0, 0, 1), which turns +x into +y.
            transform.rotation = { { { { t * x * x + c, t * x * y - s * z, t * x * z + s * y } },
                { { t * x * y + s * z, t * y * y + c, t * y * z - s * x } },
                { { t * x * z - s * y, t * y * z + s * x, t * z * z + c } } } };
            transform.translation = translation;
            return transform;
        }

        Vector3D RigidTransform::rotate( const Vector3D& vector ) const
        {
            Vector3D result;
            for( local_index_t i = 0; i < 3; i++ )
            {
                // Entry i is row i of the matrix dotted with the vector, since the matrix is
                // stored by rows.
                result.set_value( i,
                    rotation[i][0] * vector.value( 0 ) + rotation[i][1] * vector.value( 1 )
                        + rotation[i][2] * vector.value( 2 ) );
            }
            return result;
        }

        Point3D RigidTransform::apply( const Point3D& point ) const
        {
            // The point is treated as an offset from the origin and rotated about the origin
            // before translating, so the order of the two steps matters.
            return rotate( Vector3D{ point } ) + translation;
        }

        std::unique_ptr< TriangulatedSurface3D > create_triangulated_surface(
            const std::vector< Point3D >& points,
            const std::vector< std::array< index_t, 3 > >& triangles )
        {
            auto surface = TriangulatedSurface3D::create();
            auto builder = TriangulatedSurfaceBuilder3D::create( *surface );
            for( const auto& point : points )
            {
                // Points are created in order, so the indices in triangles refer to positions in
                // points.
                builder->create_point( point );
            }
            for( const auto& triangle : triangles )
            {
                builder->create_triangle( triangle );
            }
            // Adjacencies are computed once, after all triangles exist.
            builder->compute_polygon_adjacencies();
            return surface;
        }

        std::unique_ptr< TriangulatedSurface3D > create_triangulated_patch(
            const TriangulatedPatchOptions& options )
        {
            const auto nb_x = options.nb_cells_x;
            const auto nb_y = options.nb_cells_y;
            check_cells( nb_x, nb_y, "create_triangulated_patch" );
            auto surface = TriangulatedSurface3D::create();
            auto builder = TriangulatedSurfaceBuilder3D::create( *surface );
            builder->create_vertices( ( nb_x + 1 ) * ( nb_y + 1 ) );
            // The engine is seeded once and drawn in a fixed order: row by row, x then y for each
            // interior vertex. So equal options give an identical patch, while changing the loop
            // order would change the layout.
            std::mt19937 engine{ options.seed };
            for( index_t j = 0; j <= nb_y; j++ )
            {
                for( index_t i = 0; i <= nb_x; i++ )
                {
                    auto x = static_cast< double >( i );
                    auto y = static_cast< double >( j );
                    // Border vertices skip both the jitter and the draws, which keeps the outline
                    // rectangular.
                    const auto interior = i > 0 && i < nb_x && j > 0 && j < nb_y;
                    if( interior && options.jitter != 0. )
                    {
                        x += options.jitter * signed_unit( engine );
                        y += options.jitter * signed_unit( engine );
                    }
                    const Point3D point{ { x * options.cell_size, y * options.cell_size, 0. } };
                    // The index matches the row-major numbering of create_grid_triangles, and the
                    // transform is applied after scaling and jitter.
                    builder->set_point( j * ( nb_x + 1 ) + i, options.transform.apply( point ) );
                }
            }
            create_grid_triangles( *builder, nb_x, nb_y );
            return surface;
        }

        FoldedStrip create_folded_strip( const FoldedStripOptions& options )
        {
            const auto nb_x = options.nb_cells_along;
            const auto nb_y = options.nb_cells_across;
            check_cells( nb_x, nb_y, "create_folded_strip" );
            // A zero count would otherwise divide by zero when each cell's panel is computed
            // below.
            if( options.cells_per_panel == 0 )
            {
                throw LumivarException{ "[create_folded_strip] At least one cell per panel" };
            }
            const auto size = options.cell_size;
            // Side view of the strip: column i of vertices sits at (along[i], height[i]).
            std::vector< double > along( nb_x + 1, 0. );
            std::vector< double > height( nb_x + 1, 0. );
            for( index_t i = 0; i < nb_x; i++ )
            {
                // Each cell's panel comes from integer division, and odd panels are tilted. For
                // example, with 3 cells per panel, cells 0–2 stay flat, 3–5 rise at fold_angle and
                // 6–8 are flat again. Every step has length size, so each cell keeps its unfolded
                // width.
                const auto panel = i / options.cells_per_panel;
                const auto angle = panel % 2 == 1 ? options.fold_angle : 0.;
                along[i + 1] = along[i] + size * std::cos( angle );
                height[i + 1] = height[i] + size * std::sin( angle );
            }
            FoldedStrip strip;
            strip.surface = TriangulatedSurface3D::create();
            auto builder = TriangulatedSurfaceBuilder3D::create( *strip.surface );
            builder->create_vertices( ( nb_x + 1 ) * ( nb_y + 1 ) );
            strip.unfolded.reserve( ( nb_x + 1 ) * ( nb_y + 1 ) );
            for( index_t j = 0; j <= nb_y; j++ )
            {
                for( index_t i = 0; i <= nb_x; i++ )
                {
                    const auto y = static_cast< double >( j ) * size;
                    builder->set_point(
                        j * ( nb_x + 1 ) + i, Point3D{ { along[i], y, height[i] } } );
                    // Entries are pushed in the same j-then-i order as the vertex index j(nb_x+1)
                    // + i, so unfolded[v] matches vertex v.
                    strip.unfolded.emplace_back(
                        std::array< double, 2 >{ static_cast< double >( i ) * size, y } );
                }
            }
            create_grid_triangles( *builder, nb_x, nb_y );
            return strip;
        }

        std::unique_ptr< TriangulatedSurface3D > create_sphere_cap(
            const SphereCapOptions& options )
        {
            const auto nb_rings = options.nb_rings;
            const auto nb_sectors = options.nb_sectors;
            // Fewer than three sectors cannot surround the pole with non-degenerate triangles.
            if( nb_rings == 0 || nb_sectors < 3 )
            {
                throw LumivarException{ "[create_sphere_cap] At least one ring and three "
                                        "sectors" };
            }
            auto surface = TriangulatedSurface3D::create();
            auto builder = TriangulatedSurfaceBuilder3D::create( *surface );
            const auto& center = options.center;
            // Vertex 0 is the pole, at polar angle 0.
            builder->create_point( center + Point3D{ { 0., 0., options.radius } } );
            for( index_t r = 1; r <= nb_rings; r++ )
            {
                // For example, cap_angle 1 with 4 rings puts ring 2 at polar angle 0.5 and the
                // last ring on the cap's border.
                const auto polar = options.cap_angle * r / nb_rings;
                for( index_t s = 0; s < nb_sectors; s++ )
                {
                    const auto azimuth = 2. * PI * s / nb_sectors;
                    builder->create_point( center
                        + Point3D{ { std::sin( polar ) * std::cos( azimuth ),
                              std::sin( polar ) * std::sin( azimuth ), std::cos( polar ) } }
                            * options.radius );
                }
            }
            const auto vertex = [nb_sectors]( index_t ring, index_t sector ) {
                // The modulo wraps sector nb_sectors back to 0, closing each ring. For example,
                // with 12 sectors, vertex(2, 12) = 1 + 12 + 0 = 13 = vertex(2, 0).
                return 1 + ( ring - 1 ) * nb_sectors + sector % nb_sectors;
            };
            // There are nb_sectors fan triangles plus 2·nb_sectors for each of the nb_rings − 1
            // bands, which totals nb_sectors(2·nb_rings − 1).
            builder->reserve_triangles( nb_sectors * ( 2 * nb_rings - 1 ) );
            for( index_t s = 0; s < nb_sectors; s++ )
            {
                // This fan joins the pole to consecutive vertices of ring 1, one triangle per
                // sector.
                builder->create_triangle( { 0, vertex( 1, s ), vertex( 1, s + 1 ) } );
            }
            for( index_t r = 1; r < nb_rings; r++ )
            {
                for( index_t s = 0; s < nb_sectors; s++ )
                {
                    const auto a = vertex( r, s );
                    const auto b = vertex( r, s + 1 );
                    const auto c = vertex( r + 1, s + 1 );
                    const auto d = vertex( r + 1, s );
                    // Each quad between rings r and r + 1 is split along a–c. Ring r + 1 is
                    // farther from the pole, which makes a, d, c and a, c, b counter-clockwise
                    // seen from outside.
                    builder->create_triangle( { a, d, c } );
                    builder->create_triangle( { a, c, b } );
                }
            }
            // Adjacencies are computed once, after the fan and all band triangles exist.
            builder->compute_polygon_adjacencies();
            return surface;
        }
    } // namespace fixtures
} // namespace ostrel
