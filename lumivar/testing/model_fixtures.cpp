/*
 * Builds test boundary-representation models: a single box, two boxes side by side, a box with an
 * interior surface, and a lone tetrahedron. For the box models, a list of cell boxes becomes
 * Blocks; BoxComponents collects each box's faces, edges and corners once; and GridModelBuilder
 * turns them into tetrahedral, triangulated, curve and point meshes sharing one unique vertex per
 * grid point. Boundary relations are then found by matching grid positions. Options can shuffle
 * every numbering with a seeded mt19937, round the cross-section normal to one axis into a disk,
 * bend the grid in the xy-plane and apply a final transform. The tetrahedron model is built
 * directly, with its relations given by its own local numbering.
 */
#include "lumivar/testing/model_fixtures.h"

#include <cmath>
#include <numeric>
#include <random>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/model/brep_builder.h"
#include "lumivar/testing/solid_fixtures.h"

namespace ostrel
{
    namespace fixtures
    {
        namespace
        {
            using GridPoint = std::array< index_t, 3 >;

            // The two axes other than a, in increasing order.
            std::array< index_t, 2 > other_axes( index_t axis )
            {
                // Any axis other than 0 or 1 falls through to {0, 1}; for example axis 1 gives {0,
                // 2}.
                if( axis == 0 )
                {
                    return { { 1, 2 } };
                }
                if( axis == 1 )
                {
                    return { { 0, 2 } };
                }
                return { { 0, 1 } };
            }

            // New index of each of nb old indices: the identity, or a random permutation
            // (Fisher-Yates on mt19937's outputs, which the standard fixes, so the same seed
            // gives the same numbering everywhere).
            std::vector< index_t > numbering( index_t nb, std::mt19937* engine )
            {
                std::vector< index_t > result( nb );
                std::iota( result.begin(), result.end(), index_t{ 0 } );
                if( engine )
                {
                    // With nb ≤ 1 the loop does not run. Each call draws nb - 1 values, so every
                    // later numbering from the same engine depends on the sizes of all earlier
                    // calls, and the order of building components is part of the result.
                    for( index_t i = nb; i > 1; i-- )
                    {
                        std::swap( result[i - 1], result[( *engine )() % i] );
                    }
                }
                return result;
            }

            constexpr double PI{ 3.14159265358979323846 };

            // The concentric map of the square [-1, 1]² onto the unit disk: the square ring
            // of half-side r goes onto the circle of radius r, each side of the ring onto a
            // quarter of the circle, evenly in angle. It keeps areas up to the factor π/4.
            std::array< double, 2 > square_to_disk( double u, double v )
            {
                // The origin maps to itself; returning here also avoids the division by zero in
                // the angle formulas below.
                if( u == 0. && v == 0. )
                {
                    return { { 0., 0. } };
                }
                // A negative radius turns the angle by π: the side u = -r or v = -r.
                const auto along_u = std::fabs( u ) >= std::fabs( v );
                const auto radius = along_u ? u : v;
                // Worked case: u = 0.5, v = 0.25 takes the u branch, giving radius 0.5 and angle
                // π/8. The corner (1, 1) gives angle π/4 on the unit circle, and (0, 1) takes the
                // v branch with angle π/2, giving (0, 1).
                const auto angle = along_u ? PI / 4. * v / u : PI / 2. - PI / 4. * u / v;
                return { { radius * std::cos( angle ), radius * std::sin( angle ) } };
            }

            Point3D round_cross_section( const Point3D& point,
                const BoxModelOptions& options,
                const std::array< index_t, 3 >& nb_cells )
            {
                // The two coordinates across round_axis are scaled to [-1, 1] about the centre of
                // the whole grid's cross-section, mapped to the disk and scaled back. With 4 cells
                // of size 1 from origin 0, the half-width is 2, the centre 2, and coordinate 4
                // becomes 1.
                const auto axes = other_axes( options.round_axis );
                std::array< double, 2 > centre;
                std::array< double, 2 > half;
                std::array< double, 2 > square;
                for( index_t k = 0; k < 2; k++ )
                {
                    half[k] = nb_cells[axes[k]] * options.cell_size / 2.;
                    centre[k] = options.origin.value( axes[k] ) + half[k];
                    square[k] = ( point.value( axes[k] ) - centre[k] ) / half[k];
                }
                const auto disk = square_to_disk( square[0], square[1] );
                auto result = point;
                for( index_t k = 0; k < 2; k++ )
                {
                    result.set_value( axes[k], centre[k] + disk[k] * half[k] );
                }
                return result;
            }

