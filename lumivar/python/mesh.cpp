/*
 * Exposes 2D and 3D triangulated surfaces to Python through pybind11, with one function template
 * that binds both dimensions. Each query method checks the Python-supplied indices against the
 * surface's current counts before it reads the mesh. Each editing method makes a builder on the
 * surface for that single call, so edits go straight into the surface and no builder outlives a
 * Python call. Adjacency lookups return None where no neighbour is stored, and vertex attributes
 * are reached by name through the surface's vertex attribute manager.
 */
#include <array>
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/python/string_view_caster.h"

namespace
{
    // Copies the coordinates into a Python tuple in axis order, so a 3D point (1, 2, 3) becomes
    // the tuple (1.0, 2.0, 3.0).
    template < ostrel::index_t dimension >
    pybind11::tuple to_tuple( const ostrel::Point< dimension >& point )
    {
        pybind11::tuple result( dimension );
        for( ostrel::local_index_t c = 0; c < dimension; c++ )
        {
            result[c] = point.value( c );
        }
        return result;
    }

    // Python hands in any integer: indices are checked here, since the mesh queries do not
    // check theirs.
    void check_index( ostrel::index_t index, ostrel::index_t size, const char* what )
    {
        // Only the upper bound is tested, with size itself out of range: with 5 vertices, index 5
        // raises "vertex 5 is out of range (5)".
        if( index >= size )
        {
            throw pybind11::index_error{ std::string{ what } + " " + std::to_string( index )
                + " is out of range (" + std::to_string( size ) + ")" };
        }
    }

    // A triangulated surface of dimension D, registered in pybind11's shared registry so that
    // other modules can take and return it. The builder operations are methods of the surface.
    template < ostrel::index_t dimension >
    void bind_triangulated_surface( pybind11::module_& module, const char* name )
    {
        using Surface = ostrel::TriangulatedSurface< dimension >;
        using Builder = ostrel::TriangulatedSurfaceBuilder< dimension >;
        using Coordinates = std::array< double, dimension >;
        // The class holds no extra state: every entry is either a direct member pointer or a
        // lambda taking the surface as its first argument.
        pybind11::class_< Surface >( module, name )
            .def_static( "create", &Surface::create )
            .def( "nb_vertices", &Surface::nb_vertices )
            .def( "nb_polygons", &Surface::nb_polygons )
            .def( "point",
                []( const Surface& surface, ostrel::index_t vertex ) {
                    check_index( vertex, surface.nb_vertices(), "vertex" );
                    return to_tuple( surface.point( vertex ) );
                } )
            .def( "polygon_vertex",
                []( const Surface& surface, ostrel::index_t polygon,
                    ostrel::index_t local_vertex ) {
                    check_index( polygon, surface.nb_polygons(), "polygon" );
                    // A triangle has three corners and three edges, so local vertex and local edge
                    // indices are both bounded by 3 rather than by a mesh count.
                    check_index( local_vertex, 3, "local vertex" );
                    return surface.polygon_vertex( { polygon, local_vertex } );
                } )
            .def( "polygon_adjacent",
                []( const Surface& surface, ostrel::index_t polygon,
                    ostrel::index_t local_edge ) -> pybind11::object {
                    check_index( polygon, surface.nb_polygons(), "polygon" );
                    check_index( local_edge, 3, "local edge" );
                    // The adjacency comes back as an optional-like value; an empty one becomes
                    // Python None rather than an index.
                    if( const auto adjacent = surface.polygon_adjacent( { polygon, local_edge } ) )
                    {
                        return pybind11::int_( adjacent.value() );
                    }
                    return pybind11::none();
                } )
            .def( "create_point",
                []( Surface& surface, const Coordinates& coordinates ) {
                    // The coordinates arrive as a fixed-size array, so a Python sequence of the
                    // wrong length fails conversion before this body runs; the builder call's
                    // result goes back to Python.
                    return Builder::create( surface )->create_point(
                        ostrel::Point< dimension >{ coordinates } );
                } )
            .def( "create_vertices",
                []( Surface& surface, ostrel::index_t nb ) {
                    // nb is a count of new vertices, not an existing index, so it has nothing to
                    // be checked against.
                    return Builder::create( surface )->create_vertices( nb );
                } )
            .def( "set_point",
                []( Surface& surface, ostrel::index_t vertex, const Coordinates& coordinates ) {
                    check_index( vertex, surface.nb_vertices(), "vertex" );
                    // The vertex must already exist; set_point only moves it, and the index is
                    // checked first like the queries.
                    Builder::create( surface )->set_point(
                        vertex, ostrel::Point< dimension >{ coordinates } );
                } )
            .def( "create_triangle",
                []( Surface& surface, const std::array< ostrel::index_t, 3 >& vertices ) {
                    return Builder::create( surface )->create_triangle( vertices );
                } )
            .def( "compute_polygon_adjacencies",
                []( Surface& surface ) {
                    Builder::create( surface )->compute_polygon_adjacencies();
                } )
            .def( "vertex_attribute_exists",
                []( const Surface& surface, absl::string_view attribute_name ) {
                    // The name reaches absl::string_view through the caster header included above.
                    return surface.vertex_attribute_manager().attribute_exists( attribute_name );
                } )
            .def( "vertex_point2d_attribute",
                []( const Surface& surface, absl::string_view attribute_name ) {
                    const auto& manager = surface.vertex_attribute_manager();
                    // The attribute is looked up as Point2D whatever the surface dimension; every
                    // vertex's value is then copied, in vertex order, into a list of 2-tuples.
                    const auto attribute =
                        manager.template find_attribute< ostrel::Point2D >( attribute_name );
                    pybind11::list values;
                    for( ostrel::index_t v = 0; v < surface.nb_vertices(); v++ )
                    {
                        values.append( to_tuple( attribute->value( v ) ) );
                    }
                    return values;
                } )
            .def( "create_vertex_double_attribute",
                []( const Surface& surface, absl::string_view attribute_name,
                    double default_value ) {
                    // Nothing goes back to Python: the call asks the manager for a
                    // VariableAttribute of doubles under that name, with the given default and
                    // default flags, and drops the result.
                    surface.vertex_attribute_manager()
                        .template find_or_create_attribute< ostrel::VariableAttribute, double >(
                            attribute_name, default_value, ostrel::AttributeFlags{} );
                } );
    }
} // namespace

// pybind11 requires this module name to match the built library's file name for Python to import
// it.
PYBIND11_MODULE( lumivar_py_mesh, module )
{
    module.doc() = "Lumivar Python binding for triangulated surfaces";
    // Both dimensions live in the one module under distinct Python class names.
    bind_triangulated_surface< 2 >( module, "TriangulatedSurface2D" );
    bind_triangulated_surface< 3 >( module, "TriangulatedSurface3D" );
}
