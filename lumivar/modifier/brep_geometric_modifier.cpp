/*
 * Splits a mesh edge of a model at a point, in every component that shares it. split_edge starts
 * from an edge of a tetrahedral Block and validates everything. Through the edge's two unique
 * vertices, find_splits then gathers each mesh edge joining them in a Block, Surface or Line. For
 * each one, apply_split adds a vertex at the point, replaces the elements around the edge by two
 * halves each (split_elements or split_line_edges), and the new vertices are linked to one new
 * unique vertex. Replaced elements are only flagged in replaced_, which split_edge and
 * is_tetrahedron_active consult; clean deletes them and resets the flags, so element indices stay
 * stable between splits until clean is called.
 */
#include "lumivar/modifier/brep_geometric_modifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/types/optional.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/surface_mesh.h"
#include "lumivar/mesh/surface_mesh_builder.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/model/line.h"
#include "lumivar/model/surface.h"

namespace ostrel
{
    namespace
    {
        // Prefix of split_edge's error messages, shared by the helpers it calls.
        constexpr absl::string_view split_tag{ "[BRepGeometricModifier::split_edge] " };

        // One mesh edge to split: the component, the mesh vertices of the split edge's first
        // and second ends, and the active elements holding it, by increasing index.
        struct EdgeSplit
        {
            ComponentID component_id;
            index_t first_vertex;
            index_t second_vertex;
            std::vector< index_t > elements;
        };

        // Whether the tetrahedron has an edge joining v0 and v1, in either direction, as listed by
        // polyhedron_edges_vertices.
        bool polyhedron_has_edge(
            const SolidMesh3D& mesh, index_t polyhedron, index_t v0, index_t v1 )
        {
            for( const auto& edge : mesh.polyhedron_edges_vertices( polyhedron ) )
            {
                if( ( edge[0] == v0 && edge[1] == v1 ) || ( edge[0] == v1 && edge[1] == v0 ) )
                {
                    return true;
                }
            }
            return false;
        }

        // The same test for a polygon of any size, reading both ends of each of its edges.
        bool polygon_has_edge( const SurfaceMesh3D& mesh, index_t polygon, index_t v0, index_t v1 )
        {
            const auto nb = mesh.nb_polygon_edges( polygon );
            for( local_index_t e = 0; e < nb; e++ )
            {
                const auto a = mesh.polygon_edge_vertex( { polygon, e }, 0 );
                const auto b = mesh.polygon_edge_vertex( { polygon, e }, 1 );
                if( ( a == v0 && b == v1 ) || ( a == v1 && b == v0 ) )
                {
                    return true;
                }
            }
            return false;
        }

        // Sorts and removes repeats, so each element is split only once and elements are listed by
        // increasing index, as EdgeSplit requires.
        void sort_unique( std::vector< index_t >& values )
        {
            std::sort( values.begin(), values.end() );
            values.erase( std::unique( values.begin(), values.end() ), values.end() );
        }

        // Rejects a point with any NaN or infinite coordinate; split_edge checks this before
        // edge_weight uses the point.
        bool is_finite( const Point3D& point )
        {
            for( local_index_t c = 0; c < 3; c++ )
            {
                if( !std::isfinite( point.value( c ) ) )
                {
                    return false;
                }
            }
            return true;
        }

        // The new vertex of one mesh: its other attributes interpolated along the edge, its
        // point the given one exactly.
        template < typename Builder >
        index_t create_split_vertex( const VertexSet& mesh,
            Builder& builder,
            const EdgeSplit& split,
            double weight,
            const Point3D& point )
        {
            // Every vertex attribute of the new vertex is interpolated from the two ends with
            // weights 1 - weight and weight. With weight 0.25, that is 0.75 of the first end and
            // 0.25 of the second. The unique-vertex link, which interpolation leaves unlinked, is
            // set afterwards by split_edge.
            const auto vertex = builder.create_vertex();
            AttributeWeightedSum interpolation;
            interpolation.add_term( split.first_vertex, 1. - weight );
            interpolation.add_term( split.second_vertex, weight );
            mesh.vertex_attribute_manager().interpolate_attribute_value( interpolation, vertex );
            // set_point comes after the interpolation, so the stored point is exactly the given
            // one, not a blend of the ends.
            builder.set_point( vertex, point );
            return vertex;
        }