            Point3D bend( const Point3D& point,
                const BoxModelOptions& options,
                const std::array< index_t, 3 >& nb_cells )
            {
                // The bend centre is (origin.x - bend_radius, origin.y). A point's x offset adds
                // to the radius, and its y offset becomes an angle in proportion, so the top of
                // the grid turns through the full bend_angle; z is kept.
                const auto distance =
                    options.bend_radius + point.value( 0 ) - options.origin.value( 0 );
                const auto along = point.value( 1 ) - options.origin.value( 1 );
                const auto angle = options.bend_angle * along / ( nb_cells[1] * options.cell_size );
                // At angle 0 every point goes to y = origin.y, which is why position skips the
                // bend when bend_angle is zero.
                return Point3D{ { options.origin.value( 0 ) - options.bend_radius
                        + distance * std::cos( angle ),
                    options.origin.value( 1 ) + distance * std::sin( angle ), point.value( 2 ) } };
            }

            // A box of cells [lo, hi) of the global grid.
            struct BlockBox
            {
                // Grid-point corners of the box; both lo and hi are included as vertices, as
                // number_unique_vertices' loops show.
                GridPoint lo;
                GridPoint hi;
            };

            // The rectangle of grid points x_axis = level, lo ≤ x_o ≤ hi on the two other
            // axes o (in increasing order). Its triangles come from the tetrahedra of one
            // Block on one side of the plane (+1: cells above the level, -1: below), in their
            // facet orientation.
            struct Face
            {
                // Equality ignores block and side, so the same rectangle met from two Blocks
                // compares equal: add_once keeps the first one, and add_relations links it to
                // every Block that has it as a face.
                bool operator==( const Face& other ) const
                {
                    return axis == other.axis && level == other.level && lo == other.lo
                        && hi == other.hi;
                }

                index_t axis;
                index_t level;
                std::array< index_t, 2 > lo;
                std::array< index_t, 2 > hi;
                // Index of the Block, in the boxes order, whose tetrahedra provide the triangles.
                index_t block;
                // +1 takes cells at level, -1 cells at level - 1; any other value is treated as -1
                // by add_surface.
                int side;
            };

            // The grid points along axis from `from` to `to` (included) on the straight
            // line through `start`.
            struct Segment
            {
                bool operator==( const Segment& other ) const
                {
                    // Every generator starts a segment at its low end, so a box edge and a face
                    // side on the same grid points compare equal.
                    return axis == other.axis && start == other.start && length == other.length;
                }

                // t runs from 0 at start to length at the far end.
                GridPoint point( index_t t ) const
                {
                    auto result = start;
                    result[axis] += t;
                    return result;
                }

                index_t axis;
                GridPoint start;
                index_t length;
            };

            template < typename T >
            void add_once( std::vector< T >& values, const T& value )
            {
                // Keeps the first occurrence, so the output order is the order of first
                // appearance.
                if( std::find( values.begin(), values.end(), value ) == values.end() )
                {
                    values.push_back( value );
                }
            }

            // The four sides of the face rectangle: along its first axis at the low then
            // high coordinate of its second axis, then along its second axis likewise.
            std::array< Segment, 4 > face_sides( const Face& face )
            {
                // For a face normal to axis 2 this gives the x-sides at y = lo and y = hi, then
                // the y-sides at x = lo and x = hi, each starting at the low end.
                const auto axes = other_axes( face.axis );
                std::array< Segment, 4 > sides;
                for( index_t d = 0; d < 2; d++ )
                {
                    const auto along = axes[d];
                    const auto across = axes[1 - d];
                    for( index_t c = 0; c < 2; c++ )
                    {
                        GridPoint start;
                        start[face.axis] = face.level;
                        start[along] = face.lo[d];
                        start[across] = c == 0 ? face.lo[1 - d] : face.hi[1 - d];
                        sides[2 * d + c] = { along, start, face.hi[d] - face.lo[d] };
                    }
                }
                return sides;
            }

            // The four corners of the face rectangle, first other axis fastest.
            std::array< GridPoint, 4 > face_corners( const Face& face )
            {
                const auto axes = other_axes( face.axis );
                std::array< GridPoint, 4 > corners;
                for( index_t c = 0; c < 4; c++ )
                {
                    auto& corner = corners[c];
                    corner[face.axis] = face.level;
                    // Bit 0 of c picks the high coordinate on the first other axis, bit 1 on the
                    // second.
                    corner[axes[0]] = ( c & 1 ) ? face.hi[0] : face.lo[0];
                    corner[axes[1]] = ( c & 2 ) ? face.hi[1] : face.lo[1];
                }
                return corners;
            }

            // The six faces of a box, face 2a + s on side s of axis a, oriented outward.
            std::array< Face, 6 > box_faces( const BlockBox& box, index_t block )
            {
                std::array< Face, 6 > faces;
                for( index_t a = 0; a < 3; a++ )
                {
                    const auto axes = other_axes( a );
                    for( index_t s = 0; s < 2; s++ )
                    {
                        // The low face gets side +1 since the box's cells lie above it; the high
                        // face gets -1. The face rectangle spans the box on both other axes.
                        faces[2 * a + s] = { a, s == 0 ? box.lo[a] : box.hi[a],
                            { { box.lo[axes[0]], box.lo[axes[1]] } },
                            { { box.hi[axes[0]], box.hi[axes[1]] } }, block, s == 0 ? 1 : -1 };
                    }
                }
                return faces;
            }

