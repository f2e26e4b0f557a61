/*
 * Builds the demo geometry in code: a box model, a jittered flat patch and a sphere cap. The box
 * model's Block, Surfaces, Lines and Corners each list their vertices as integer grid points, and
 * each grid point maps to one unique vertex. That shared numbering is what ties the components
 * together. Every point passes through a caller's placement, such as a RigidMotion, after it is
 * scaled by the cell size.
 */
#include "demo_inputs.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "lumivar/basic/uuid.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/edged_curve_builder.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/mesh/triangulated_surface_builder.h"
#include "lumivar/model/brep_builder.h"

namespace
{
    using ostrel::index_t;
    using GridPoint = std::array< index_t, 3 >;

    // Builds the box model: every component mesh lists its vertices as grid points, and
    // each vertex is linked to the unique vertex of its grid point.
    class BoxModelBuilder
    {
    public:
        // brep_ is declared before builder_, so it exists before builder_ is bound to it. There is
        // one unique vertex per grid point: 20 x 16 x 12 cells give 21 * 17 * 13 = 4641.
        BoxModelBuilder( const GridPoint& nb_cells, double cell_size, const PointPlacement& place )
            : nb_cells_( nb_cells ), cell_size_( cell_size ), place_( place ), builder_( brep_ )
        {
            builder_.create_unique_vertices(
                ( nb_cells[0] + 1 ) * ( nb_cells[1] + 1 ) * ( nb_cells[2] + 1 ) );
        }

        // Components are added from the Block down to the Corners. Each lower one is related to
        // the higher ones already stored in the arrays, so this order is needed.
        ostrel::BRep build()
        {
            const auto block = add_block();
            // Surface 2a + s: the face across axis a, on its low (s = 0) or high side.
            std::array< ostrel::uuid, 6 > surfaces;
            for( index_t axis = 0; axis < 3; axis++ )
            {
                for( index_t side = 0; side < 2; side++ )
                {
                    // For example, axis 1 on its high side is surface 3.
                    surfaces[2 * axis + side] = add_surface( axis, side );
                    builder_.add_boundary_relation( surfaces[2 * axis + side], block );
                }
            }
            // Line 4a + s1 + 2 s2: the edge along axis a, on sides s1 and s2 of the next two
            // axes; it bounds the faces on those sides.
            std::array< ostrel::uuid, 12 > lines;
            for( index_t axis = 0; axis < 3; axis++ )
            {
                for( index_t sides = 0; sides < 4; sides++ )
                {
                    // For axis 0 and sides 3, the line lies on the high y and high z faces, which
                    // are surfaces 3 and 5.
                    const auto line = add_line( axis, sides );
                    builder_.add_boundary_relation(
                        line, surfaces[2 * next_axis( axis, 1 ) + ( sides & 1 )] );
                    builder_.add_boundary_relation(
                        line, surfaces[2 * next_axis( axis, 2 ) + ( sides >> 1 )] );
                    lines[4 * axis + sides] = line;
                }
            }
            // Corner sx + 2 sy + 4 sz on side sd of each axis d; it bounds the three edges
            // through it.
            for( index_t sides = 0; sides < 8; sides++ )
            {
                const auto corner = add_corner( sides );
                for( index_t axis = 0; axis < 3; axis++ )
                {
                    const auto side1 = ( sides >> next_axis( axis, 1 ) ) & 1;
                    const auto side2 = ( sides >> next_axis( axis, 2 ) ) & 1;
                    builder_.add_boundary_relation( corner, lines[4 * axis + side1 + 2 * side2] );
                }
            }
            // The model leaves the builder here; create_box_model uses the builder as a temporary.
            return std::move( brep_ );
        }

    private:
        // Axes cycle, so axis 2 with shift 1 gives 0. This keeps (axis, u, w) an even order, so u
        // × w points along +axis.
        static index_t next_axis( index_t axis, index_t shift )
        {
            return ( axis + shift ) % 3;
        }

        index_t unique_vertex( const GridPoint& point ) const
        {
            // x varies fastest. With 20 x 16 x 12 cells, point (1, 2, 3) is 1 + 21 * (2 + 17 * 3)
            // = 1114.
            return point[0] + ( nb_cells_[0] + 1 ) * ( point[1] + ( nb_cells_[1] + 1 ) * point[2] );
        }