        // What splitting differs in between tetrahedra and triangles. A side of an element is
        // a facet of a tetrahedron or an edge of a triangle; such an element has as many sides
        // as vertices.
        struct TetrahedronSplit
        {
            // A tetrahedron has four vertices and four facets of three vertices each.
            static constexpr local_index_t nb_vertices{ 4 };
            using Mesh = TetrahedralSolid3D;
            using Builder = TetrahedralSolidBuilder3D;

            static index_t vertex( const Mesh& mesh, index_t tetrahedron, local_index_t k )
            {
                return mesh.polyhedron_vertex( { tetrahedron, k } );
            }

            static index_t side_vertex(
                const Mesh& mesh, index_t tetrahedron, local_index_t facet, local_index_t k )
            {
                return mesh.polyhedron_facet_vertex( { { tetrahedron, facet }, k } );
            }

            // Local facet f is opposite local vertex f.
            static local_index_t side_opposite( local_index_t vertex )
            {
                return vertex;
            }

            // The neighbours of a tetrahedron are tetrahedra.
            static local_index_t nb_sides( const Mesh& /*unused*/, index_t /*unused*/ )
            {
                return 4;
            }

            static absl::optional< index_t > adjacent(
                const Mesh& mesh, index_t tetrahedron, local_index_t facet )
            {
                return mesh.polyhedron_adjacent( { tetrahedron, facet } );
            }

            // Per-tetrahedron attributes, copied from a replaced element to both of its halves.
            static AttributeManager& attributes( const Mesh& mesh )
            {
                return mesh.polyhedron_attribute_manager();
            }

            static index_t create( Builder& builder, const std::array< index_t, 4 >& vertices )
            {
                return builder.create_tetrahedron( vertices );
            }

            static void set_adjacent(
                Builder& builder, index_t tetrahedron, local_index_t facet, index_t adjacent )
            {
                builder.set_polyhedron_adjacent( { tetrahedron, facet }, adjacent );
            }

            static void unset_adjacent( Builder& builder, index_t tetrahedron, local_index_t facet )
            {
                builder.unset_polyhedron_adjacent( { tetrahedron, facet } );
            }
        };

        struct TriangleSplit
        {
            // A triangle has three vertices and three edges of two vertices each.
            static constexpr local_index_t nb_vertices{ 3 };
            using Mesh = SurfaceMesh3D;
            using Builder = SurfaceMeshBuilder3D;

            static index_t vertex( const Mesh& mesh, index_t triangle, local_index_t k )
            {
                return mesh.polygon_vertex( { triangle, k } );
            }

            static index_t side_vertex(
                const Mesh& mesh, index_t polygon, local_index_t edge, local_index_t k )
            {
                return mesh.polygon_edge_vertex( { polygon, edge }, k );
            }

            // Local edge e joins local vertices e and e + 1.
            static local_index_t side_opposite( local_index_t vertex )
            {
                // Example: vertex 0 is opposite edge 1, which joins vertices 1 and 2.
                return static_cast< local_index_t >( ( vertex + 1 ) % 3 );
            }

            // A neighbour of a triangle may be another polygon.
            static local_index_t nb_sides( const Mesh& mesh, index_t polygon )
            {
                // Counted per polygon, since side_with_key may scan a neighbour that is not a
                // triangle.
                return mesh.nb_polygon_edges( polygon );
            }

            static absl::optional< index_t > adjacent(
                const Mesh& mesh, index_t polygon, local_index_t edge )
            {
                return mesh.polygon_adjacent( { polygon, edge } );
            }

            static AttributeManager& attributes( const Mesh& mesh )
            {
                return mesh.polygon_attribute_manager();
            }

            static index_t create( Builder& builder, const std::array< index_t, 3 >& vertices )
            {
                return builder.create_polygon( vertices );
            }

            static void set_adjacent(
                Builder& builder, index_t polygon, local_index_t edge, index_t adjacent )
            {
                builder.set_polygon_adjacent( { polygon, edge }, adjacent );
            }