            // The twelve edges of a box: 4a + c1 + 2 c2 along axis a, on sides c1, c2 of the
            // two other axes.
            std::array< Segment, 12 > box_edges( const BlockBox& box )
            {
                std::array< Segment, 12 > edges;
                for( index_t a = 0; a < 3; a++ )
                {
                    const auto axes = other_axes( a );
                    for( index_t c = 0; c < 4; c++ )
                    {
                        GridPoint start;
                        start[a] = box.lo[a];
                        start[axes[0]] = ( c & 1 ) ? box.hi[axes[0]] : box.lo[axes[0]];
                        start[axes[1]] = ( c & 2 ) ? box.hi[axes[1]] : box.lo[axes[1]];
                        edges[4 * a + c] = { a, start, box.hi[a] - box.lo[a] };
                    }
                }
                return edges;
            }

            // The eight corners of a box, cx + 2 cy + 4 cz.
            std::array< GridPoint, 8 > box_corners( const BlockBox& box )
            {
                std::array< GridPoint, 8 > corners;
                for( index_t c = 0; c < 8; c++ )
                {
                    for( index_t a = 0; a < 3; a++ )
                    {
                        // Bit a of c selects hi on axis a: corner 5 is (hi, lo, hi).
                        corners[c][a] = ( c >> a ) & 1 ? box.hi[a] : box.lo[a];
                    }
                }
                return corners;
            }

            // Builds a model over a grid of cells: Blocks, then Surfaces, Lines and Corners in
            // the given orders, all boundary relations found from their positions, and one
            // unique vertex per grid point of a Block.
            class GridModelBuilder
            {
            public:
                // builder_ is declared after model_, so model_.brep exists when the BRepBuilder
                // binds to it. The engine is seeded even when shuffling is off, where it is never
                // drawn from.
                GridModelBuilder( const BoxModelOptions& options, const GridPoint& nb_cells )
                    : options_( options ),
                      nb_cells_( nb_cells ),
                      engine_( options.seed ),
                      builder_( model_.brep )
                {
                }

                BoxModel build( const std::vector< BlockBox >& boxes,
                    const std::vector< Face >& faces,
                    const std::vector< Segment >& segments,
                    const std::vector< GridPoint >& corners )
                {
                    // Unique vertices must exist before any component links to them, and Blocks
                    // must come before Surfaces because add_surface reads the Blocks' meshes and
                    // renumberings. Components are added in input order, so index i of each input
                    // list matches model_'s list.
                    number_unique_vertices( boxes );
                    for( const auto& box : boxes )
                    {
                        add_block( box );
                    }
                    for( const auto& face : faces )
                    {
                        add_surface( face );
                    }
                    for( const auto& segment : segments )
                    {
                        add_line( segment );
                    }
                    for( const auto& corner : corners )
                    {
                        add_corner( corner );
                    }
                    add_relations( boxes, faces, segments, corners );
                    // The model is moved out, so each builder produces one model.
                    return std::move( model_ );
                }

            private:
                std::mt19937* engine()
                {
                    // A null engine makes numbering return the identity without drawing.
                    return options_.shuffle ? &engine_ : nullptr;
                }

                index_t grid_index( const GridPoint& point ) const
                {
                    // x varies fastest over (nb_cells + 1) points per axis: with 2 × 1 × 1 cells
                    // there are 3 × 2 × 2 points, and (1, 1, 1) has index 1 + 3 × (1 + 2 × 1) =
                    // 10.
                    return point[0]
                        + ( nb_cells_[0] + 1 ) * ( point[1] + ( nb_cells_[1] + 1 ) * point[2] );
                }

                Point3D position( const GridPoint& point ) const
                {
                    auto result = options_.origin
                        + Point3D{ { static_cast< double >( point[0] ),
                              static_cast< double >( point[1] ),
                              static_cast< double >( point[2] ) } }
                            * options_.cell_size;
                    // Rounding runs on the straight grid coordinates before the bend, and the
                    // transform comes last, so the shape options apply in the grid's own frame.
                    if( options_.round_axis != NO_LID )
                    {
                        result = round_cross_section( result, options_, nb_cells_ );
                    }
                    if( options_.bend_angle != 0. )
                    {
                        result = bend( result, options_, nb_cells_ );
                    }
                    return options_.transform.apply( result );
                }

