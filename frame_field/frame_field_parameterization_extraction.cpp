/*
 * Builds new meshes of the integer grid from the corner parameters a computation stored, one mesh
 * per Block, Surface or Line. Integer points come straight from each Block tetrahedron that has no
 * singular facet: every integer candidate of its corners is mapped into space. Segments, squares
 * and cubes share extract_cells, which takes a traits struct (LineCells, TriangleCells or
 * TetrahedronCells) for the component mesh, its element count, the coverage check and the element
 * to build. For each element it proposes cell centres and lets a CellSearch started there find the
 * cell. Each component's map lookup and coverage check happen before anything is read from its
 * attributes.
 */
#include "frame_field/detail/frame_field_parameterization_impl.h"

#include <array>
#include <memory>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/types/optional.h>

#include "frame_field/detail/cell_search.h"
#include "frame_field/detail/grid_candidates.h"
#include "frame_field/detail/grid_cell.h"
#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/detail/tetrahedron_cells.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/common.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/basic/uuid.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/hybrid_solid_builder.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/polygonal_surface_builder.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/mesh/vertex_set.h"
#include "lumivar/model/block.h"
#include "lumivar/model/line.h"
#include "lumivar/model/surface.h"

namespace
{
    using namespace ostrel;

    // Created while the new mesh has no vertex, so that every vertex created afterwards
    // starts at NO_ID and gets its element straight after.
    std::shared_ptr< VariableAttribute< index_t > > create_element_attribute(
        const VertexSet& mesh )
    {
        return mesh.vertex_attribute_manager()
            .find_or_create_attribute< VariableAttribute, index_t >(
                FrameFieldParameterization::mesh_element_attribute_name, NO_ID, AttributeFlags{} );
    }

    // Attributes removed from a mesh (delete_attributes) no longer follow its elements; if
    // the mesh has grown since, reading them would go past their end.
    template < index_t dimension >
    bool covers_elements( const detail::ParameterizationAttributes< dimension >& attributes,
        index_t nb_corner_elements,
        index_t nb_flag_elements )
    {
        // Example: a Block mesh of 48 tetrahedra whose corners attribute holds 48 values passes;
        // once one tetrahedron is added to the mesh, 49 > 48 and the check fails.
        return attributes.corners->nb_elements() >= nb_corner_elements
            && attributes.singularities->nb_elements() >= nb_flag_elements;
    }

    template < typename Kind >
    void check_attributes_cover_mesh( const typename Kind::Mesh& mesh,
        const detail::ParameterizationAttributes< Kind::dimension >& attributes )
    {
        // Checked before the output mesh is made and before any element is read, so no extraction
        // reads past an attribute's end.
        if( !Kind::covers( mesh, attributes ) )
        {
            throw LumivarException{ "[FrameFieldParameterization] A component mesh has more "
                                    "elements than its parameterization attributes: compute "
                                    "the parameterization again" };
        }
    }

    // What differs between the three cell extractions: the components and their meshes,
    // and the element built from a cell's corners (which elements propose cells, and the
    // search, are detail::CellSearch's).
    struct LineCells
    {
        // Must match the dimension of the stored attributes and of detail::GridCell, whose corner
        // count sizes the array handed to create_element.
        static constexpr index_t dimension{ 1 };
        using Component = Line3D;
        using Mesh = EdgedCurve3D;
        using Output = EdgedCurve3D;
        using Builder = EdgedCurveBuilder3D;
        static constexpr const char* message{ "[FrameFieldParameterization] Extracting edges" };

        static const Mesh& mesh( const Component& line )
        {
            return line.mesh();
        }

        static index_t nb_elements( const Mesh& mesh )
        {
            return mesh.nb_edges();
        }

        static bool covers(
            const Mesh& mesh, const detail::ParameterizationAttributes< dimension >& attributes )
        {
            // On a Line, both the corners and the flags are kept per edge.
            return covers_elements( attributes, nb_elements( mesh ), nb_elements( mesh ) );
        }

