#include "surface/detail/lscm.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include <absl/cleanup/cleanup.h>

#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/basic_objects.h"
#include "shared/detail/least_squares_solve.h"

namespace
{
    // W_0, W_1, W_2 of a triangle: the triangle laid in its own plane as (0, 0), (f, 0),
    // (x, h), and W_k = (P_b - P_a) / sqrt(2 area) for the local edge (a, b) opposite k.
    std::array< std::complex< double >, 3 > coefficients( const ostrel::Triangle3D& triangle )
    {
        const auto& points = triangle.vertices();
        const ostrel::Vector3D edge1{ points[0], points[1] };
        const ostrel::Vector3D edge2{ points[0], points[2] };
        const auto f = edge1.length();
        const auto g = edge2.length();
        auto cosine = edge1.dot( edge2 ) / ( g * f );
        // Keeps flat triangles away from a zero area.
        if( cosine < -0.999999 )
        {
            cosine = -0.999999;
        }
        else if( cosine > 0.999999 )
        {
            cosine = 0.999999;
        }
        const std::array< double, 3 > x{ 0, f, g * cosine };
        const std::array< double, 3 > y{ 0, 0, g * std::sin( std::acos( cosine ) ) };
        const auto twice_area =
            x[0] * y[1] - x[1] * y[0] + x[1] * y[2] - x[2] * y[1] + x[2] * y[0] - x[0] * y[2];
        const auto scale = std::sqrt( twice_area );
        const auto coefficient = [&x, &y, scale]( int a, int b ) {
            return std::complex< double >{ x[b] - x[a], y[b] - y[a] } / scale;
        };
        return { coefficient( 1, 2 ), coefficient( 2, 0 ), coefficient( 0, 1 ) };
    }

    // The point times 2^exponent, coordinate by coordinate: exact, also where 2^exponent
    // itself is not a double.
    template < ostrel::index_t dimension >
    ostrel::Point< dimension > times_power_of_two( ostrel::Point< dimension > point, int exponent )
    {
        for( ostrel::local_index_t d = 0; d < dimension; d++ )
        {
            point.set_value( d, std::ldexp( point.value( d ), exponent ) );
        }
        return point;
    }

    // A coordinate whose square overflows cannot enter a length.
    bool in_range( double coordinate )
    {
        return std::isfinite( coordinate * coordinate );
    }