                // One unique vertex per grid point of a Block, in grid order, then renumbered.
                void number_unique_vertices( const std::vector< BlockBox >& boxes )
                {
                    // The index of the far corner plus one is the number of grid points, (nx +
                    // 1)(ny + 1)(nz + 1).
                    const auto nb_points = grid_index( nb_cells_ ) + 1;
                    std::vector< bool > used( nb_points, false );
                    for( const auto& box : boxes )
                    {
                        for( auto k = box.lo[2]; k <= box.hi[2]; k++ )
                        {
                            for( auto j = box.lo[1]; j <= box.hi[1]; j++ )
                            {
                                for( auto i = box.lo[0]; i <= box.hi[0]; i++ )
                                {
                                    used[grid_index( { { i, j, k } } )] = true;
                                }
                            }
                        }
                    }
                    // Grid points covered by no Block keep NO_ID. Points shared by two Blocks are
                    // marked once, so two 1 × 1 × 1 boxes give 12 unique vertices, not 16.
                    unique_of_point_.assign( nb_points, NO_ID );
                    index_t count{ 0 };
                    for( index_t p = 0; p < nb_points; p++ )
                    {
                        if( used[p] )
                        {
                            unique_of_point_[p] = count++;
                        }
                    }
                    // The renumbering is a permutation of 0..count - 1, so unique indices stay
                    // dense after shuffling.
                    const auto renumbering = numbering( count, engine() );
                    for( auto& unique : unique_of_point_ )
                    {
                        if( unique != NO_ID )
                        {
                            unique = renumbering[unique];
                        }
                    }
                    builder_.create_unique_vertices( count );
                }

                void link( const ComponentID& component, index_t vertex, const GridPoint& point )
                {
                    // Maps the component's vertex to the unique vertex of its grid point; the
                    // point must lie in some Block or the value stored is NO_ID.
                    builder_.set_unique_vertex(
                        { component, vertex }, unique_of_point_[grid_index( point )] );
                }

                void add_block( const BlockBox& box )
                {
                    const GridPoint size{ { box.hi[0] - box.lo[0], box.hi[1] - box.lo[1],
                        box.hi[2] - box.lo[2] } };
                    // block_grid_point expects this mesh to number its (size + 1) points x
                    // fastest, then y, then z, and add_surface expects six consecutive tetrahedra
                    // per cell in the same cell order.
                    auto grid_mesh = create_tetrahedral_box( size );
                    const auto nb_vertices = grid_mesh->nb_vertices();
                    // Mesh vertex of each vertex of grid_mesh.
                    const auto renumbering = numbering( nb_vertices, engine() );
                    std::unique_ptr< TetrahedralSolid3D > mesh;
                    // When shuffling, the mesh is copied with renumbered vertices. Tetrahedra keep
                    // their order, so tetrahedron t and its adjacencies still match grid_mesh and
                    // the six-per-cell indexing.
                    if( options_.shuffle )
                    {
                        mesh = TetrahedralSolid3D::create();
                        auto builder = TetrahedralSolidBuilder3D::create( *mesh );
                        builder->create_vertices( nb_vertices );
                        builder->reserve_tetrahedra( grid_mesh->nb_polyhedra() );
                        for( index_t t = 0; t < grid_mesh->nb_polyhedra(); t++ )
                        {
                            std::array< index_t, 4 > vertices;
                            for( index_t v = 0; v < 4; v++ )
                            {
                                vertices[v] = renumbering[grid_mesh->polyhedron_vertex( { t, v } )];
                            }
                            builder->create_tetrahedron( vertices );
                        }
                        // Local facets do not depend on the vertex numbering.
                        for( index_t t = 0; t < grid_mesh->nb_polyhedra(); t++ )
                        {
                            for( index_t f = 0; f < 4; f++ )
                            {
                                if( const auto adjacent =
                                        grid_mesh->polyhedron_adjacent( { t, f } ) )
                                {
                                    builder->set_polyhedron_adjacent( { t, f }, *adjacent );
                                }
                            }
                        }
                    }
                    // Without shuffling grid_mesh is used as it is, and the renumbering is the
                    // identity.
                    const auto id =
                        builder_.add_block( mesh ? std::move( mesh ) : std::move( grid_mesh ) );
                    const ComponentID component_id{ Block3D::component_type_static(), id };
                    model_.blocks.push_back( id );
                    block_boxes_.push_back( box );
                    // The block index is the position in block_boxes_, matching the order of
                    // model_.blocks and of the input boxes.
                    const auto block = static_cast< index_t >( block_boxes_.size() - 1 );
                    auto builder = builder_.block_mesh_builder( id );
                    for( index_t v = 0; v < nb_vertices; v++ )
                    {
                        const auto point = block_grid_point( block, v );
                        // v walks grid_mesh vertices while the point is stored at the shuffled
                        // index.
                        builder->set_point( renumbering[v], position( point ) );
                        link( component_id, renumbering[v], point );
                    }
                    // Kept so add_surface can map this Block's mesh vertices back to grid points.
                    block_renumberings_.push_back( renumbering );
                }

