/*
 * Writes the per-vertex parameter values of a frame field's solid into parameterization attributes
 * on a BRep's Blocks, Surfaces and Lines. save runs in a fixed order: Block entries are created or
 * grown, Block facets are flagged from the solid's singular facets, and every tetrahedron with no
 * singular facet gets its four corners. Surface triangles then take two coordinates from a
 * neighbouring Block tetrahedron whose corners share a whole level on the third axis. Lines take
 * one coordinate in the same way from a Surface triangle. Each step reads attributes the step
 * before it wrote, so the order of save cannot change.
 */
#include "frame_field/detail/parameterization_result.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <absl/container/inlined_vector.h>

#include "frame_field/detail/frame_matching.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/detail/tetrahedron_cells.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/model/component_mesh_elements.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            // A coordinate counts as whole when it lies strictly within this distance of its
            // rounded value.
            constexpr double INTEGER_TOLERANCE{ 1e-6 };

            // Axes are tried in order, so the lowest shared axis wins. Example: points (2.0000001,
            // 0.3) and (1.9999999, 0.7) both round to 2 within tolerance on axis 0, which is
            // returned; axis 1 is never checked.
            template < index_t dimension, std::size_t nb_points >
            absl::optional< local_index_t > first_shared_integer_axis(
                const std::array< Point< dimension >, nb_points >& points )
            {
                for( local_index_t d = 0; d < dimension; d++ )
                {
                    // The level comes from the first point, and the loop below checks that point
                    // too, so its own tolerance still applies.
                    const auto level = std::round( points[0].value( d ) );
                    bool shared{ true };
                    for( const auto& point : points )
                    {
                        const auto x = point.value( d );
                        const auto rounded = std::round( x );
                        // Written so that a value that is not a number is no level.
                        if( !( std::fabs( x - rounded ) < INTEGER_TOLERANCE ) || rounded != level )
                        {
                            shared = false;
                            break;
                        }
                    }
                    if( shared )
                    {
                        return d;
                    }
                }
                // No axis on which every point sits on one integer.
                return absl::nullopt;
            }

            // The local vertex, among the first three of the polygon, that is the vertex.
            absl::optional< local_index_t > local_triangle_vertex(
                const SurfaceMesh3D& mesh, index_t polygon, index_t vertex )
            {
                // Corners hold three entries, so at most the first three vertices are searched; a
                // vertex past them is reported as absent.
                const auto nb_vertices =
                    std::min< local_index_t >( 3, mesh.nb_polygon_vertices( polygon ) );
                for( local_index_t k = 0; k < nb_vertices; k++ )
                {
                    if( mesh.polygon_vertex( { polygon, k } ) == vertex )
                    {
                        return k;
                    }
                }
                return absl::nullopt;
            }

            // The parameters that a component gives the corners of an element of its
            // boundary (a triangle's 3 in 3D, an edge's 2 in 2D), and the axis on which they
            // all lie on one whole level.
            template < index_t dimension >
            struct Level
            {
                // In the component's own parameters, in the order of the boundary element's
                // vertices as the caller gives them.
                std::array< Point< dimension >, dimension > corners;
                // Index of the coordinate on which every corner rounds to the same whole number.
                local_index_t axis;
            };

            using SurfaceLevel = Level< 3 >;
            using LineLevel = Level< 2 >;

            // The level of the corners when they share one, nothing otherwise.
            template < index_t dimension >
            absl::optional< Level< dimension > > whole_level(
                const std::array< Point< dimension >, dimension >& corners )
            {
                // shared_integer_axis has overloads only for two 2D points and three 3D points,
                // the only Level sizes used here.
                const auto axis = shared_integer_axis( corners );
                if( !axis )
                {
                    return absl::nullopt;
                }
                return Level< dimension >{ corners, axis.value() };
            }

            // The ids of the components of the first range, then of the second.
            template < typename First, typename Second >
            std::vector< uuid > component_ids( First&& first, Second&& second )
            {
                // The order is kept, and callers use it as the order of preference among
                // components.
                std::vector< uuid > ids;
                for( const auto& component : first )
                {
                    ids.push_back( component.id() );
                }
                for( const auto& component : second )
                {
                    ids.push_back( component.id() );
                }
                return ids;
            }

            // Adds the attribute pair, create( component ), of each component that has no
            // entry yet. Built before insertion: no entry is ever left without its pair.
            template < typename Entries, typename Components, typename Create >
            void create_missing_entries(
                Entries& entries, Components&& components, const Create& create )
            {
                for( const auto& component : components )
                {
                    // Entries already present keep their attributes, so a repeated save rewrites
                    // values but creates nothing twice.
                    if( !entries.contains( component.id() ) )
                    {
                        auto attributes = create( component );
                        entries.emplace( component.id(), std::move( attributes ) );
                    }
                }
            }

            // A pair that its mesh no longer holds (see delete_attributes) does not follow the
            // mesh: give it the elements the mesh has gained since, with the default value,
            // so that every element of the mesh can be written.
            template < typename T >
            void cover_mesh_elements( VariableAttribute< T >& attribute, index_t nb_elements )
            {
                // Only grows; an attribute longer than the mesh keeps its extra values.
                if( attribute.nb_elements() < nb_elements )
                {
                    attribute.resize( nb_elements );
                }
            }

            // The corners that the Block gives the Surface's triangle: those of the first
            // tetrahedron behind it none of whose facets is singular, when they lie on one
            // whole level.
            absl::optional< SurfaceLevel > block_level( const BRep& brep,
                const Block3D& block,
                const ParameterizationAttributes< 3 >& block_entry,
                const Surface3D& surface,
                index_t polygon )
            {
                const auto& block_mesh = block.get_mesh();
                // Each item pairs a tetrahedron facet lying behind the Surface polygon with the
                // Block vertices that match it.
                const auto facets =
                    block_vertices_from_surface_polygon( brep, block, surface, polygon );
                const BlockPolyhedronFacet* chosen{ nullptr };
                for( const auto& facet : facets )
                {
                    // fill_block_corners writes no corners for a tetrahedron with a singular
                    // facet, so its stored corners are not taken.
                    if( !has_singular_facet( block_mesh, *block_entry.singularities,
                            facet.polyhedron_facet.polyhedron_id ) )
                    {
                        chosen = &facet;
                        break;
                    }
                }
                // Every tetrahedron behind the polygon touches a singularity.
                if( chosen == nullptr )
                {
                    return absl::nullopt;
                }
                const auto tetrahedron = chosen->polyhedron_facet.polyhedron_id;
                const auto& tetrahedron_corners = block_entry.corners->value( tetrahedron );
                std::array< Point3D, 3 > corners;
                for( local_index_t k = 0; k < 3; k++ )
                {
                    // The Block vertex must belong to the tetrahedron, or value() fails. j selects
                    // which of the tetrahedron's four stored corners this vertex has.
                    const auto j =
                        block_mesh.vertex_in_polyhedron( tetrahedron, chosen->vertices[k] ).value();
                    corners[k] = tetrahedron_corners[j];
                }
                // Only the first usable tetrahedron is tried; if its corners share no whole level,
                // this Block gives nothing.
                return whole_level< 3 >( corners );
            }

            // The corners that the Surface gives the Line's edge: those of the first polygon
            // along it that is not singular, when they lie on one whole level.
            absl::optional< LineLevel > surface_level( const BRep& brep,
                const Surface3D& surface,
                const ParameterizationAttributes< 2 >& surface_entry,
                const Line3D& line,
                index_t edge )
            {
                const auto edges = surface_vertices_from_line_edge( brep, surface, line, edge );
                const SurfacePolygonEdge* chosen{ nullptr };
                for( const auto& polygon_edge : edges )
                {
                    // Singular polygons carry no valid corners, which also excludes every
                    // non-triangle, since fill_surface_attributes leaves those flagged.
                    if( !surface_entry.singularities->value(
                            polygon_edge.polygon_edge.polygon_id ) )
                    {
                        chosen = &polygon_edge;
                        break;
                    }
                }
                if( chosen == nullptr )
                {
                    return absl::nullopt;
                }
                const auto polygon = chosen->polygon_edge.polygon_id;
                const auto& polygon_corners = surface_entry.corners->value( polygon );
                std::array< Point2D, 2 > corners;
                for( local_index_t k = 0; k < 2; k++ )
                {
                    const auto j =
                        local_triangle_vertex( surface.get_mesh(), polygon, chosen->vertices[k] );
                    // A vertex outside its polygon: this Surface has nothing to give.
                    if( !j )
                    {
                        return absl::nullopt;
                    }
                    corners[k] = polygon_corners[j.value()];
                }
                return whole_level< 2 >( corners );
            }
        } // namespace

        // For each Block, maps each of its vertices to a solid vertex through the BRep's unique
        // vertices. Throws when a vertex has no unique vertex or its id is at or past
        // nb_solid_vertices, so later lookups into the values stay within bounds.
        BlockSolidVertices block_solid_vertices( const BRep& brep, index_t nb_solid_vertices )
        {
            BlockSolidVertices result;
            for( const auto& block : brep.blocks() )
            {
                const auto& mesh = block.get_mesh();
                const auto id = block.component_id();
                std::vector< index_t > vertices( mesh.nb_vertices() );
                for( index_t v = 0; v < mesh.nb_vertices(); v++ )
                {
                    const auto unique_vertex = brep.unique_vertex( { id, v } );
                    if( unique_vertex == NO_ID || unique_vertex >= nb_solid_vertices )
                    {
                        throw LumivarException{
                            "[FrameFieldParameterization::compute_parameterization] Every "
                            "Block vertex must be linked to a vertex of the frame field"
                        };
                    }
                    vertices[v] = unique_vertex;
                }
                result.emplace( block.id(), std::move( vertices ) );
            }
            return result;
        }

        // Two corners of a Line edge in Surface parameters.
        absl::optional< local_index_t > shared_integer_axis(
            const std::array< Point2D, 2 >& points )
        {
            return first_shared_integer_axis( points );
        }

        // Three corners of a Surface triangle in Block parameters.
        absl::optional< local_index_t > shared_integer_axis(
            const std::array< Point3D, 3 >& points )
        {
            return first_shared_integer_axis( points );
        }

        // values is indexed by solid vertex, singular_facets by solid facet, and block_vertices by
        // Block id to turn Block vertices into solid vertices.
        ParameterizationResult::ParameterizationResult(
            FrameFieldParameterizationImpl& parameterization,
            ParameterValuesView values,
            const std::vector< bool >& singular_facets,
            const BlockSolidVertices& block_vertices,
            double inverse_size )
            : parameterization_( parameterization ),
              values_( values ),
              singular_facets_( singular_facets ),
              block_vertices_( block_vertices ),
              inverse_size_( inverse_size )
        {
        }

        // Surfaces read Block corners and singularities, and Lines read Surface ones, so each kind
        // is created and filled before the next kind reads it.
        void ParameterizationResult::save()
        {
            create_block_entries();
            fill_block_singularities();
            fill_block_corners();
            create_surface_entries();
            fill_surface_attributes();
            create_line_entries();
            fill_line_attributes();
        }

        void ParameterizationResult::create_block_entries()
        {
            // A new entry's attributes are sized by create_block_parameterization_attributes; the
            // loop below grows entries kept from an earlier mesh.
            create_missing_entries( parameterization_.block_attributes,
                parameterization_.brep.blocks(), []( const Block3D& block ) {
                    return create_block_parameterization_attributes( block.get_mesh() );
                } );
            for( const auto& block : parameterization_.brep.blocks() )
            {
                const auto& mesh = block.get_mesh();
                const auto& entry = parameterization_.block_attributes.at( block.id() );
                // Corners are per tetrahedron, singularities per Block facet.
                cover_mesh_elements( *entry.corners, mesh.nb_polyhedra() );
                cover_mesh_elements( *entry.singularities, mesh.facets().nb_facets() );
            }
        }

        void ParameterizationResult::create_surface_entries()
        {
            // Surface corners and singularities are both per polygon.
            create_missing_entries( parameterization_.surface_attributes,
                parameterization_.brep.surfaces(), []( const Surface3D& surface ) {
                    return create_surface_parameterization_attributes( surface.get_mesh() );
                } );
            for( const auto& surface : parameterization_.brep.surfaces() )
            {
                const auto nb_polygons = surface.get_mesh().nb_polygons();
                const auto& entry = parameterization_.surface_attributes.at( surface.id() );
                cover_mesh_elements( *entry.corners, nb_polygons );
                cover_mesh_elements( *entry.singularities, nb_polygons );
            }
        }

        void ParameterizationResult::create_line_entries()
        {
            // Line corners and singularities are both per edge.
            create_missing_entries( parameterization_.line_attributes,
                parameterization_.brep.lines(), []( const Line3D& line ) {
                    return create_line_parameterization_attributes( line.mesh() );
                } );
            for( const auto& line : parameterization_.brep.lines() )
            {
                const auto nb_edges = line.mesh().nb_edges();
                const auto& entry = parameterization_.line_attributes.at( line.id() );
                cover_mesh_elements( *entry.corners, nb_edges );
                cover_mesh_elements( *entry.singularities, nb_edges );
            }
        }

        // Each Block facet takes the singular flag of the solid facet with the same vertices.
        void ParameterizationResult::fill_block_singularities()
        {
            const auto& brep = parameterization_.brep;
            const auto& solid_facets = parameterization_.solid.facets();
            // Every facet is looked up before any flag is written.
            std::vector< std::vector< index_t > > facets_in_solid;
            for( const auto& block : brep.blocks() )
            {
                const auto& mesh = block.get_mesh();
                // Block facets are used here, so they are turned on before reading them.
                mesh.enable_facets();
                const auto& facets = mesh.facets();
                const auto& solid_vertices = block_vertices_.at( block.id() );
                std::vector< index_t > in_solid( facets.nb_facets() );
                absl::InlinedVector< index_t, 4 > vertices;
                for( index_t g = 0; g < facets.nb_facets(); g++ )
                {
                    vertices.clear();
                    for( const auto w : facets.facet_vertices( g ) )
                    {
                        // Block vertex ids are turned into solid ids so the facet can be found in
                        // the solid.
                        vertices.push_back( solid_vertices[w] );
                    }
                    // value() requires the solid to hold a facet with these vertices.
                    in_solid[g] = solid_facets.facet_from_vertices( vertices ).value();
                }
                facets_in_solid.push_back( std::move( in_solid ) );
            }
            // b follows the same Block order as the first pass, pairing each Block with its
            // lookups.
            std::size_t b{ 0 };
            for( const auto& block : brep.blocks() )
            {
                const auto& entry = parameterization_.block_attributes.at( block.id() );
                const auto& in_solid = facets_in_solid[b++];
                for( index_t g = 0; g < in_solid.size(); g++ )
                {
                    entry.singularities->set_value( g, singular_facets_[in_solid[g]] );
                }
            }
        }

        // Tetrahedra with any singular facet keep whatever corners they held before, and later
        // steps skip them.
        void ParameterizationResult::fill_block_corners()
        {
            for( const auto& block : parameterization_.brep.blocks() )
            {
                const auto& entry = parameterization_.block_attributes.at( block.id() );
                const auto& mesh = block.get_mesh();
                for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
                {
                    if( has_singular_facet( mesh, *entry.singularities, t ) )
                    {
                        continue;
                    }
                    entry.corners->set_value( t, tetrahedron_corner_parameters( block, mesh, t ) );
                }
            }
        }

        // Corner 0 is the first vertex's values. Every other corner is that vertex's values read
        // along the first vertex's axes, shifted by a whole number so that it lies near corner 0
        // plus the edge. Example on one axis: values 0.9 at u0, matched 0.1 at uk, edge 0.3 gives
        // round(0.9 - 0.1 + 0.3) = 1, so the corner is 1.1, close to 0.9 + 0.3 = 1.2.
        std::array< Point3D, 4 > ParameterizationResult::tetrahedron_corner_parameters(
            const Block3D& block, const SolidMesh3D& mesh, index_t tetrahedron ) const
        {
            const auto& frame_field = parameterization_.frame_field;
            const auto& solid_vertices = block_vertices_.at( block.id() );
            const auto u0 = solid_vertices[mesh.polyhedron_vertex( { tetrahedron, 0 } )];
            std::array< Point3D, 4 > corners;
            corners[0] = Point3D{ values_[u0] };
            for( local_index_t k = 1; k < 4; k++ )
            {
                const auto uk = solid_vertices[mesh.polyhedron_vertex( { tetrahedron, k } )];
                // The matching differs per corner, since it pairs u0's frame with that corner's
                // own frame.
                const FrameMatching matching{ frame_field.frame( u0 ), frame_field.frame( uk ) };
                const auto matched = matched_values( matching, values_[uk] );
                const auto edge = edge_in_frame( frame_field, u0, uk, matching, inverse_size_ );
                for( local_index_t i = 0; i < 3; i++ )
                {
                    // The same whole-number shift as edge_integer_jump computes; std::round takes
                    // halves away from zero.
                    const auto jump =
                        std::round( values_[u0][i] - matched.value( i ) + edge.value( i ) );
                    corners[k].set_value( i, matched.value( i ) + jump );
                }
            }
            return corners;
        }

        // Every polygon is flagged singular first and cleared only when a level is found, so
        // non-triangles and polygons with no level stay singular.
        void ParameterizationResult::fill_surface_attributes()
        {
            const auto& brep = parameterization_.brep;
            for( const auto& surface : brep.surfaces() )
            {
                const auto& entry = parameterization_.surface_attributes.at( surface.id() );
                const auto& mesh = surface.get_mesh();
                // Blocks incident to the Surface are tried before Blocks that embed it, and the
                // first that gives a level wins.
                const auto candidates =
                    component_ids( brep.incidences( surface ), brep.embedding_blocks( surface ) );
                for( index_t p = 0; p < mesh.nb_polygons(); p++ )
                {
                    // Set before any check so that every early continue leaves the polygon
                    // singular.
                    entry.singularities->set_value( p, true );
                    // Only triangles have corners to take.
                    if( mesh.nb_polygon_vertices( p ) != 3 )
                    {
                        continue;
                    }
                    absl::optional< SurfaceLevel > level;
                    for( const auto& id : candidates )
                    {
                        level = block_level( brep, brep.block( id ),
                            parameterization_.block_attributes.at( id ), surface, p );
                        if( level )
                        {
                            break;
                        }
                    }
                    if( !level )
                    {
                        continue;
                    }
                    // The two axes other than the level axis, in cyclic order: level axis 1 gives
                    // a1 = 2 and a2 = 0, so each 2D corner is (z, x).
                    const auto a1 = static_cast< local_index_t >( ( level->axis + 1 ) % 3 );
                    const auto a2 = static_cast< local_index_t >( ( level->axis + 2 ) % 3 );
                    ParameterizationAttributes< 2 >::Corners corners;
                    for( local_index_t k = 0; k < 3; k++ )
                    {
                        corners[k] = Point2D{ { level->corners[k].value( a1 ),
                            level->corners[k].value( a2 ) } };
                    }
                    entry.corners->set_value( p, corners );
                    // Cleared only after the corners are written.
                    entry.singularities->set_value( p, false );
                }
            }
        }

        // Same scheme one dimension down: each Line edge takes the Surface coordinate that does
        // not lie on the shared whole level.
        void ParameterizationResult::fill_line_attributes()
        {
            const auto& brep = parameterization_.brep;
            for( const auto& line : brep.lines() )
            {
                const auto& entry = parameterization_.line_attributes.at( line.id() );
                const auto& mesh = line.mesh();
                const auto candidates =
                    component_ids( brep.incidences( line ), brep.embedding_surfaces( line ) );
                for( index_t e = 0; e < mesh.nb_edges(); e++ )
                {
                    // As with polygons, an edge stays singular unless some Surface gives a level.
                    entry.singularities->set_value( e, true );
                    absl::optional< LineLevel > level;
                    for( const auto& id : candidates )
                    {
                        level = surface_level( brep, brep.surface( id ),
                            parameterization_.surface_attributes.at( id ), line, e );
                        if( level )
                        {
                            break;
                        }
                    }
                    if( !level )
                    {
                        continue;
                    }
                    // With two Surface axes, the one that is not the level: axis 0 gives 1, axis 1
                    // gives 0.
                    const auto other = static_cast< local_index_t >( 1 - level->axis );
                    // The two Line corners follow the order of the chosen polygon edge's vertices.
                    entry.corners->set_value( e,
                        { { Point1D{ { level->corners[0].value( other ) } },
                            Point1D{ { level->corners[1].value( other ) } } } } );
                    entry.singularities->set_value( e, false );
                }
            }
        }
    } // namespace detail
} // namespace ostrel