            static void unset_adjacent( Builder& builder, index_t polygon, local_index_t edge )
            {
                builder.unset_polygon_adjacent( { polygon, edge } );
            }
        };

        template < typename Kind >
        using ElementVertices = std::array< index_t, Kind::nb_vertices >;

        // A side is matched across elements by its sorted vertices.
        template < typename Kind >
        using SideKey = std::array< index_t, Kind::nb_vertices - 1 >;

        // Copies an element's vertices in local order; a half is made by changing one entry of
        // this array.
        template < typename Kind >
        ElementVertices< Kind > element_vertices( const typename Kind::Mesh& mesh, index_t element )
        {
            ElementVertices< Kind > vertices;
            for( local_index_t k = 0; k < Kind::nb_vertices; k++ )
            {
                vertices[k] = Kind::vertex( mesh, element, k );
            }
            return vertices;
        }

        // The local index of the vertex in an element's vertices, which hold it: its first
        // place, should a degenerate element repeat it.
        template < std::size_t nb_vertices >
        local_index_t local_vertex(
            const std::array< index_t, nb_vertices >& vertices, index_t vertex )
        {
            // An absent vertex would give nb_vertices. Callers pass only ends of the split edge,
            // which every listed element holds.
            const auto found = std::find( vertices.begin(), vertices.end(), vertex );
            return static_cast< local_index_t >( found - vertices.begin() );
        }

        template < typename Kind >
        SideKey< Kind > side_key(
            const typename Kind::Mesh& mesh, index_t element, local_index_t side )
        {
            // A tetrahedron facet gives three vertices and a triangle edge two. Sorting makes the
            // key independent of each element's orientation, so one side matches itself seen from
            // both elements that share it.
            SideKey< Kind > key;
            for( local_index_t k = 0; k < key.size(); k++ )
            {
                key[k] = Kind::side_vertex( mesh, element, side, k );
            }
            std::sort( key.begin(), key.end() );
            return key;
        }

        // The side of the element with this key, if any.
        template < typename Kind >
        absl::optional< local_index_t > side_with_key(
            const typename Kind::Mesh& mesh, index_t element, const SideKey< Kind >& key )
        {
            // Scans every side of the element, using that element's own side count.
            const auto nb = Kind::nb_sides( mesh, element );
            for( local_index_t side = 0; side < nb; side++ )
            {
                if( side_key< Kind >( mesh, element, side ) == key )
                {
                    return side;
                }
            }
            return absl::nullopt;
        }
    } // namespace

    class BRepGeometricModifier::Impl
    {
    public:
        explicit Impl( BRep& brep ) : brep_( brep ) {}