                // Grid point of a vertex of Block b's mesh, before renumbering.
                GridPoint block_grid_point( index_t block, index_t vertex ) const
                {
                    const auto& box = block_boxes_[block];
                    const auto nx = box.hi[0] - box.lo[0] + 1;
                    const auto ny = box.hi[1] - box.lo[1] + 1;
                    // Box lo (2, 0, 0), hi (4, 1, 1): nx = 3, ny = 2, and vertex 7 is (2 + 1, 0 +
                    // 2 % 2, 0 + 7 / 6) = (3, 0, 1).
                    return { { box.lo[0] + vertex % nx, box.lo[1] + ( vertex / nx ) % ny,
                        box.lo[2] + vertex / ( nx * ny ) } };
                }

                void add_surface( const Face& face )
                {
                    const auto axes = other_axes( face.axis );
                    const auto np = face.hi[0] - face.lo[0];
                    const auto nq = face.hi[1] - face.lo[1];
                    const auto nb_vertices = ( np + 1 ) * ( nq + 1 );
                    const auto renumbering = numbering( nb_vertices, engine() );
                    auto mesh = TriangulatedSurface3D::create();
                    auto builder = TriangulatedSurfaceBuilder3D::create( *mesh );
                    builder->create_vertices( nb_vertices );
                    const auto vertex_of = [&]( const GridPoint& point ) {
                        // The local index runs along the first other axis fastest, over np + 1
                        // points per row, and is then renumbered.
                        return renumbering[( point[axes[0]] - face.lo[0] )
                            + ( np + 1 ) * ( point[axes[1]] - face.lo[1] )];
                    };
                    std::vector< GridPoint > points( nb_vertices );
                    for( index_t q = 0; q <= nq; q++ )
                    {
                        for( index_t p = 0; p <= np; p++ )
                        {
                            GridPoint point;
                            point[face.axis] = face.level;
                            point[axes[0]] = face.lo[0] + p;
                            point[axes[1]] = face.lo[1] + q;
                            const auto vertex = vertex_of( point );
                            builder->set_point( vertex, position( point ) );
                            points[vertex] = point;
                        }
                    }
                    // The facets on the plane of the Block's tetrahedra in the cells along
                    // the face, on the face's side.
                    const auto& box = block_boxes_[face.block];
                    const auto& block_mesh =
                        model_.brep.block( model_.blocks[face.block] ).get_mesh();
                    const auto& renumbering_block = block_renumberings_[face.block];
                    // Inverse of the Block's renumbering: a mesh vertex of the Block back to its
                    // grid_mesh vertex.
                    std::vector< index_t > grid_vertex( renumbering_block.size() );
                    for( index_t v = 0; v < renumbering_block.size(); v++ )
                    {
                        grid_vertex[renumbering_block[v]] = v;
                    }
                    const GridPoint size{ { box.hi[0] - box.lo[0], box.hi[1] - box.lo[1],
                        box.hi[2] - box.lo[2] } };
                    builder->reserve_triangles( 2 * np * nq );
                    for( index_t q = 0; q < nq; q++ )
                    {
                        for( index_t p = 0; p < np; p++ )
                        {
                            GridPoint cell;
                            // Cells above the plane have index level on the face axis and cells
                            // below level - 1, both taken relative to the Block's box.
                            cell[face.axis] =
                                ( face.side > 0 ? face.level : face.level - 1 ) - box.lo[face.axis];
                            cell[axes[0]] = face.lo[0] + p - box.lo[axes[0]];
                            cell[axes[1]] = face.lo[1] + q - box.lo[axes[1]];
                            // Linear cell index, x fastest: with size (2, 2, 2), cell (1, 0, 1)
                            // gives c = 5 and tetrahedra 30 to 35.
                            const auto c = cell[0] + size[0] * ( cell[1] + size[1] * cell[2] );
                            for( index_t t = 6 * c; t < 6 * c + 6; t++ )
                            {
                                for( index_t f = 0; f < 4; f++ )
                                {
                                    std::array< index_t, 3 > triangle;
                                    bool on_face{ true };
                                    // A facet is kept only if all three vertices lie on the plane;
                                    // its vertex order is copied, so triangles keep the Block
                                    // facet's orientation.
                                    for( index_t k = 0; k < 3; k++ )
                                    {
                                        const auto point = block_grid_point( face.block,
                                            grid_vertex[block_mesh.polyhedron_facet_vertex(
                                                { { t, f }, k } )] );
                                        if( point[face.axis] != face.level )
                                        {
                                            on_face = false;
                                            break;
                                        }
                                        triangle[k] = vertex_of( point );
                                    }
                                    if( on_face )
                                    {
                                        builder->create_triangle( triangle );
                                    }
                                }
                            }
                        }
                    }
                    // Adjacencies are computed once all triangles exist.
                    builder->compute_polygon_adjacencies();
                    const auto id = builder_.add_surface( std::move( mesh ) );
                    const ComponentID component_id{ Surface3D::component_type_static(), id };
                    // points is indexed by the renumbered vertex, so local vertex v links to its
                    // own grid point.
                    for( index_t v = 0; v < nb_vertices; v++ )
                    {
                        link( component_id, v, points[v] );
                    }
                    model_.surfaces.push_back( id );
                }