        // The array size must equal GridCell<1>::nb_corners, or extract_cells does not compile;
        // the same holds for 4 and 8 in the other structs.
        static void create_element( Builder& builder, const std::array< index_t, 2 >& vertices )
        {
            builder.create_edge( vertices[0], vertices[1] );
        }
    };

    struct TriangleCells
    {
        static constexpr index_t dimension{ 2 };
        using Component = Surface3D;
        using Mesh = TriangulatedSurface3D;
        using Output = PolygonalSurface3D;
        using Builder = PolygonalSurfaceBuilder3D;
        static constexpr const char* message{
            "[FrameFieldParameterization] Extracting quadrangles"
        };

        // Throws std::bad_cast for a Surface that is not triangulated.
        static const Mesh& mesh( const Component& surface )
        {
            return dynamic_cast< const Mesh& >( surface.get_mesh() );
        }

        static index_t nb_elements( const Mesh& mesh )
        {
            return mesh.nb_polygons();
        }

        static bool covers(
            const Mesh& mesh, const detail::ParameterizationAttributes< dimension >& attributes )
        {
            // On a Surface, both are kept per triangle.
            return covers_elements( attributes, nb_elements( mesh ), nb_elements( mesh ) );
        }

        static void create_element( Builder& builder, const std::array< index_t, 4 >& vertices )
        {
            // The four vertices go in the cell's corner order, which the tests expect to be a
            // closed loop of unit steps.
            builder.create_polygon( vertices );
        }
    };

    struct TetrahedronCells
    {
        static constexpr index_t dimension{ 3 };
        using Component = Block3D;
        using Mesh = TetrahedralSolid3D;
        using Output = HybridSolid3D;
        using Builder = HybridSolidBuilder3D;
        static constexpr const char* message{ "[FrameFieldParameterization] Extracting hexahedra" };

        // Throws std::bad_cast for a Block that is not tetrahedral.
        static const Mesh& mesh( const Component& block )
        {
            return dynamic_cast< const Mesh& >( block.get_mesh() );
        }

        static index_t nb_elements( const Mesh& mesh )
        {
            return mesh.nb_polyhedra();
        }

        // The flags are per facet of the Block mesh.
        static bool covers(
            const Mesh& mesh, const detail::ParameterizationAttributes< dimension >& attributes )
        {
            return covers_elements( attributes, nb_elements( mesh ), mesh.facets().nb_facets() );
        }

        // The cell's corner order is the hexahedron's local vertex order.
        static void create_element( Builder& builder, const std::array< index_t, 8 >& vertices )
        {
            builder.create_hexahedron( vertices );
        }
    };

    // Per component of the range (looked up in the map first), a new mesh holding one
    // element per cell found: every element proposes the centres of the cells near its
    // parameter image and searches each from itself. Nothing is merged: a cell found from
    // several seeds is built once per seed, and cells never share vertices.
    template < typename Kind, typename Range, typename AttributeMap >
    absl::flat_hash_map< uuid, std::unique_ptr< typename Kind::Output > > extract_cells(
        const Range& components, const AttributeMap& attribute_map )
    {
        // 2, 4 or 8 corners per cell, for dimension 1, 2 or 3.
        constexpr auto nb_corners = detail::GridCell< Kind::dimension >::nb_corners;
        Logger::log_trace( Kind::message );
        absl::flat_hash_map< uuid, std::unique_ptr< typename Kind::Output > > result;
        for( const auto& component : components )
        {
            // The lookup comes before the mesh cast, so a component with no entry throws
            // std::out_of_range even when its mesh is of another kind.
            const auto& attributes = attribute_map.at( component.id() );
            const auto& mesh = Kind::mesh( component );
            check_attributes_cover_mesh< Kind >( mesh, attributes );
            auto output = Kind::Output::create();
            auto builder = Kind::Builder::create( *output );
            const auto element_attribute = create_element_attribute( *output );
            // Built per component. Its searches may rewrite the corners of the elements they
            // reach, so the corners read below for a later element can already be in an earlier
            // seed's chart.
            detail::CellSearch< Kind::dimension > search{ mesh, attributes };
            for( index_t element = 0; element < Kind::nb_elements( mesh ); element++ )
            {
                if( search.is_skipped( element ) )
                {
                    continue;
                }
                const auto centres =
                    detail::cell_centre_candidates( attributes.corners->value( element ) );
                for( const auto& centre : centres )
                {
                    const auto cell = search.find( centre, element );
                    // A failed search drops only this centre; the element's remaining centres are
                    // still searched.
                    if( !cell )
                    {
                        continue;
                    }
                    // Each cell gets nb_corners new vertices, made just before its element, so
                    // cell c uses vertices c × nb_corners to c × nb_corners + nb_corners − 1; for
                    // example, the fourth hexahedron (c = 3) uses vertices 24 to 31.
                    std::array< index_t, nb_corners > vertices;
                    for( local_index_t k = 0; k < nb_corners; k++ )
                    {
                        vertices[k] = builder->create_point( cell->points[k] );
                        // cell->elements[k] is the element where corner k was found, which can
                        // differ from the seed element.
                        element_attribute->set_value( vertices[k], cell->elements[k] );
                    }
                    Kind::create_element( *builder, vertices );
                }
            }
            // Stored even when nothing was found: every component of the range gets a mesh,
            // possibly empty, together with its element attribute.
            result.emplace( component.id(), std::move( output ) );
        }
        return result;
    }
} // namespace