        // Returns the new unique vertex, each component mesh vertex created for it in model order,
        // and the vertex added to the given Block's own edge.
        BRepSplitPolygonEdgeInfo split_edge(
            const Block3D& block, const PolyhedronFacetEdge& edge, const Point3D& point )
        {
            // Everything is checked and gathered first; the model is written only after.
            check_block( block, "split_edge" );
            // Only a tetrahedral Block can be the starting point; any other mesh type throws here.
            const auto* mesh = dynamic_cast< const TetrahedralSolid3D* >( &block.get_mesh() );
            if( !mesh )
            {
                throw LumivarException{ split_tag, "The mesh of Block ", block.id().string(),
                    " is a ", block.get_mesh().mesh_type_name(), ", not a tetrahedral solid" };
            }
            const auto tetrahedron = edge.polyhedron_facet.polyhedron_id;
            // facet_id and edge_id are local indices: a tetrahedron has 4 facets and a facet has 3
            // edges.
            if( tetrahedron >= mesh->nb_polyhedra() || edge.polyhedron_facet.facet_id >= 4
                || edge.edge_id >= 3 )
            {
                throw LumivarException{ split_tag, "No facet edge (", tetrahedron, ", ",
                    static_cast< index_t >( edge.polyhedron_facet.facet_id ), ", ",
                    static_cast< index_t >( edge.edge_id ), ") in Block ", block.id().string(),
                    " (", mesh->nb_polyhedra(), " tetrahedra)" };
            }
            // A tetrahedron replaced by an earlier split stays in the mesh until clean, but its
            // edges can no longer be split.
            if( is_replaced( block.component_id(), tetrahedron ) )
            {
                throw LumivarException{ split_tag, "Tetrahedron ", tetrahedron, " of Block ",
                    block.id().string(), " has been replaced by an earlier split" };
            }
            if( !is_finite( point ) )
            {
                throw LumivarException{ split_tag, "The point ", point.string(), " is not finite" };
            }
            // Facet edge e joins facet vertices e and e + 1 modulo 3; with edge_id 2 that is facet
            // vertices 2 and 0. vertices[0] is taken as the edge's first end.
            const auto next = static_cast< local_index_t >( ( edge.edge_id + 1 ) % 3 );
            const std::array< index_t, 2 > vertices{
                { mesh->polyhedron_facet_vertex( { edge.polyhedron_facet, edge.edge_id } ),
                    mesh->polyhedron_facet_vertex( { edge.polyhedron_facet, next } ) }
            };
            // The weight is measured in the Block's mesh and reused for every component sharing
            // the edge.
            const auto weight = edge_weight( *mesh, vertices, point );
            std::array< index_t, 2 > uniques;
            for( local_index_t k = 0; k < 2; k++ )
            {
                // Both ends must be linked, since other components' copies of the edge are found
                // only through unique vertices.
                uniques[k] = brep_.unique_vertex( { block.component_id(), vertices[k] } );
                if( uniques[k] == NO_ID )
                {
                    throw LumivarException{ split_tag, "Vertex ", vertices[k], " of Block ",
                        block.id().string(), " is not linked to a unique vertex" };
                }
            }
            // Equal unique vertices would make the edge join one model point to itself.
            if( uniques[0] == uniques[1] )
            {
                throw LumivarException{ split_tag, "Both ends of the edge (", vertices[0], ", ",
                    vertices[1], ") are unique vertex ", uniques[0] };
            }
            // find_splits can still throw, for a non-tetrahedral Block or a non-triangle polygon
            // holding the edge. Every throw comes before the first write below, so a failed call
            // changes nothing.
            const auto splits = find_splits( uniques );

            BRepBuilder builder{ brep_ };
            BRepSplitPolygonEdgeInfo info;
            // One unique vertex serves the whole split; each component's new vertex is linked to
            // it.
            info.unique_vertex = builder.create_unique_vertex();
            for( const auto& split : splits )
            {
                const auto vertex = apply_split( builder, split, weight, point );
                builder.set_unique_vertex( { split.component_id, vertex }, info.unique_vertex );
                info.component_mesh_vertices.emplace_back( split.component_id, vertex );
                // The Block's own edge is recognised by component and ordered ends. Other edges of
                // the same Block between the two unique vertices appear only in
                // component_mesh_vertices.
                if( split.component_id == block.component_id() && split.first_vertex == vertices[0]
                    && split.second_vertex == vertices[1] )
                {
                    info.block_vertex = vertex;
                }
            }
            return info;
        }

        bool is_tetrahedron_active( const Block3D& block, index_t tetrahedron ) const
        {
            check_block( block, "is_tetrahedron_active" );
            // Checked against the current polyhedron count, which includes halves created by
            // splits; those start active.
            if( tetrahedron >= block.get_mesh().nb_polyhedra() )
            {
                throw LumivarException{ "[BRepGeometricModifier::is_tetrahedron_active] "
                                        "Tetrahedron ",
                    tetrahedron, " does not exist in Block ", block.id().string(), " (",
                    block.get_mesh().nb_polyhedra(), " tetrahedra)" };
            }
            // Active means not flagged by a split since the last clean.
            return !is_replaced( block.component_id(), tetrahedron );
        }