        ostrel::Point3D position( const GridPoint& point ) const
        {
            // Integer grid coordinates are scaled by the cell size before the placement moves
            // them.
            return place_(
                ostrel::Point3D{ { static_cast< double >( point[0] ),
                    static_cast< double >( point[1] ), static_cast< double >( point[2] ) } }
                * cell_size_ );
        }

        // Local vertex v must be the vertex created from points[v], so every caller pushes points
        // in the same order it creates them.
        void link( const ostrel::ComponentID& component, const std::vector< GridPoint >& points )
        {
            for( index_t v = 0; v < points.size(); v++ )
            {
                builder_.set_unique_vertex( { component, v }, unique_vertex( points[v] ) );
            }
        }

        // Vertex v of the Block is unique vertex v. Each cell is split into six tetrahedra,
        // one per path of unit steps from its lowest corner to its highest: all cells then
        // cut a shared square along the same diagonal, and the mesh is conforming.
        ostrel::uuid add_block()
        {
            auto mesh = ostrel::TetrahedralSolid3D::create();
            auto builder = ostrel::TetrahedralSolidBuilder3D::create( *mesh );
            std::vector< GridPoint > points;
            // The k, j, i nesting makes i vary fastest, matching unique_vertex, which is why Block
            // vertex v equals unique vertex v.
            for( index_t k = 0; k <= nb_cells_[2]; k++ )
            {
                for( index_t j = 0; j <= nb_cells_[1]; j++ )
                {
                    for( index_t i = 0; i <= nb_cells_[0]; i++ )
                    {
                        points.push_back( { { i, j, k } } );
                        builder->create_point( position( points.back() ) );
                    }
                }
            }
            // Axis orders of the paths: three even permutations, then three odd ones,
            // whose last two vertices are swapped to keep every tetrahedron positive.
            static constexpr std::array< GridPoint, 6 > orders{ { { { 0, 1, 2 } }, { { 1, 2, 0 } },
                { { 2, 0, 1 } }, { { 0, 2, 1 } }, { { 2, 1, 0 } }, { { 1, 0, 2 } } } };
            builder->reserve_tetrahedra( 6 * nb_cells_[0] * nb_cells_[1] * nb_cells_[2] );
            for( index_t k = 0; k < nb_cells_[2]; k++ )
            {
                for( index_t j = 0; j < nb_cells_[1]; j++ )
                {
                    for( index_t i = 0; i < nb_cells_[0]; i++ )
                    {
                        // Path t visits the cell's lowest corner, then adds one unit along each
                        // axis in orders[t]. For order (0, 1, 2) that is (i,j,k), (i+1,j,k),
                        // (i+1,j+1,k), (i+1,j+1,k+1).
                        for( index_t t = 0; t < 6; t++ )
                        {
                            GridPoint point{ { i, j, k } };
                            std::array< index_t, 4 > tetrahedron;
                            tetrahedron[0] = unique_vertex( point );
                            for( index_t step = 0; step < 3; step++ )
                            {
                                point[orders[t][step]]++;
                                tetrahedron[step + 1] = unique_vertex( point );
                            }
                            if( t >= 3 )
                            {
                                // Swapping the last two vertices reverses the orientation of an
                                // odd-permutation tetrahedron.
                                std::swap( tetrahedron[2], tetrahedron[3] );
                            }
                            builder->create_tetrahedron( tetrahedron );
                        }
                    }
                }
            }
            // Adjacencies are computed only after every tetrahedron exists.
            builder->compute_polyhedron_adjacencies();
            const auto id = builder_.add_block( std::move( mesh ) );
            link( { ostrel::Block3D::component_type_static(), id }, points );
            return id;
        }