                void add_line( const Segment& segment )
                {
                    const auto nb_vertices = segment.length + 1;
                    const auto renumbering = numbering( nb_vertices, engine() );
                    auto mesh = EdgedCurve3D::create();
                    auto builder = EdgedCurveBuilder3D::create( *mesh );
                    builder->create_vertices( nb_vertices );
                    for( index_t t = 0; t < nb_vertices; t++ )
                    {
                        // Point t of the segment sits at its renumbered vertex, and edges below
                        // join consecutive points along the segment.
                        builder->set_point( renumbering[t], position( segment.point( t ) ) );
                    }
                    for( index_t t = 0; t < segment.length; t++ )
                    {
                        builder->create_edge( renumbering[t], renumbering[t + 1] );
                    }
                    const auto id = builder_.add_line( std::move( mesh ) );
                    const ComponentID component_id{ Line3D::component_type_static(), id };
                    for( index_t t = 0; t < nb_vertices; t++ )
                    {
                        link( component_id, renumbering[t], segment.point( t ) );
                    }
                    model_.lines.push_back( id );
                }

                void add_corner( const GridPoint& point )
                {
                    auto mesh = PointSet3D::create();
                    // A Corner's mesh has one point, local vertex 0, which is what link uses.
                    PointSetBuilder3D::create( *mesh )->create_point( position( point ) );
                    const auto id = builder_.add_corner( std::move( mesh ) );
                    link( { Corner3D::component_type_static(), id }, 0, point );
                    model_.corners.push_back( id );
                }

                void add_relations( const std::vector< BlockBox >& boxes,
                    const std::vector< Face >& faces,
                    const std::vector< Segment >& segments,
                    const std::vector< GridPoint >& corners )
                {
                    // A Corner bounds a Line when it is one of the Line's ends.
                    for( index_t c = 0; c < corners.size(); c++ )
                    {
                        for( index_t l = 0; l < segments.size(); l++ )
                        {
                            if( segments[l].point( 0 ) == corners[c]
                                || segments[l].point( segments[l].length ) == corners[c] )
                            {
                                builder_.add_boundary_relation(
                                    model_.corners[c], model_.lines[l] );
                            }
                        }
                    }
                    for( index_t l = 0; l < segments.size(); l++ )
                    {
                        for( index_t s = 0; s < faces.size(); s++ )
                        {
                            // A Line bounds a Surface when it equals one of the face's four sides.
                            const auto sides = face_sides( faces[s] );
                            if( std::find( sides.begin(), sides.end(), segments[l] )
                                != sides.end() )
                            {
                                builder_.add_boundary_relation(
                                    model_.lines[l], model_.surfaces[s] );
                            }
                        }
                    }
                    for( index_t s = 0; s < faces.size(); s++ )
                    {
                        for( index_t b = 0; b < boxes.size(); b++ )
                        {
                            // A Surface bounds a Block when it equals one of the box's faces;
                            // since Face equality ignores the block, a face shared by two boxes
                            // bounds both.
                            const auto block_faces = box_faces( boxes[b], b );
                            if( std::find( block_faces.begin(), block_faces.end(), faces[s] )
                                != block_faces.end() )
                            {
                                builder_.add_boundary_relation(
                                    model_.surfaces[s], model_.blocks[b] );
                            }
                        }
                    }
                }

            private:
                // Held by reference: the caller's options must outlive the builder, which the
                // factory functions meet by using it within one expression.
                const BoxModelOptions& options_;
                GridPoint nb_cells_;
                std::mt19937 engine_;
                BoxModel model_;
                BRepBuilder builder_;
                std::vector< index_t > unique_of_point_;
                std::vector< std::vector< index_t > > block_renumberings_;
                std::vector< BlockBox > block_boxes_;
            };

            void check_options(
                const BoxModelOptions& options, const GridPoint& minimum, absl::string_view tag )
            {
                for( index_t a = 0; a < 3; a++ )
                {
                    // Any axis under its minimum fails, and the message prints the whole minimum.
                    if( options.nb_cells[a] < minimum[a] )
                    {
                        throw LumivarException{ "[", tag, "] Needs at least ", minimum[0], " x ",
                            minimum[1], " x ", minimum[2], " cells" };
                    }
                }
                // NO_LID is accepted besides 0, 1 and 2.
                if( options.round_axis != NO_LID && options.round_axis > 2 )
                {
                    throw LumivarException{ "[", tag, "] The round axis is 0, 1, 2 or NO_LID" };
                }
                // Written so that NaN fails.
                if( !( options.bend_angle >= 0. && options.bend_angle < 2. * PI ) )
                {
                    throw LumivarException{ "[", tag, "] The bend angle lies in [0, 2 pi)" };
                }
                // The radius is only checked when a bend is used.
                if( options.bend_angle != 0.
                    && !( options.bend_radius > 0. && std::isfinite( options.bend_radius ) ) )
                {
                    throw LumivarException{ "[", tag, "] The bend radius is positive" };
                }
            }