        CleanMappings clean()
        {
            CleanMappings mappings;
            BRepBuilder builder{ brep_ };
            // Blocks, then Surfaces, then Lines. Each component with flags has its flagged
            // elements deleted, and the mapping returned by delete_* is stored under its ID.
            // Components without flags get no entry.
            for( const auto& block : brep_.blocks() )
            {
                if( auto flags =
                        take_flags( block.component_id(), block.get_mesh().nb_polyhedra() ) )
                {
                    mappings.elements.emplace( block.component_id(),
                        builder.block_mesh_builder( block.id() )->delete_polyhedra( *flags ) );
                }
            }
            for( const auto& surface : brep_.surfaces() )
            {
                if( auto flags =
                        take_flags( surface.component_id(), surface.get_mesh().nb_polygons() ) )
                {
                    mappings.elements.emplace( surface.component_id(),
                        builder.surface_mesh_builder( surface.id() )->delete_polygons( *flags ) );
                }
            }
            for( const auto& line : brep_.lines() )
            {
                if( auto flags = take_flags( line.component_id(), line.mesh().nb_edges() ) )
                {
                    mappings.elements.emplace( line.component_id(),
                        builder.line_mesh_builder( line.id() )->delete_edges( *flags ) );
                }
            }
            // Drops any flags left for components not visited above, so after clean every element
            // counts as active.
            replaced_.clear();
            return mappings;
        }

    private:
        // Matches by address, so a Block object belonging to another model is rejected even with
        // the same ID.
        void check_block( const Block3D& block, absl::string_view tag ) const
        {
            for( const auto& candidate : brep_.blocks() )
            {
                if( &candidate == &block )
                {
                    return;
                }
            }
            throw LumivarException{ "[BRepGeometricModifier::", tag, "] Block ",
                block.id().string(), " is not a Block of the modified model" };
        }

        // The position of the point along the edge, strictly between 0 (first vertex) and 1.
        static double edge_weight( const SolidMesh3D& mesh,
            const std::array< index_t, 2 >& vertices,
            const Point3D& point )
        {
            // Projects the point onto the edge's line: weight = (point - origin) · direction /
            // |direction|². With ends (0,0,0) and (2,0,0) and point (0.5,1,0), that is 1 / 4 =
            // 0.25. The point need not lie on the edge.
            const auto& origin = mesh.point( vertices[0] );
            const Vector3D direction{ origin, mesh.point( vertices[1] ) };
            const auto length2 = direction.length2();
            const auto weight = Vector3D{ origin, point }.dot( direction ) / length2;
            // The tests are written as negations, so a NaN weight from a zero-length edge also
            // fails. Weights of 0 and 1 are rejected too, since they would put the new vertex on
            // an end.
            if( !( length2 > 0 ) || !( weight > 0 ) || !( weight < 1 ) )
            {
                throw LumivarException{ split_tag, "The point ", point.string(),
                    " does not lie strictly between the ends of the edge (", vertices[0], ", ",
                    vertices[1], ")" };
            }
            return weight;
        }

        bool is_replaced( const ComponentID& component_id, index_t element ) const
        {
            const auto found = replaced_.find( component_id );
            // Elements beyond the flag vector, created after the last mark, count as active.
            return found != replaced_.end() && element < found->second.size()
                && found->second[element];
        }

        // The component's flags sized to its element count, removed from the modifier;
        // nothing when no element of the component was replaced.
        absl::optional< std::vector< bool > > take_flags(
            const ComponentID& component_id, index_t nb_elements )
        {
            const auto found = replaced_.find( component_id );
            if( found == replaced_.end() )
            {
                return absl::nullopt;
            }
            // The flags are moved out and erased from replaced_, so clean consumes them.
            auto flags = std::move( found->second );
            replaced_.erase( found );
            // Flags may be shorter than the element count; the extra elements are kept.
            flags.resize( nb_elements, false );
            return flags;
        }

        void mark_replaced( const EdgeSplit& split, index_t nb_elements )
        {
            // Sized to the count after the halves were created, so the halves sit within the
            // vector with false flags.
            auto& flags = replaced_[split.component_id];
            flags.resize( nb_elements, false );
            for( const auto element : split.elements )
            {
                flags[element] = true;
            }
        }