        // Its grid points (p, q) along the next two axes u and w are vertices p + (nu + 1) q.
        // Each square is cut along the diagonal from its lowest corner, as in the Block; the
        // triangles turn about +a (u × w), reversed on the low side.
        ostrel::uuid add_surface( index_t axis, index_t side )
        {
            const auto u = next_axis( axis, 1 );
            const auto w = next_axis( axis, 2 );
            auto mesh = ostrel::TriangulatedSurface3D::create();
            auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *mesh );
            std::vector< GridPoint > points;
            for( index_t q = 0; q <= nb_cells_[w]; q++ )
            {
                for( index_t p = 0; p <= nb_cells_[u]; p++ )
                {
                    GridPoint point;
                    // The face lies at coordinate 0 on the low side or nb_cells[axis] on the high
                    // side.
                    point[axis] = side * nb_cells_[axis];
                    point[u] = p;
                    point[w] = q;
                    points.push_back( point );
                    builder->create_point( position( point ) );
                }
            }
            const auto row = nb_cells_[u] + 1;
            for( index_t q = 0; q < nb_cells_[w]; q++ )
            {
                for( index_t p = 0; p < nb_cells_[u]; p++ )
                {
                    // For example, with nb_cells[u] = 3, row is 4, and p = 1, q = 2 give v00 = 9,
                    // v10 = 10, v01 = 13 and v11 = 14.
                    const auto v00 = p + row * q;
                    const auto v10 = v00 + 1;
                    const auto v01 = v00 + row;
                    const auto v11 = v01 + 1;
                    // On the high side (v00, v10, v11) turns counterclockwise in (u, w), so its
                    // normal is +axis, which points outward. The low side uses the reverse order,
                    // so its normal is -axis.
                    if( side == 1 )
                    {
                        builder->create_triangle( { v00, v10, v11 } );
                        builder->create_triangle( { v00, v11, v01 } );
                    }
                    else
                    {
                        builder->create_triangle( { v00, v11, v10 } );
                        builder->create_triangle( { v00, v01, v11 } );
                    }
                }
            }
            builder->compute_polygon_adjacencies();
            const auto id = builder_.add_surface( std::move( mesh ) );
            link( { ostrel::Surface3D::component_type_static(), id }, points );
            return id;
        }

        ostrel::uuid add_line( index_t axis, index_t sides )
        {
            auto mesh = ostrel::EdgedCurve3D::create();
            auto builder = ostrel::EdgedCurveBuilder3D::create( *mesh );
            std::vector< GridPoint > points;
            for( index_t t = 0; t <= nb_cells_[axis]; t++ )
            {
                GridPoint point;
                point[axis] = t;
                // Bit 0 of sides picks the low or high end of the next axis, and bit 1 picks it
                // for the axis after that.
                point[next_axis( axis, 1 )] = ( sides & 1 ) * nb_cells_[next_axis( axis, 1 )];
                point[next_axis( axis, 2 )] = ( sides >> 1 ) * nb_cells_[next_axis( axis, 2 )];
                points.push_back( point );
                builder->create_point( position( point ) );
                // Consecutive points are chained, giving nb_cells[axis] edges along the box edge.
                if( t > 0 )
                {
                    builder->create_edge( t - 1, t );
                }
            }
            const auto id = builder_.add_line( std::move( mesh ) );
            link( { ostrel::Line3D::component_type_static(), id }, points );
            return id;
        }

        ostrel::uuid add_corner( index_t sides )
        {
            GridPoint point;
            for( index_t axis = 0; axis < 3; axis++ )
            {
                // Bit d of sides chooses coordinate 0 or nb_cells[d]; sides 6 gives (0, ny, nz).
                point[axis] = ( ( sides >> axis ) & 1 ) * nb_cells_[axis];
            }
            auto mesh = ostrel::PointSet3D::create();
            ostrel::PointSetBuilder3D::create( *mesh )->create_point( position( point ) );
            const auto id = builder_.add_corner( std::move( mesh ) );
            link( { ostrel::Corner3D::component_type_static(), id }, { point } );
            return id;
        }

    private:
        GridPoint nb_cells_;
        double cell_size_;
        const PointPlacement& place_;
        ostrel::BRep brep_;
        ostrel::BRepBuilder builder_;
    };
} // namespace

// The axis is normalized on each call, so any nonzero length works. With the default angle of 0,
// cosine is 1 and sine is 0, so the point is only translated.
ostrel::Point3D RigidMotion::operator()( const ostrel::Point3D& point ) const
{
    // Rodrigues' rotation formula.
    const auto k = axis.normalize();
    const ostrel::Vector3D v{ point };
    const auto cosine = std::cos( angle );
    const auto rotated =
        v * cosine + k.cross( v ) * std::sin( angle ) + k * ( k.dot( v ) * ( 1. - cosine ) );
    return rotated + translation;
}

ostrel::BRep create_box_model(
    const std::array< index_t, 3 >& nb_cells, double cell_size, const PointPlacement& place )
{
    return BoxModelBuilder{ nb_cells, cell_size, place }.build();
}