            // Faces, edges and corners of the boxes in Block order, each once.
            struct BoxComponents
            {
                explicit BoxComponents( const std::vector< BlockBox >& boxes )
                {
                    // Box b's faces carry block b, so a face shared by two boxes is kept from the
                    // first box only, and its triangles come from that Block's tetrahedra.
                    for( index_t b = 0; b < boxes.size(); b++ )
                    {
                        for( const auto& face : box_faces( boxes[b], b ) )
                        {
                            add_once( faces, face );
                        }
                        for( const auto& edge : box_edges( boxes[b] ) )
                        {
                            add_once( segments, edge );
                        }
                        for( const auto& corner : box_corners( boxes[b] ) )
                        {
                            add_once( corners, corner );
                        }
                    }
                }

                std::vector< Face > faces;
                std::vector< Segment > segments;
                std::vector< GridPoint > corners;
            };
        } // namespace

        BoxModel create_box_model( const BoxModelOptions& options )
        {
            check_options( options, { { 1, 1, 1 } }, "create_box_model" );
            // One Block covering cells 0 to nb_cells.
            const std::vector< BlockBox > boxes{ { { { 0, 0, 0 } }, options.nb_cells } };
            const BoxComponents components{ boxes };
            return GridModelBuilder{ options, options.nb_cells }.build(
                boxes, components.faces, components.segments, components.corners );
        }

        BoxModel create_two_box_model( const BoxModelOptions& options )
        {
            check_options( options, { { 1, 1, 1 } }, "create_two_box_model" );
            const auto& n = options.nb_cells;
            // The second box spans x from n[0] to 2 n[0]; the global grid is two boxes wide so
            // grid_index covers both, and the shared face x = n[0] is kept from Block 0 with side
            // -1.
            const std::vector< BlockBox > boxes{ { { { 0, 0, 0 } }, n },
                { { { n[0], 0, 0 } }, { { 2 * n[0], n[1], n[2] } } } };
            const BoxComponents components{ boxes };
            return GridModelBuilder{ options, { { 2 * n[0], n[1], n[2] } } }.build(
                boxes, components.faces, components.segments, components.corners );
        }

        BoxModel create_embedded_surface_model( const BoxModelOptions& options )
        {
            check_options( options, { { 2, 3, 3 } }, "create_embedded_surface_model" );
            const auto& n = options.nb_cells;
            const std::vector< BlockBox > boxes{ { { { 0, 0, 0 } }, n } };
            BoxComponents components{ boxes };
            // An x-normal rectangle at level n[0] / 2 spanning 1 to n - 1 on y and z, taking
            // triangles from the cells below it. The minimum of 2 × 3 × 3 cells keeps it strictly
            // inside the box with at least one cell: with n = (2, 3, 3) it is level 1, square (1,
            // 1) to (2, 2), two triangles.
            const Face inside{ 0, n[0] / 2, { { 1, 1 } }, { { n[1] - 1, n[2] - 1 } }, 0, -1 };
            components.faces.push_back( inside );
            for( const auto& side : face_sides( inside ) )
            {
                components.segments.push_back( side );
            }
            for( const auto& corner : face_corners( inside ) )
            {
                components.corners.push_back( corner );
            }
            auto model = GridModelBuilder{ options, n }.build(
                boxes, components.faces, components.segments, components.corners );
            // The inside surface matches no box face, so add_relations links it to no Block; it is
            // declared internal to the only Block instead.
            BRepBuilder{ model.brep }.add_internal_relation(
                model.surfaces.back(), model.blocks.front() );
            return model;
        }