        // Every mesh edge joining the two unique vertices in an active element, in the order
        // of the unique vertices' component mesh vertices (model order).
        std::vector< EdgeSplit > find_splits( const std::array< index_t, 2 >& uniques ) const
        {
            std::vector< EdgeSplit > splits;
            // Each vertex of the first unique vertex is paired only with vertices of the same
            // component linked to the second; one component may yield several pairs.
            for( const auto& first : brep_.component_mesh_vertices( uniques[0] ) )
            {
                const auto& id = first.component_id;
                for( const auto second :
                    brep_.component_mesh_vertices( uniques[1], first.component_id ) )
                {
                    EdgeSplit split{ id, first.vertex, second, {} };
                    const auto& type = id.type();
                    // Corners and any other type fall through with no elements and are dropped
                    // below.
                    if( type == Block3D::component_type_static() )
                    {
                        split.elements = find_tetrahedra( brep_.block( id.id() ), split );
                    }
                    else if( type == Surface3D::component_type_static() )
                    {
                        split.elements = find_triangles( brep_.surface( id.id() ), split );
                    }
                    else if( type == Line3D::component_type_static() )
                    {
                        split.elements = find_line_edges( brep_.line( id.id() ), split );
                    }
                    if( !split.elements.empty() )
                    {
                        splits.push_back( std::move( split ) );
                    }
                }
            }
            return splits;
        }

        std::vector< index_t > find_tetrahedra( const Block3D& block, const EdgeSplit& split ) const
        {
            const auto& mesh = block.get_mesh();
            std::vector< index_t > result;
            // Candidates are tetrahedra around the first end that also hold the second end and are
            // not already replaced.
            for( const auto& corner : mesh.polyhedra_around_vertex( split.first_vertex ) )
            {
                const auto polyhedron = corner.polyhedron_id;
                if( !is_replaced( split.component_id, polyhedron )
                    && polyhedron_has_edge(
                        mesh, polyhedron, split.first_vertex, split.second_vertex ) )
                {
                    result.push_back( polyhedron );
                }
            }
            sort_unique( result );
            // The mesh type is checked only when the Block holds the edge, so Blocks of other mesh
            // types that do not hold it are ignored.
            if( !result.empty() && !dynamic_cast< const TetrahedralSolid3D* >( &mesh ) )
            {
                throw LumivarException{ split_tag, "Block ", block.id().string(),
                    " holds the edge but its mesh is a ", mesh.mesh_type_name(),
                    ", not a tetrahedral solid" };
            }
            return result;
        }

        std::vector< index_t > find_triangles(
            const Surface3D& surface, const EdgeSplit& split ) const
        {
            const auto& mesh = surface.get_mesh();
            std::vector< index_t > result;
            for( const auto& corner : mesh.polygons_around_vertex( split.first_vertex ) )
            {
                const auto polygon = corner.polygon_id;
                if( !is_replaced( split.component_id, polygon )
                    && polygon_has_edge( mesh, polygon, split.first_vertex, split.second_vertex ) )
                {
                    // A non-triangle polygon holding the edge cannot be split by TriangleSplit, so
                    // the whole split is refused before anything is written.
                    if( mesh.nb_polygon_vertices( polygon ) != 3 )
                    {
                        throw LumivarException{ split_tag, "Polygon ", polygon, " of Surface ",
                            surface.id().string(), " holds the edge but is not a triangle" };
                    }
                    result.push_back( polygon );
                }
            }
            sort_unique( result );
            return result;
        }

        std::vector< index_t > find_line_edges( const Line3D& line, const EdgeSplit& split ) const
        {
            const auto& mesh = line.mesh();
            std::vector< index_t > result;
            for( const auto& end : mesh.edges_around_vertex( split.first_vertex ) )
            {
                // end.vertex_id is 0 or 1, so 1 - vertex_id gives the edge's other end.
                const auto other = mesh.edge_vertex(
                    { end.edge_id, static_cast< index_t >( 1 - end.vertex_id ) } );
                if( other == split.second_vertex
                    && !is_replaced( split.component_id, end.edge_id ) )
                {
                    result.push_back( end.edge_id );
                }
            }
            sort_unique( result );
            return result;
        }