// Points are numbered with i fastest. Jitter is drawn in cell units before scaling, so it stays a
// fraction of a cell. Only inner vertices move, so the boundary stays on the rectangle.
std::unique_ptr< ostrel::TriangulatedSurface3D > create_jittered_patch( index_t nb_x,
    index_t nb_y,
    double cell_size,
    double jitter,
    std::uint32_t seed,
    const PointPlacement& place )
{
    auto surface = ostrel::TriangulatedSurface3D::create();
    auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
    std::mt19937 engine{ seed };
    std::uniform_real_distribution< double > shift{ -jitter, jitter };
    for( index_t j = 0; j <= nb_y; j++ )
    {
        for( index_t i = 0; i <= nb_x; i++ )
        {
            auto x = static_cast< double >( i );
            auto y = static_cast< double >( j );
            if( i > 0 && i < nb_x && j > 0 && j < nb_y )
            {
                // Each inner vertex draws two values, x then y, so one seed always gives the same
                // patch.
                x += shift( engine );
                y += shift( engine );
            }
            builder->create_point( place( ostrel::Point3D{ { x, y, 0. } } * cell_size ) );
        }
    }
    const auto row = nb_x + 1;
    for( index_t j = 0; j < nb_y; j++ )
    {
        for( index_t i = 0; i < nb_x; i++ )
        {
            const auto v00 = i + row * j;
            // Each cell is cut along its diagonal from (i, j) to (i+1, j+1). Both triangles turn
            // counterclockwise in the xy plane before placement.
            builder->create_triangle( { v00, v00 + 1, v00 + row + 1 } );
            builder->create_triangle( { v00, v00 + row + 1, v00 + row } );
        }
    }
    builder->compute_polygon_adjacencies();
    return surface;
}

std::unique_ptr< ostrel::TriangulatedSurface3D > create_sphere_cap(
    double cap_angle, index_t nb_rings, index_t nb_sectors )
{
    constexpr double pi = 3.14159265358979323846;
    auto surface = ostrel::TriangulatedSurface3D::create();
    auto builder = ostrel::TriangulatedSurfaceBuilder3D::create( *surface );
    builder->create_point( ostrel::Point3D{ { 0., 0., 1. } } );
    for( index_t ring = 1; ring <= nb_rings; ring++ )
    {
        // Ring nb_rings lies exactly at cap_angle, and ring 0 would be the pole vertex.
        const auto polar = cap_angle * ring / nb_rings;
        for( index_t sector = 0; sector < nb_sectors; sector++ )
        {
            const auto azimuth = 2. * pi * sector / nb_sectors;
            builder->create_point( ostrel::Point3D{ { std::sin( polar ) * std::cos( azimuth ),
                std::sin( polar ) * std::sin( azimuth ), std::cos( polar ) } } );
        }
    }
    // The vertex of a ring (from 1) and a sector; the pole is vertex 0.
    const auto vertex = [nb_sectors]( index_t ring, index_t sector ) {
        // Taking the sector modulo nb_sectors closes each ring. With 8 sectors, vertex( 2, 8 ) is
        // 1 + 8 + 0 = 9, the same as vertex( 2, 0 ).
        return 1 + ( ring - 1 ) * nb_sectors + sector % nb_sectors;
    };
    for( index_t sector = 0; sector < nb_sectors; sector++ )
    {
        // A fan of nb_sectors triangles around the pole. Azimuth grows counterclockwise seen from
        // +z, so these triangles face outward.
        builder->create_triangle( { 0, vertex( 1, sector ), vertex( 1, sector + 1 ) } );
    }
    for( index_t ring = 1; ring < nb_rings; ring++ )
    {
        for( index_t sector = 0; sector < nb_sectors; sector++ )
        {
            const auto a = vertex( ring, sector );
            const auto b = vertex( ring, sector + 1 );
            const auto c = vertex( ring + 1, sector + 1 );
            const auto d = vertex( ring + 1, sector );
            // Each band quad gives two triangles, and a to d points away from the pole, so the
            // normal points outward. The total is nb_sectors (2 nb_rings − 1) triangles: 100
            // sectors and 50 rings give 9900.
            builder->create_triangle( { a, d, c } );
            builder->create_triangle( { a, c, b } );
        }
    }
    builder->compute_polygon_adjacencies();
    return surface;
}