namespace ostrel
{
    absl::flat_hash_map< uuid, std::unique_ptr< PointSet3D > >
    detail::FrameFieldParameterizationImpl::extract_points() const
    {
        Logger::log_trace( "[FrameFieldParameterization] Extracting points" );
        absl::flat_hash_map< uuid, std::unique_ptr< PointSet3D > > result;
        for( const auto& block : brep.blocks() )
        {
            // Same order as in extract_cells: first the missing entry, then the cast, then the
            // coverage check.
            const auto& attributes = block_attributes.at( block.id() );
            const auto& mesh = TetrahedronCells::mesh( block );
            check_attributes_cover_mesh< TetrahedronCells >( mesh, attributes );
            auto output = PointSet3D::create();
            auto builder = PointSetBuilder3D::create( *output );
            const auto element_attribute = create_element_attribute( *output );
            for( index_t tetrahedron = 0; tetrahedron < mesh.nb_polyhedra(); tetrahedron++ )
            {
                // Points read the facet flags directly and run no search, so their corners are
                // used as stored and are not rewritten here.
                if( detail::has_singular_facet( mesh, *attributes.singularities, tetrahedron ) )
                {
                    continue;
                }
                const auto& corners = attributes.corners->value( tetrahedron );
                // The tetrahedron's points in space, paired with its corners to map each parameter
                // point back.
                const auto in_space = mesh.tetrahedron( tetrahedron );
                // A point on a shared vertex, edge or facet comes once from each tetrahedron that
                // finds it; with one unit per cell, a box gives four points per tetrahedron.
                for( const auto& point : detail::integer_point_candidates( corners ) )
                {
                    const auto vertex = builder->create_point(
                        detail::parameter_point_to_space( point, corners, in_space ) );
                    // Each point's element is the tetrahedron whose corners produced it.
                    element_attribute->set_value( vertex, tetrahedron );
                }
            }
            result.emplace( block.id(), std::move( output ) );
        }
        return result;
    }

    absl::flat_hash_map< uuid, std::unique_ptr< EdgedCurve3D > >
    detail::FrameFieldParameterizationImpl::extract_edges() const
    {
        return extract_cells< LineCells >( brep.lines(), line_attributes );
    }

    absl::flat_hash_map< uuid, std::unique_ptr< PolygonalSurface3D > >
    detail::FrameFieldParameterizationImpl::extract_quadrangles() const
    {
        return extract_cells< TriangleCells >( brep.surfaces(), surface_attributes );
    }

    absl::flat_hash_map< uuid, std::unique_ptr< HybridSolid3D > >
    detail::FrameFieldParameterizationImpl::extract_hexahedra() const
    {
        return extract_cells< TetrahedronCells >( brep.blocks(), block_attributes );
    }
} // namespace ostrel