        // Splits the elements of one mesh edge; returns the new vertex.
        index_t apply_split(
            BRepBuilder& builder, const EdgeSplit& split, double weight, const Point3D& point )
        {
            // Each branch creates the vertex, splits the elements, and only then flags them, using
            // the element count that includes the new halves.
            const auto& type = split.component_id.type();
            const auto& id = split.component_id.id();
            if( type == Block3D::component_type_static() )
            {
                // find_tetrahedra already checked that a Block with elements to split is
                // tetrahedral, so this cast holds.
                auto& mesh = dynamic_cast< TetrahedralSolid3D& >( builder.block_mesh( id ) );
                auto mesh_builder = TetrahedralSolidBuilder3D::create( mesh );
                const auto vertex =
                    create_split_vertex( mesh, *mesh_builder, split, weight, point );
                split_elements< TetrahedronSplit >( mesh, *mesh_builder, split, vertex );
                mark_replaced( split, mesh.nb_polyhedra() );
                return vertex;
            }
            if( type == Surface3D::component_type_static() )
            {
                auto& mesh = builder.surface_mesh( id );
                auto mesh_builder = builder.surface_mesh_builder( id );
                const auto vertex =
                    create_split_vertex( mesh, *mesh_builder, split, weight, point );
                split_elements< TriangleSplit >( mesh, *mesh_builder, split, vertex );
                mark_replaced( split, mesh.nb_polygons() );
                return vertex;
            }
            // Only Block, Surface and Line splits are ever made, so what remains is a Line.
            auto& mesh = builder.line_mesh( id );
            auto mesh_builder = builder.line_mesh_builder( id );
            const auto vertex = create_split_vertex( mesh, *mesh_builder, split, weight, point );
            split_line_edges( mesh, *mesh_builder, split, vertex );
            mark_replaced( split, mesh.nb_edges() );
            return vertex;
        }

        // Element e around the edge becomes two halves: half h keeps end h of the edge and
        // has the other end swapped for the new vertex. A swap keeps the orientation, and
        // each half keeps e's local numbering: its side opposite the kept end is the new
        // internal one, its side opposite the new vertex is e's own, and the other sides are
        // halves of e's sides around the edge.
        template < typename Kind >
        static void split_elements( const typename Kind::Mesh& mesh,
            typename Kind::Builder& builder,
            const EdgeSplit& split,
            index_t vertex )
        {
            // Per replaced element: its index, the local positions of the edge's two ends in it,
            // and its two new halves.
            struct Halves
            {
                index_t element;
                std::array< local_index_t, 2 > ends;
                std::array< index_t, 2 > halves;
            };
            std::vector< Halves > replaced;
            // Maps a replaced element to its entry, to find a neighbour's halves when the
            // neighbour is split too.
            absl::flat_hash_map< index_t, std::size_t > replaced_index;
            auto& attributes = Kind::attributes( mesh );
            // All halves are created before any adjacency is set, since a half may link to halves
            // of a neighbour that comes later in the list.
            for( const auto element : split.elements )
            {
                Halves entry;
                entry.element = element;
                const auto vertices = element_vertices< Kind >( mesh, element );
                entry.ends = { { local_vertex( vertices, split.first_vertex ),
                    local_vertex( vertices, split.second_vertex ) } };
                for( local_index_t h = 0; h < 2; h++ )
                {
                    auto half_vertices = vertices;
                    // Half h keeps end h and gets the new vertex n in the other end's place. For
                    // tetrahedron (a, b, c, d) with its ends at local 0 and 1, the halves are (a,
                    // n, c, d) and (n, b, c, d).
                    half_vertices[entry.ends[1 - h]] = vertex;
                    entry.halves[h] = Kind::create( builder, half_vertices );
                    // Both halves inherit the element's attributes.
                    attributes.copy_attribute_value( element, entry.halves[h] );
                }
                replaced_index.emplace( element, replaced.size() );
                replaced.push_back( entry );
            }
            for( const auto& entry : replaced )
            {
                for( local_index_t h = 0; h < 2; h++ )
                {
                    const auto half = entry.halves[h];
                    // The side opposite the kept end holds the new vertex and the element's other
                    // vertices, the same vertex set as the other half's side opposite its own kept
                    // end.
                    const auto internal = Kind::side_opposite( entry.ends[h] );
                    for( local_index_t side = 0; side < Kind::nb_vertices; side++ )
                    {
                        if( side == internal )
                        {
                            Kind::set_adjacent( builder, half, side, entry.halves[1 - h] );
                            continue;
                        }
                        // The original element's adjacency is read here; it is never rewritten, so
                        // it stays available through all the loops.
                        const auto adjacent = Kind::adjacent( mesh, entry.element, side );
                        if( !adjacent )
                        {
                            continue;
                        }
                        // The half's side holds the same vertices as e's side, except where the
                        // new vertex replaced an end.
                        const auto key = side_key< Kind >( mesh, half, side );
                        const auto found = replaced_index.find( adjacent.value() );
                        if( found != replaced_index.end() )
                        {
                            // The neighbour is split too: link to its half on this side;
                            // that half links back when its own turn comes.
                            for( const auto other : replaced[found->second].halves )
                            {
                                // Of the neighbour's two halves, only the one keeping the same end
                                // of the edge has a side with this key.
                                if( side_with_key< Kind >( mesh, other, key ) )
                                {
                                    Kind::set_adjacent( builder, half, side, other );
                                    break;
                                }
                            }
                            continue;
                        }
                        // A neighbour not split in this call is linked both ways if it has a side
                        // with the same vertices. This holds for the side opposite the new vertex,
                        // which is e's own.
                        if( const auto back = side_with_key< Kind >( mesh, adjacent.value(), key ) )
                        {
                            Kind::set_adjacent( builder, half, side, adjacent.value() );
                            Kind::set_adjacent( builder, adjacent.value(), back.value(), half );
                        }
                    }
                }
            }
            // No kept element may point to a replaced one.
            for( const auto& entry : replaced )
            {
                for( local_index_t side = 0; side < Kind::nb_vertices; side++ )
                {
                    const auto adjacent = Kind::adjacent( mesh, entry.element, side );
                    // Neighbours split in this call are skipped: their own halves replace them.
                    if( !adjacent || replaced_index.contains( adjacent.value() ) )
                    {
                        continue;
                    }
                    const auto nb = Kind::nb_sides( mesh, adjacent.value() );
                    for( local_index_t g = 0; g < nb; g++ )
                    {
                        // A kept neighbour relinked above now points to a half. Only neighbours
                        // with no matching side still point to the element, and they are cleared
                        // here.
                        if( Kind::adjacent( mesh, adjacent.value(), g ) == entry.element )
                        {
                            Kind::unset_adjacent( builder, adjacent.value(), g );
                        }
                    }
                }
            }
        }

