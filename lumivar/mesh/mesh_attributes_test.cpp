/*
 * Checks that per-element and per-vertex attributes stay attached to their elements while meshes
 * grow and shrink. Each mesh and its builder are held together in a shared owner. Each element
 * kind is wrapped in an ElementKind whose closures reach the attribute manager, the element count,
 * the barycenter and three count-changing edits. The first test tags every element with its
 * barycenter and a flag derived from it, then compares those tags with fresh barycenters after
 * each edit. The second test records vertex indices and follows them through the renumbering that
 * vertex deletion returns.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/hybrid_solid_builder.h"
#include "lumivar/mesh/polygonal_surface_builder.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/testing/solid_fixtures.h"
#include "lumivar/testing/surface_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::NO_ID;
    using ostrel::Point2D;
    using ostrel::Point3D;

    // Puts a 2D point in the z = 0 plane, so every element kind can report its barycenter as a
    // Point3D; the 3D overload passes points through.
    Point3D lift( const Point2D& point )
    {
        return Point3D{ { point.value( 0 ), point.value( 1 ), 0. } };
    }

    Point3D lift( const Point3D& point )
    {
        return point;
    }

    // Every other flag set, starting with the first.
    std::vector< bool > every_other( index_t nb )
    {
        // For nb = 5 the flags are true at 0, 2 and 4, so deleting with them removes ceil(nb / 2)
        // elements.
        std::vector< bool > flags( nb, false );
        for( index_t i = 0; i < nb; i += 2 )
        {
            flags[i] = true;
        }
        return flags;
    }

    // One kind of element of one mesh, reached through the operations the test needs.
    struct ElementKind
    {
        std::string name;
        // The closures capture references into the mesh and builder held by owner, so they stay
        // valid only while some copy of this ElementKind lives.
        std::function< ostrel::AttributeManager&() > manager;
        std::function< index_t() > nb_elements;
        // The element's identity: the mean of its vertex points, which follow the mesh.
        std::function< Point3D( index_t ) > barycenter;
        // Each operation changes the element count.
        std::function< void() > create_elements;
        std::function< void() > delete_elements;
        std::function< void() > delete_vertices;
        // Keeps the mesh and its builder alive.
        std::shared_ptr< void > owner;
    };

    // Holds a mesh and its builder on the heap; builder is declared after mesh, so it is destroyed
    // first, while the mesh it edits still exists.
    template < typename Mesh, typename Builder >
    struct Owned
    {
        std::unique_ptr< Mesh > mesh;
        std::unique_ptr< Builder > builder;
    };

    template < typename Mesh, typename Builder >
    std::shared_ptr< Owned< Mesh, Builder > > own( std::unique_ptr< Mesh > mesh )
    {
        auto owned = std::make_shared< Owned< Mesh, Builder > >();
        // The builder is made from the mesh before the unique_ptr moves; moving the pointer leaves
        // the mesh object where it is, so whatever the builder keeps of it stays good.
        owned->builder = Builder::create( *mesh );
        owned->mesh = std::move( mesh );
        return owned;
    }

    ElementKind curve_edges()
    {
        auto curve = ostrel::EdgedCurve3D::create();
        auto owned = own< ostrel::EdgedCurve3D, ostrel::EdgedCurveBuilder3D >( std::move( curve ) );
        auto& mesh = *owned->mesh;
        auto& builder = *owned->builder;
        // A chain of 8 points and 7 edges; x, x squared and 1 / (1 + x) give each edge a distinct
        // barycenter.
        for( index_t k = 0; k < 8; k++ )
        {
            const auto x = static_cast< double >( k );
            builder.create_point( Point3D{ { x, x * x, 1. / ( 1. + x ) } } );
            if( k > 0 )
            {
                builder.create_edge( k - 1, k );
            }
        }
        return { "EdgedCurve3D edges",
            [&mesh]() -> ostrel::AttributeManager& { return mesh.edge_attribute_manager(); },
            [&mesh] { return mesh.nb_edges(); },
            [&mesh]( index_t e ) { return mesh.segment( e ).barycenter(); },
            [&builder] {
                // Adds a ninth point joined to vertex 0, then an edge 2-5 between existing points:
                // 7 edges become 9.
                builder.create_edge( builder.create_point( Point3D{ { -1, 2, 3 } } ), 0 );
                builder.create_edge( 2, 5 );
            },
            [&builder, &mesh] { builder.delete_edges( every_other( mesh.nb_edges() ) ); },
            [&builder, &mesh] {
                // With edges 0, 2, 4, 6 and 8 of the 9 deleted, the survivors are 1-2, 3-4, 5-6
                // and 8-0 as first created, so vertex 3, if still numbered 3, lies on one of them.
                std::vector< bool > flags( mesh.nb_vertices(), false );
                flags[3] = true;
                builder.delete_vertices( flags );
            },
            owned };
    }

    // Wraps the polygons of a triangulated or polygonal surface; the same closures serve both
    // because the template calls the same polygon members on either mesh.
    template < typename Surface, typename Builder >
    ElementKind surface_polygons( std::unique_ptr< Surface > surface, std::string name )
    {
        auto owned = own< Surface, Builder >( std::move( surface ) );
        auto& mesh = *owned->mesh;
        auto& builder = *owned->builder;
        return { std::move( name ),
            [&mesh]() -> ostrel::AttributeManager& { return mesh.polygon_attribute_manager(); },
            [&mesh] { return mesh.nb_polygons(); },
            [&mesh]( index_t p ) { return lift( mesh.polygon_barycenter( p ) ); },
            [&builder, &mesh] {
                // Two triangles: one on the last, third-last and fifth-last vertices, one on
                // vertices 0, 4 and 2; on the 12-vertex quad grid the first uses 11, 9 and 7.
                const auto n = mesh.nb_vertices();
                builder.create_polygon( std::vector< index_t >{ n - 1, n - 3, n - 5 } );
                builder.create_polygon( std::vector< index_t >{ 0, 4, 2 } );
            },
            [&builder, &mesh] { builder.delete_polygons( every_other( mesh.nb_polygons() ) ); },
            [&builder, &mesh] {
                std::vector< bool > flags( mesh.nb_vertices(), false );
                flags[6] = true;
                builder.delete_vertices( flags );
            },
            owned };
    }

    // Builds a 4 by 3 lattice of points, vertex 4j + i at (i + 0.1 j, 1.5 j), and the 6 quads
    // between them.
    std::unique_ptr< ostrel::PolygonalSurface2D > quad_grid()
    {
        auto surface = ostrel::PolygonalSurface2D::create();
        auto builder = ostrel::PolygonalSurfaceBuilder2D::create( *surface );
        for( index_t j = 0; j < 3; j++ )
        {
            for( index_t i = 0; i < 4; i++ )
            {
                builder->create_point( Point2D{ { i + 0.1 * j, j * 1.5 } } );
            }
        }
        for( index_t j = 0; j < 2; j++ )
        {
            for( index_t i = 0; i < 3; i++ )
            {
                const auto v = 4 * j + i;
                // Quads go counter-clockwise, lower-left corner first: for j = 0, i = 0 this is 0,
                // 1, 5, 4.
                builder->create_polygon( std::vector< index_t >{ v, v + 1, v + 5, v + 4 } );
            }
        }
        return surface;
    }

    // A row of three unit cubes.
    std::unique_ptr< ostrel::HybridSolid3D > cube_row()
    {
        auto solid = ostrel::HybridSolid3D::create();
        auto builder = ostrel::HybridSolidBuilder3D::create( *solid );
        for( index_t k = 0; k < 2; k++ )
        {
            for( index_t j = 0; j < 2; j++ )
            {
                for( index_t i = 0; i < 4; i++ )
                {
                    builder->create_point( Point3D{ { static_cast< double >( i ),
                        static_cast< double >( j ), static_cast< double >( k ) } } );
                }
            }
        }
        // Vertex index of lattice point (i, j, k), matching the creation loop with i fastest: v(1,
        // 1, 1) = 1 + 4 * 3 = 13.
        const auto v = []( index_t i, index_t j, index_t k ) {
            return i + 4 * ( j + 2 * k );
        };
        for( index_t i = 0; i < 3; i++ )
        {
            // Corners follow the hexahedron numbering, bottom face counter-clockwise and then the
            // vertex above each; for i = 0 this is 0 1 5 4 8 9 13 12.
            builder->create_hexahedron( { v( i, 0, 0 ), v( i + 1, 0, 0 ), v( i + 1, 1, 0 ),
                v( i, 1, 0 ), v( i, 0, 1 ), v( i + 1, 0, 1 ), v( i + 1, 1, 1 ), v( i, 1, 1 ) } );
        }
        // Adjacencies are computed after all three cubes exist; cube 1 shares a face with each of
        // the other two.
        builder->compute_polyhedron_adjacencies();
        return solid;
    }

    // Chooses which element set of a solid an ElementKind covers: the polyhedra themselves, or the
    // edges or facets the solid keeps once they are enabled.
    enum struct SolidElement
    {
        polyhedra,
        edges,
        facets
    };

    // New polyhedra of the solid's kind on the first vertices and two new points.
    void create_polyhedra( ostrel::SolidMeshBuilder3D& builder, ostrel::SolidMesh3D& mesh )
    {
        // The two new points take the next vertex indices, so the new polyhedra mix them with
        // original vertices 0 to 5.
        const auto a = builder.create_point( Point3D{ { -1, -2, -3 } } );
        const auto b = builder.create_point( Point3D{ { -2, -1, -0.5 } } );
        // The builder's dynamic type picks the polyhedron shape; a builder of neither kind makes
        // the reference cast below throw std::bad_cast.
        if( auto* tetrahedral = dynamic_cast< ostrel::TetrahedralSolidBuilder3D* >( &builder ) )
        {
            tetrahedral->create_tetrahedron( { a, 0, 1, 2 } );
            tetrahedral->create_tetrahedron( { a, b, 1, 0 } );
            return;
        }
        auto& hybrid = dynamic_cast< ostrel::HybridSolidBuilder3D& >( builder );
        hybrid.create_hexahedron( { a, b, 0, 1, 2, 3, 4, 5 } );
        // Polyhedron 0 is still an original cube here, since creation runs before any deletion, so
        // it must report the 8 vertices of a hexahedron.
        EXPECT_EQ( mesh.nb_polyhedron_vertices( 0 ), 8 );
    }

    template < typename Solid >
    ElementKind solid_elements(
        std::unique_ptr< Solid > solid, SolidElement element, std::string name )
    {
        // create_polyhedra relies on this builder's dynamic type being the tetrahedral or hybrid
        // one to pick a shape.
        auto owned = own< Solid, ostrel::SolidMeshBuilder3D >( std::move( solid ) );
        auto& mesh = *owned->mesh;
        auto& builder = *owned->builder;
        std::function< ostrel::AttributeManager&() > manager;
        std::function< index_t() > nb_elements;
        std::function< Point3D( index_t ) > barycenter;
        switch( element )
        {
        case SolidElement::polyhedra:
            manager = [&mesh]() -> ostrel::AttributeManager& {
                return mesh.polyhedron_attribute_manager();
            };
            nb_elements = [&mesh] {
                return mesh.nb_polyhedra();
            };
            barycenter = [&mesh]( index_t p ) {
                return mesh.polyhedron_barycenter( p );
            };
            break;
        case SolidElement::edges:
            // Edges must be enabled before their attribute manager and count are read; enabling
            // happens once here, before any edit.
            mesh.enable_edges();
            manager = [&mesh]() -> ostrel::AttributeManager& {
                return mesh.edges().edge_attribute_manager();
            };
            nb_elements = [&mesh] {
                return mesh.edges().nb_edges();
            };
            barycenter = [&mesh]( index_t e ) {
                return mesh.edge_barycenter( mesh.edges().edge_vertices( e ) );
            };
            break;
        case SolidElement::facets:
            mesh.enable_facets();
            manager = [&mesh]() -> ostrel::AttributeManager& {
                return mesh.facets().facet_attribute_manager();
            };
            nb_elements = [&mesh] {
                return mesh.facets().nb_facets();
            };
            barycenter = [&mesh]( index_t f ) {
                Point3D sum;
                const auto vertices = mesh.facets().facet_vertices( f );
                for( const auto v : vertices )
                {
                    sum += mesh.point( v );
                }
                return sum / static_cast< double >( vertices.size() );
            };
            break;
        }
        return { std::move( name ), manager, nb_elements, barycenter,
            [&builder, &mesh] { create_polyhedra( builder, mesh ); },
            [&builder, &mesh] { builder.delete_polyhedra( every_other( mesh.nb_polyhedra() ) ); },
            [&builder, &mesh] {
                // Every kind edits polyhedra and vertex 9, whatever element it covers, so edges
                // and facets are expected to follow those edits.
                std::vector< bool > flags( mesh.nb_vertices(), false );
                flags[9] = true;
                builder.delete_vertices( flags );
            },
            owned };
    }

    // Nine kinds: the curve's edges, the polygons of two surfaces, and the polyhedra, edges and
    // facets of each of two solids.
    std::vector< ElementKind > element_kinds()
    {
        std::vector< ElementKind > kinds;
        kinds.push_back( curve_edges() );
        ostrel::fixtures::TriangulatedPatchOptions patch;
        patch.nb_cells_x = 3;
        patch.nb_cells_y = 2;
        patch.jitter = 0.2;
        kinds.push_back(
            surface_polygons< ostrel::TriangulatedSurface3D, ostrel::TriangulatedSurfaceBuilder3D >(
                ostrel::fixtures::create_triangulated_patch( patch ),
                "TriangulatedSurface3D polygons" ) );
        kinds.push_back(
            surface_polygons< ostrel::PolygonalSurface2D, ostrel::PolygonalSurfaceBuilder2D >(
                quad_grid(), "PolygonalSurface2D polygons" ) );
        const std::vector< std::pair< SolidElement, std::string > > elements{
            { SolidElement::polyhedra, "polyhedra" }, { SolidElement::edges, "edges" },
            { SolidElement::facets, "facets" }
        };
        for( const auto& element : elements )
        {
            // Each solid kind gets a freshly built mesh, so one kind's edits never reach
            // another's.
            kinds.push_back( solid_elements( ostrel::fixtures::create_tetrahedral_box( 2 ),
                element.first, "TetrahedralSolid3D " + element.second ) );
            kinds.push_back(
                solid_elements( cube_row(), element.first, "HybridSolid3D " + element.second ) );
        }
        return kinds;
    }

    // Default tag for new elements, far from every point of the test meshes, so an element left
    // untagged cannot match its barycenter.
    const Point3D unset{ { -1e9, -1e9, -1e9 } };

    // A flag that depends on the element's identity, so that it can be checked anywhere.
    bool flag_of( const Point3D& point )
    {
        // Example: (0, 0, 0) gives 0.3 mod 2 < 1, true; (1, 0, 0) gives 7.3 mod 2 = 1.3, false; so
        // flags vary from element to element.
        return std::fmod( std::fabs( 7. * point.value( 0 ) + 13. * point.value( 1 )
                              + 29. * point.value( 2 ) + 0.3 ),
                   2. )
            < 1.;
    }

    // Every element holds its own identity (set before and carried through the changes).
    void expect_identities( const ElementKind& kind,
        const ostrel::VariableAttribute< Point3D >& tags,
        const ostrel::VariableAttribute< bool >& flags )
    {
        // The manager and both attributes must have resized with the mesh before any value is
        // compared.
        const auto nb = kind.nb_elements();
        ASSERT_EQ( kind.manager().nb_elements(), nb );
        ASSERT_EQ( tags.nb_elements(), nb );
        ASSERT_EQ( flags.nb_elements(), nb );
        for( index_t e = 0; e < nb; e++ )
        {
            // Tags were set from barycenters, so an element whose value moved to another index
            // shows a different point; 1e-12 allows for rounding in the means.
            EXPECT_TRUE( tags.value( e ).inexact_equal( kind.barycenter( e ), 1e-12 ) )
                << "element " << e << ": " << tags.value( e ).string() << " held for "
                << kind.barycenter( e ).string();
            EXPECT_EQ( flags.value( e ), flag_of( kind.barycenter( e ) ) ) << "element " << e;
        }
    }

    void tag_from( const ElementKind& kind,
        index_t first,
        ostrel::VariableAttribute< Point3D >& tags,
        ostrel::VariableAttribute< bool >& flags )
    {
        // Tags elements from first to the end; with first set to the old count, only newly created
        // elements are written.
        for( auto e = first; e < kind.nb_elements(); e++ )
        {
            tags.set_value( e, kind.barycenter( e ) );
            flags.set_value( e, flag_of( kind.barycenter( e ) ) );
        }
    }

    TEST( MeshAttributes, ElementAttributesStayInStep )
    {
        for( const auto& kind : element_kinds() )
        {
            SCOPED_TRACE( kind.name );
            // New entries take the defaults unset and true, which the check after create_elements
            // expects.
            auto tags =
                kind.manager().find_or_create_attribute< ostrel::VariableAttribute, Point3D >(
                    "tag", unset );
            auto flags = kind.manager().find_or_create_attribute< ostrel::VariableAttribute, bool >(
                "flag", true );
            const auto nb_initial = kind.nb_elements();
            // Every kind must start non-empty, or tag_from would have nothing to record.
            ASSERT_GT( nb_initial, 0u );
            ASSERT_EQ( tags->nb_elements(), nb_initial );
            tag_from( kind, 0, *tags, *flags );

            // New elements are numbered after the others, with default values.
            kind.create_elements();
            const auto nb_created = kind.nb_elements();
            ASSERT_GT( nb_created, nb_initial );
            ASSERT_EQ( tags->nb_elements(), nb_created );
            // Before tagging, every new slot must still hold the defaults, not a value copied from
            // another element.
            for( auto e = nb_initial; e < nb_created; e++ )
            {
                EXPECT_EQ( tags->value( e ), unset );
                EXPECT_TRUE( flags->value( e ) );
            }
            tag_from( kind, nb_initial, *tags, *flags );
            expect_identities( kind, *tags, *flags );

            // Deletions keep each remaining value on its element.
            kind.delete_elements();
            // Deletion must shrink the count; expect_identities then fails if a surviving value
            // ended up on another element.
            ASSERT_LT( kind.nb_elements(), nb_created );
            expect_identities( kind, *tags, *flags );
            const auto nb_before_vertices = kind.nb_elements();
            kind.delete_vertices();
            ASSERT_LT( kind.nb_elements(), nb_before_vertices );
            expect_identities( kind, *tags, *flags );
        }
    }

    // Each vertex keeps its values through creations and deletions of vertices.
    struct VertexCase
    {
        std::string name;
        std::function< ostrel::AttributeManager&() > manager;
        std::function< index_t() > create_vertex;
        // Returns the old-to-new vertex map, with NO_ID for each deleted vertex, as the check at
        // the end of the test reads it.
        std::function< std::vector< index_t >( const std::vector< bool >& ) > delete_vertices;
        std::shared_ptr< void > owner;
    };

    // Same owner scheme as own and ElementKind: the closures hold references that owner keeps
    // alive.
    template < typename Mesh, typename Builder >
    VertexCase vertex_case( std::unique_ptr< Mesh > mesh_in, std::string name )
    {
        auto owned = own< Mesh, Builder >( std::move( mesh_in ) );
        auto& mesh = *owned->mesh;
        auto& builder = *owned->builder;
        return { std::move( name ),
            [&mesh]() -> ostrel::AttributeManager& { return mesh.vertex_attribute_manager(); },
            [&builder] { return builder.create_vertex(); },
            [&builder](
                const std::vector< bool >& flags ) { return builder.delete_vertices( flags ); },
            owned };
    }

    TEST( MeshAttributes, VertexAttributesStayInStep )
    {
        std::vector< VertexCase > cases;
        auto curve = ostrel::EdgedCurve2D::create();
        {
            // This builder lives only inside the block, and is gone before vertex_case makes a
            // second builder for the same curve.
            auto builder = ostrel::EdgedCurveBuilder2D::create( *curve );
            for( index_t k = 0; k < 5; k++ )
            {
                builder->create_point( Point2D{ { static_cast< double >( k ), 1. } } );
                if( k > 0 )
                {
                    builder->create_edge( k - 1, k );
                }
            }
        }
        cases.push_back( vertex_case< ostrel::EdgedCurve2D, ostrel::EdgedCurveBuilder2D >(
            std::move( curve ), "EdgedCurve2D" ) );
        cases.push_back(
            vertex_case< ostrel::TriangulatedSurface3D, ostrel::TriangulatedSurfaceBuilder3D >(
                ostrel::fixtures::create_triangulated_patch( {} ), "TriangulatedSurface3D" ) );
        cases.push_back(
            vertex_case< ostrel::PolygonalSurface2D, ostrel::PolygonalSurfaceBuilder2D >(
                quad_grid(), "PolygonalSurface2D" ) );
        cases.push_back(
            vertex_case< ostrel::TetrahedralSolid3D, ostrel::TetrahedralSolidBuilder3D >(
                ostrel::fixtures::create_tetrahedral_box( 1 ), "TetrahedralSolid3D" ) );
        cases.push_back( vertex_case< ostrel::HybridSolid3D, ostrel::HybridSolidBuilder3D >(
            cube_row(), "HybridSolid3D" ) );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.name );
            // New vertices take NO_ID, which the check below reads for the first created vertex.
            auto ids =
                test.manager().find_or_create_attribute< ostrel::VariableAttribute, index_t >(
                    "id", NO_ID );
            const auto first = test.create_vertex();
            test.create_vertex();
            const auto nb = test.manager().nb_elements();
            // With nb of at least 6, indices 0, nb / 2 and nb - 1 are three distinct vertices, so
            // exactly three are deleted.
            ASSERT_GE( nb, 6u );
            ASSERT_EQ( ids->nb_elements(), nb );
            EXPECT_EQ( ids->value( first ), NO_ID );
            for( index_t v = 0; v < nb; v++ )
            {
                ids->set_value( v, v );
            }
            // Example: the curve ends with 7 vertices, so vertices 0, 3 and 6 go and 4 remain.
            std::vector< bool > to_delete( nb, false );
            to_delete[0] = true;
            to_delete[nb - 1] = true;
            to_delete[nb / 2] = true;
            const auto old2new = test.delete_vertices( to_delete );
            ASSERT_EQ( test.manager().nb_elements(), nb - 3 );
            for( index_t v = 0; v < nb; v++ )
            {
                // Each surviving vertex must carry its old index as id at its new place, whatever
                // order the renumbering uses.
                if( old2new[v] != NO_ID )
                {
                    EXPECT_EQ( ids->value( old2new[v] ), v );
                }
            }
        }
    }
} // namespace