        BoxModel create_tetrahedron_model( const BoxModelOptions& options )
        {
            // Only origin, cell_size, transform, shuffle and seed are read; no options are
            // checked, and rounding and bending do not apply.
            BoxModel model;
            BRepBuilder builder{ model.brep };
            std::mt19937 engine{ options.seed };
            // One engine feeds every numbering below in turn, so the component order fixes the
            // shuffled result for a given seed.
            auto* shuffle = options.shuffle ? &engine : nullptr;
            const std::array< Point3D, 4 > points{ { Point3D{ { 0, 0, 0 } }, Point3D{ { 1, 0, 0 } },
                Point3D{ { 0, 1, 0 } }, Point3D{ { 0, 0, 1 } } } };
            const auto position = [&options]( const Point3D& point ) {
                return options.transform.apply( options.origin + point * options.cell_size );
            };
            // uniques[v] is the unique vertex of point v.
            const auto uniques = numbering( 4, shuffle );
            builder.create_unique_vertices( 4 );

            // Local vertex v of the tetrahedron is point v; component meshes number their
            // vertices through their own renumbering.
            const auto block_numbering = numbering( 4, shuffle );
            {
                auto mesh = TetrahedralSolid3D::create();
                auto mesh_builder = TetrahedralSolidBuilder3D::create( *mesh );
                mesh_builder->create_vertices( 4 );
                std::array< index_t, 4 > tetrahedron;
                for( index_t v = 0; v < 4; v++ )
                {
                    mesh_builder->set_point( block_numbering[v], position( points[v] ) );
                    tetrahedron[v] = block_numbering[v];
                }
                mesh_builder->create_tetrahedron( tetrahedron );
                const auto id = builder.add_block( std::move( mesh ) );
                for( index_t v = 0; v < 4; v++ )
                {
                    builder.set_unique_vertex(
                        { { Block3D::component_type_static(), id }, block_numbering[v] },
                        uniques[v] );
                }
                model.blocks.push_back( id );
            }
            const auto& block_mesh = model.brep.block( model.blocks[0] ).get_mesh();
            for( index_t f = 0; f < 4; f++ )
            {
                // Tetrahedron vertices of the facet, in its outward order.
                std::array< index_t, 3 > corners;
                for( index_t k = 0; k < 3; k++ )
                {
                    corners[k] = block_mesh.polyhedron_facet_vertex_id( { { 0, f }, k } );
                }
                // Each facet is a one-triangle Surface with its own three-vertex numbering,
                // bounding the Block.
                const auto surface_numbering = numbering( 3, shuffle );
                auto mesh = TriangulatedSurface3D::create();
                auto mesh_builder = TriangulatedSurfaceBuilder3D::create( *mesh );
                mesh_builder->create_vertices( 3 );
                std::array< index_t, 3 > triangle;
                for( index_t k = 0; k < 3; k++ )
                {
                    mesh_builder->set_point( surface_numbering[k], position( points[corners[k]] ) );
                    triangle[k] = surface_numbering[k];
                }
                mesh_builder->create_triangle( triangle );
                const auto id = builder.add_surface( std::move( mesh ) );
                for( index_t k = 0; k < 3; k++ )
                {
                    builder.set_unique_vertex(
                        { { Surface3D::component_type_static(), id }, surface_numbering[k] },
                        uniques[corners[k]] );
                }
                builder.add_boundary_relation( id, model.blocks[0] );
                model.surfaces.push_back( id );
            }
            std::array< std::array< index_t, 2 >, 6 > line_ends;
            for( index_t e = 0; e < 6; e++ )
            {
                // Local edge e joins two local vertices in increasing order.
                auto& ends = line_ends[e];
                for( index_t k = 0; k < 2; k++ )
                {
                    ends[k] = detail::tetrahedron_kind.edge_vertices[e][k];
                }
                const auto line_numbering = numbering( 2, shuffle );
                auto mesh = EdgedCurve3D::create();
                auto mesh_builder = EdgedCurveBuilder3D::create( *mesh );
                mesh_builder->create_vertices( 2 );
                for( index_t k = 0; k < 2; k++ )
                {
                    mesh_builder->set_point( line_numbering[k], position( points[ends[k]] ) );
                }
                // The Line is one edge between its two end points.
                mesh_builder->create_edge( line_numbering[0], line_numbering[1] );
                const auto id = builder.add_line( std::move( mesh ) );
                for( index_t k = 0; k < 2; k++ )
                {
                    builder.set_unique_vertex(
                        { { Line3D::component_type_static(), id }, line_numbering[k] },
                        uniques[ends[k]] );
                }
                // A Line bounds each facet that does not lie opposite one of its ends, which gives
                // two facets per edge.
                for( index_t f = 0; f < 4; f++ )
                {
                    // Facet f holds every vertex but f.
                    if( ends[0] != f && ends[1] != f )
                    {
                        builder.add_boundary_relation( id, model.surfaces[f] );
                    }
                }
                model.lines.push_back( id );
            }
            for( index_t c = 0; c < 4; c++ )
            {
                auto mesh = PointSet3D::create();
                PointSetBuilder3D::create( *mesh )->create_point( position( points[c] ) );
                const auto id = builder.add_corner( std::move( mesh ) );
                builder.set_unique_vertex(
                    { { Corner3D::component_type_static(), id }, 0 }, uniques[c] );
                // A Corner bounds each Line having it as an end, three per Corner.
                for( index_t e = 0; e < 6; e++ )
                {
                    if( line_ends[e][0] == c || line_ends[e][1] == c )
                    {
                        builder.add_boundary_relation( id, model.lines[e] );
                    }
                }
                model.corners.push_back( id );
            }
            return model;
        }
    } // namespace fixtures
} // namespace ostrel