    // Rejects what would give the system no meaning before anything is created or sized.
    // Every vertex is checked, also those of no triangle: they are projected and written too.
    const ostrel::TriangulatedSurface3D& checked_surface(
        const ostrel::TriangulatedSurface3D& surface )
    {
        if( surface.nb_vertices() < 3 )
        {
            throw ostrel::LumivarException{
                "[LSCM::solve] The surface needs at least three vertices, it has ",
                surface.nb_vertices()
            };
        }
        if( surface.nb_polygons() == 0 )
        {
            throw ostrel::LumivarException{ "[LSCM::solve] The surface has no triangle" };
        }
        for( ostrel::index_t v = 0; v < surface.nb_vertices(); v++ )
        {
            const auto& point = surface.point( v );
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                if( !std::isfinite( point.value( d ) ) )
                {
                    throw ostrel::LumivarException{ "[LSCM::solve] Vertex ", v,
                        " has a coordinate that is not finite" };
                }
                if( !in_range( point.value( d ) ) )
                {
                    throw ostrel::LumivarException{ "[LSCM::solve] Vertex ", v,
                        " has a coordinate out of range, ", point.value( d ),
                        ": its square overflows" };
                }
            }
        }
        for( ostrel::index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            const auto triangle = surface.triangle( t );
            const auto& points = triangle.vertices();
            if( points[0] == points[1] || points[1] == points[2] || points[2] == points[0] )
            {
                throw ostrel::LumivarException{ "[LSCM::solve] Triangle ", t,
                    " has an edge of zero length" };
            }
        }
        return surface;
    }

    absl::FixedArray< bool > used_vertices( const ostrel::TriangulatedSurface3D& surface )
    {
        absl::FixedArray< bool > used( surface.nb_vertices(), false );
        for( ostrel::index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            for( ostrel::local_index_t k = 0; k < 3; k++ )
            {
                used[surface.polygon_vertex( { t, k } )] = true;
            }
        }
        return used;
    }

    // The centre of the bounding box of the vertices of the triangles, and the exponent of a
    // power of two above its largest extent (an edge of non-zero length makes it positive).
    ostrel::detail::LSCMPlacement bounding_placement(
        const ostrel::TriangulatedSurface3D& surface, const absl::FixedArray< bool >& used )
    {
        constexpr auto largest = std::numeric_limits< double >::max();
        std::array< double, 3 > minimum{ largest, largest, largest };
        std::array< double, 3 > maximum{ -largest, -largest, -largest };
        for( ostrel::index_t v = 0; v < surface.nb_vertices(); v++ )
        {
            if( !used[v] )
            {
                continue;
            }
            const auto& point = surface.point( v );
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                minimum[d] = std::min( minimum[d], point.value( d ) );
                maximum[d] = std::max( maximum[d], point.value( d ) );
            }
        }
        ostrel::detail::LSCMPlacement result;
        double extent{ 0 };
        for( ostrel::local_index_t d = 0; d < 3; d++ )
        {
            result.centre.set_value( d, minimum[d] + ( maximum[d] - minimum[d] ) / 2 );
            extent = std::max( extent, maximum[d] - minimum[d] );
        }
        result.exponent = std::ilogb( extent ) + 1;
        return result;
    }

    // The placement, once every triangle has finite coefficients where the system is built:
    // relative to the surface's size, so that only a triangle far smaller than the surface
    // (or far from flat enough) can fail.
    ostrel::detail::LSCMPlacement checked_placement(
        const ostrel::TriangulatedSurface3D& surface, const absl::FixedArray< bool >& used )
    {
        const auto result = bounding_placement( surface, used );
        for( ostrel::index_t t = 0; t < surface.nb_polygons(); t++ )
        {
            for( const auto& coefficient : coefficients( result.local_triangle( surface, t ) ) )
            {
                if( !std::isfinite( coefficient.real() ) || !std::isfinite( coefficient.imag() ) )
                {
                    throw ostrel::LumivarException{ "[LSCM::solve] Triangle ", t,
                        " has coefficients that are not finite (edges too short or too "
                        "long)" };
                }
            }
        }
        return result;
    }
    // The attribute of the name when the surface already has one: a name taken by another
    // type fails here, before any work. A new attribute is only created once the plane
    // projection and the pins exist, so that a surface the map cannot handle is left
    // without one.
    std::shared_ptr< ostrel::VariableAttribute< ostrel::Point2D > > existing_coordinates(
        const ostrel::TriangulatedSurface< 3 >& surface, absl::string_view attribute_name )
    {
        auto& manager = surface.vertex_attribute_manager();
        if( !manager.attribute_exists( attribute_name ) )
        {
            return nullptr;
        }
        return manager.find_or_create_attribute< ostrel::VariableAttribute, ostrel::Point2D >(
            attribute_name, ostrel::Point2D{}, ostrel::AttributeFlags{} );
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        Point3D LSCMPlacement::local_point( const Point3D& point ) const
        {
            return times_power_of_two( point - centre, -exponent );
        }

        Triangle3D LSCMPlacement::local_triangle(
            const TriangulatedSurface< 3 >& surface, index_t triangle ) const
        {
            const auto placed = surface.triangle( triangle );
            const auto& points = placed.vertices();
            return { local_point( points[0] ), local_point( points[1] ), local_point( points[2] ) };
        }

        LSCM::LSCM( const TriangulatedSurface< 3 >& surface, absl::string_view attribute_name )
            : surface_( checked_surface( surface ) ),
              used_( used_vertices( surface ) ),
              placement_( checked_placement( surface, used_ ) ),
              attribute_name_( attribute_name ),
              coordinates_( existing_coordinates( surface, attribute_name ) ),
              pinned_vertices_{ NO_ID, NO_ID },
              free_matrix_( static_cast< Eigen::Index >( 2 * surface.nb_polygons() ),
                  static_cast< Eigen::Index >( 2 * surface.nb_vertices() - 4 ) ),
              pinned_matrix_( static_cast< Eigen::Index >( 2 * surface.nb_polygons() ), 4 ),
              right_hand_side_( Eigen::VectorXd::Zero( 4 ) ),
              free_coordinates_( Eigen::VectorXd::Zero(
                  static_cast< Eigen::Index >( 2 * surface.nb_vertices() - 4 ) ) ),
              slot_of_vertex_( surface.nb_vertices() )
        {
            free_triplets_.reserve( 12 * static_cast< std::size_t >( surface.nb_polygons() ) );
        }

        void LSCM::solve()
        {
            pin_vertices();
            build_system();
            // The cap is counted in 64 bits so that a very large surface does not wrap it. A
            // stop of the solver is the map once its error is estimated below a quarter of a
            // millionth of the map's extent.
            const LeastSquaresSettings settings{ "[LSCM::solve]", 1e-10,
                100 * static_cast< Eigen::Index >( surface_.nb_vertices() ), 1e-6 };
            LeastSquaresReport report;
            // Counted also when the solve fails.
            const absl::Cleanup count_iterations = [this, &report] {
                nb_iterations_ = static_cast< index_t >( report.iterations );
            };
            solve_least_squares(
                free_matrix_, right_hand_side_, free_coordinates_, settings, report );
            for( index_t v = 0; v < surface_.nb_vertices(); v++ )
            {
                if( !used_[v] || v == pinned_vertices_[0] || v == pinned_vertices_[1] )
                {
                    continue;
                }
                const auto slot = static_cast< Eigen::Index >( slot_of_vertex_[v] );
                coordinates_->set_value( v,
                    written( Point2D{
                        { free_coordinates_[2 * slot], free_coordinates_[2 * slot + 1] } } ) );
            }
        }

        Point2D LSCM::written( const Point2D& local ) const
        {
            return times_power_of_two( local, placement_.exponent ) + centre_projection_;
        }

        std::array< Vector3D, 2 > LSCM::compute_plane_directions() const
        {
            // Normals of the triangles placed relative to the surface's size: whether a
            // triangle is flat does not depend on where the surface lies or how large it is.
            Vector3D normal_sum;
            index_t nb_normals{ 0 };
            for( index_t t = 0; t < surface_.nb_polygons(); t++ )
            {
                if( const auto normal = placement_.local_triangle( surface_, t ).normal() )
                {
                    normal_sum = normal_sum + normal.value();
                    nb_normals++;
                }
            }
            if( nb_normals == 0 )
            {
                throw LumivarException{ "[LSCM::solve] The surface's triangles define no "
                                        "plane: none of them has a normal" };
            }
            // Unit normals that cancel leave only rounding, which gives no direction.
            if( !( normal_sum.length() > 1e-12 * static_cast< double >( nb_normals ) ) )
            {
                throw LumivarException{ "[LSCM::solve] The surface's triangles define no "
                                        "plane: their normals add up to zero" };
            }
            // The plane through the centre: its in-plane point (1, 1, q_i) gives u.
            const Plane plane{ normal_sum, Point3D{} };
            const auto& normal = plane.normal();
            const auto constant = plane.plane_constant();
            Point3D in_plane;
            for( local_index_t i = 0; i < 3; i++ )
            {
                if( std::fabs( normal.value( i ) ) > 1e-6 )
                {
                    const local_index_t j = ( i + 1 ) % 3;
                    const local_index_t k = ( i + 2 ) % 3;
                    in_plane.set_value( j, 1 );
                    in_plane.set_value( k, 1 );
                    in_plane.set_value( i,
                        -( constant + normal.value( j ) * in_plane.value( j )
                            + normal.value( k ) * in_plane.value( k ) )
                            / normal.value( i ) );
                    break;
                }
            }
            const auto u = Vector3D{ plane.origin(), in_plane }.normalize();
            return { u, normal.cross( u ) };
        }

        void LSCM::pin_vertices()
        {
            const auto directions = compute_plane_directions();
            const auto nb_vertices = surface_.nb_vertices();
            // Plane coordinates relative to the centre, in the surface's units: a vertex of no
            // triangle may lie too far to be expressed in the triangles' units.
            const auto relative_projection = [this, &directions]( index_t v ) {
                const Vector3D position{ surface_.point( v ) - placement_.centre };
                return Point2D{ { position.dot( directions[0] ), position.dot( directions[1] ) } };
            };
            // The same in the triangles' units (dividing by a power of two is exact).
            const auto local_projection = [this, &relative_projection]( index_t v ) {
                return times_power_of_two( relative_projection( v ), -placement_.exponent );
            };

            // Extremes of both plane coordinates; among equal values the lowest vertex wins.
            // Only vertices of triangles can anchor the system: an unused vertex has empty
            // columns.
            constexpr auto largest = std::numeric_limits< double >::max();
            std::array< double, 2 > minimum{ largest, largest };
            std::array< double, 2 > maximum{ -largest, -largest };
            std::array< index_t, 2 > minimum_vertex{ 0, 0 };
            std::array< index_t, 2 > maximum_vertex{ 0, 0 };
            for( index_t v = 0; v < nb_vertices; v++ )
            {
                if( !used_[v] )
                {
                    continue;
                }
                const auto projection = local_projection( v );
                for( local_index_t c = 0; c < 2; c++ )
                {
                    if( projection.value( c ) < minimum[c] )
                    {
                        minimum[c] = projection.value( c );
                        minimum_vertex[c] = v;
                    }
                    if( projection.value( c ) > maximum[c] )
                    {
                        maximum[c] = projection.value( c );
                        maximum_vertex[c] = v;
                    }
                }
            }
            const local_index_t axis = maximum[0] - minimum[0] > maximum[1] - minimum[1] ? 0 : 1;
            if( minimum_vertex[axis] == maximum_vertex[axis] )
            {
                // Checked before anything is written: one vertex pinned twice would leave
                // N - 1 free vertices for N - 2 slots.
                throw LumivarException{ "[LSCM::solve] The vertices of the triangles all "
                                        "project to one point of the mean plane" };
            }
            pinned_vertices_ = { minimum_vertex[axis], maximum_vertex[axis] };
            if( !coordinates_ )
            {
                coordinates_ = surface_.vertex_attribute_manager()
                                   .find_or_create_attribute< VariableAttribute, Point2D >(
                                       attribute_name_, Point2D{}, AttributeFlags{} );
            }

            // The map is solved relative to the centre and in units of the power of two; the
            // written coordinates add the centre's projection back.
            const Vector3D centre{ placement_.centre };
            centre_projection_ =
                Point2D{ { centre.dot( directions[0] ), centre.dot( directions[1] ) } };
            index_t slot{ 0 };
            for( index_t v = 0; v < nb_vertices; v++ )
            {
                coordinates_->set_value( v, relative_projection( v ) + centre_projection_ );
                // A vertex of no triangle is not part of the system: its guess stays 0.
                const auto projection = used_[v] ? local_projection( v ) : Point2D{};
                if( v == pinned_vertices_[0] )
                {
                    slot_of_vertex_[v] = 0;
                    pinned_coordinates_[0] = projection;
                }
                else if( v == pinned_vertices_[1] )
                {
                    slot_of_vertex_[v] = 1;
                    pinned_coordinates_[1] = projection;
                }
                else
                {
                    free_coordinates_[2 * static_cast< Eigen::Index >( slot )] =
                        projection.value( 0 );
                    free_coordinates_[2 * static_cast< Eigen::Index >( slot ) + 1] =
                        projection.value( 1 );
                    slot_of_vertex_[v] = slot;
                    slot++;
                }
            }
        }

        std::array< LSCMCoefficient, 3 > LSCM::triangle_coefficients( index_t triangle ) const
        {
            const auto values = coefficients( placement_.local_triangle( surface_, triangle ) );
            std::array< LSCMCoefficient, 3 > result;
            for( local_index_t k = 0; k < 3; k++ )
            {
                result[k] = { { triangle, k }, values[k].real(), values[k].imag() };
            }
            return result;
        }

        void LSCM::build_system()
        {
            for( index_t t = 0; t < surface_.nb_polygons(); t++ )
            {
                for( const auto& coefficient : triangle_coefficients( t ) )
                {
                    add_vertex_coefficient( coefficient );
                }
            }
            free_matrix_.setFromTriplets( free_triplets_.begin(), free_triplets_.end() );
            pinned_matrix_.setFromTriplets( pinned_triplets_.begin(), pinned_triplets_.end() );

            // r = -B p, p being the four pinned coordinates.
            Eigen::VectorXd result = Eigen::VectorXd::Zero( pinned_matrix_.rows() );
            for( Eigen::Index column = 0; column < pinned_matrix_.outerSize(); column++ )
            {
                for( Eigen::SparseMatrix< double >::InnerIterator entry{ pinned_matrix_, column };
                     entry; ++entry )
                {
                    result[entry.row()] -= right_hand_side_[column] * entry.value();
                }
            }
            right_hand_side_ = std::move( result );
        }

        void LSCM::add_vertex_coefficient( const LSCMCoefficient& coefficient )
        {
            const auto vertex = surface_.polygon_vertex( coefficient.polygon_vertex );
            const auto slot = slot_of_vertex_[vertex];
            auto* triplets = &free_triplets_;
            if( vertex == pinned_vertices_[0] || vertex == pinned_vertices_[1] )
            {
                const auto& position = pinned_coordinates_[slot];
                right_hand_side_[2 * static_cast< Eigen::Index >( slot )] = position.value( 0 );
                right_hand_side_[2 * static_cast< Eigen::Index >( slot ) + 1] = position.value( 1 );
                triplets = &pinned_triplets_;
            }
            add_triplets( *triplets, slot, coefficient.polygon_vertex.polygon_id, coefficient.real,
                coefficient.imaginary );
        }

        void LSCM::add_triplets( std::vector< Eigen::Triplet< double > >& triplets,
            index_t column_pair,
            index_t row_pair,
            double real,
            double imaginary )
        {
            const auto row = 2 * static_cast< int >( row_pair );
            const auto column = 2 * static_cast< int >( column_pair );
            triplets.emplace_back( row, column, real );
            triplets.emplace_back( row, column + 1, -imaginary );
            triplets.emplace_back( row + 1, column, imaginary );
            triplets.emplace_back( row + 1, column + 1, real );
        }
    } // namespace detail
} // namespace ostrel