        // Line edge (v0, v1) becomes its two halves, each keeping the edge's direction.
        static void split_line_edges( const EdgedCurve3D& mesh,
            EdgedCurveBuilder3D& builder,
            const EdgeSplit& split,
            index_t vertex )
        {
            auto& attributes = mesh.edge_attribute_manager();
            for( const auto edge : split.elements )
            {
                // With ends (v0, v1) and v0 as the first vertex, the halves are (v0, new) and
                // (new, v1), so the direction from v0 to v1 holds.
                const auto ends = mesh.edge_vertices( edge );
                for( const auto kept : { split.first_vertex, split.second_vertex } )
                {
                    auto vertices = ends;
                    for( auto& end : vertices )
                    {
                        if( end != kept )
                        {
                            end = vertex;
                        }
                    }
                    const auto half = builder.create_edge( vertices[0], vertices[1] );
                    // Each half inherits the edge's attributes.
                    attributes.copy_attribute_value( edge, half );
                }
            }
        }

    private:
        BRep& brep_;
        // Per component, one flag per element: set for the elements a split replaced.
        absl::flat_hash_map< ComponentID, std::vector< bool > > replaced_;
    };

    // Each public method below forwards to Impl, whose replaced_ flags persist between calls until
    // clean.
    BRepGeometricModifier::BRepGeometricModifier( BRep& brep )
        : impl_{ std::make_unique< Impl >( brep ) }
    {
    }

    BRepGeometricModifier::~BRepGeometricModifier() = default;

    BRepSplitPolygonEdgeInfo BRepGeometricModifier::split_edge(
        const Block3D& block, const PolyhedronFacetEdge& edge, const Point3D& point )
    {
        return impl_->split_edge( block, edge, point );
    }

    bool BRepGeometricModifier::is_tetrahedron_active(
        const Block3D& block, index_t tetrahedron ) const
    {
        return impl_->is_tetrahedron_active( block, tetrahedron );
    }

    CleanMappings BRepGeometricModifier::clean()
    {
        return impl_->clean();
    }
} // namespace ostrel
