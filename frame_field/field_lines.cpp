/*
 * Traces short lines using a nearest-vertex search over the solid's points and a table of
 * distances with one entry per vertex and frame axis. The constructor derives the step and the
 * marking radius from the mean edge length and fills the table, with 0 on boundary vertices.
 * compute_lines seeds a line from every vertex whose entry is at least the radius. trace steps a
 * line and drops it at a vertex whose entry is below BLOCKED_DISTANCE, and accept stores a full
 * line and lowers the entries around it through mark. Entries only ever decrease, so kept lines
 * constrain every later seed and every later call.
 */
#include "frame_field/field_lines.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "frame_field/detail/frame_matching.h"
#include "lumivar/basic/logger.h"
#include "lumivar/geometry/distance.h"
#include "lumivar/geometry/nn_search.h"
#include "lumivar/mesh/edged_curve_builder.h"

namespace
{
    constexpr ostrel::index_t NB_STEPS = 10;
    // Entries under this block a step: boundary vertices hold 0, and so does any vertex that a
    // kept point on that axis came within this distance of.
    constexpr double BLOCKED_DISTANCE = 1e-6;

    // Holds the nearest solid vertex (the seed itself for the first point), the axis followed in
    // that vertex's frame, and the direction along that axis as a sign.
    struct LinePoint
    {
        ostrel::Point3D position;
        ostrel::index_t vertex;
        ostrel::local_index_t axis;
        std::int32_t sign;
    };

    using TracedLine = absl::InlinedVector< LinePoint, NB_STEPS + 1 >;

    // Points are in vertex order, so that a search index is also the solid vertex index.
    std::vector< ostrel::Point3D > solid_points( const ostrel::TetrahedralSolid3D& solid )
    {
        std::vector< ostrel::Point3D > points;
        points.reserve( solid.nb_vertices() );
        for( ostrel::index_t v = 0; v < solid.nb_vertices(); v++ )
        {
            points.push_back( solid.point( v ) );
        }
        return points;
    }
} // namespace

namespace ostrel
{
    class FieldLines::Impl
    {
    public:
        explicit Impl( const FrameField& frame_field )
            : frame_field_( frame_field ),
              solid_( frame_field.solid() ),
              search_( solid_points( solid_ ) ),
              distances_( solid_.nb_vertices(),
                  { { std::numeric_limits< double >::max(), std::numeric_limits< double >::max(),
                      std::numeric_limits< double >::max() } } )
        {
            // Zeroed boundary entries are never seeds, and they stop any step whose nearest vertex
            // is on the boundary.
            for( index_t t = 0; t < solid_.nb_polyhedra(); t++ )
            {
                for( local_index_t f = 0; f < 4; f++ )
                {
                    const PolyhedronFacet facet{ t, f };
                    if( !solid_.is_polyhedron_facet_on_border( facet ) )
                    {
                        continue;
                    }
                    for( local_index_t k = 0; k < 3; k++ )
                    {
                        distances_[solid_.polyhedron_facet_vertex( { facet, k } )].fill( 0. );
                    }
                }
            }
            if( solid_.nb_polyhedra() == 0 )
            {
                // No edge to measure: compute_lines traces nothing.
                return;
            }
            double sum{ 0 };
            for( index_t t = 0; t < solid_.nb_polyhedra(); t++ )
            {
                for( const auto& edge : solid_.polyhedron_edges_vertices( t ) )
                {
                    sum += solid_.edge_length( edge );
                }
            }
            const auto mean_edge_length = sum / ( solid_.nb_polyhedra() * 6. );
            // For example, a mean edge length of 0.4 gives steps of 0.2 and a radius of 0.8.
            step_ = mean_edge_length * 0.5;
            radius_ = mean_edge_length + mean_edge_length;
        }

        std::unique_ptr< EdgedCurve3D > compute_lines()
        {
            Logger::log_trace( "[FieldLines] Computing field lines" );
            auto curve = EdgedCurve3D::create();
            auto builder = EdgedCurveBuilder3D::create( *curve );
            if( solid_.nb_polyhedra() == 0 )
            {
                return curve;
            }
            for( local_index_t axis = 0; axis < 3; axis++ )
            {
                for( index_t v = 0; v < solid_.nb_vertices(); v++ )
                {
                    // Tested once for both lines of the seed.
                    if( radius_ > distances_[v][axis] )
                    {
                        continue;
                    }
                    // The line against the axis goes first; if it is kept, its marks set the
                    // seed's entry to 0, yet the line along the axis is still tried.
                    for( const std::int32_t sign : { -1, 1 } )
                    {
                        TracedLine line{ { solid_.point( v ), v, axis, sign } };
                        if( trace( line ) )
                        {
                            accept( line, *builder );
                        }
                    }
                }
            }
            // The builder refers to the curve, so it is released first.
            builder.reset();
            return curve;
        }

    private:
        bool trace( TracedLine& line ) const
        {
            for( index_t step = 0; step < NB_STEPS; step++ )
            {
                if( !trace_step( line ) )
                {
                    return false;
                }
            }
            return true;
        }

        bool trace_step( TracedLine& line ) const
        {
            const auto last = line.back();
            // The direction comes from the frame of the nearest vertex, scaled by step_, so the
            // step has length step_ only for unit directions.
            const auto& frame = frame_field_.frame( last.vertex );
            const auto step =
                frame.direction( last.axis ) * step_ * static_cast< double >( last.sign );
            const auto position = last.position + step;
            const auto nearest = search_.closest_neighbor( position );
            // Matching carries the axis into the nearest vertex's frame; its sign multiplies the
            // line's sign.
            const detail::FrameMatching matching{ frame, frame_field_.frame( nearest ) };
            const auto axis = matching.axis( last.axis );
            if( distances_[nearest][axis] < BLOCKED_DISTANCE )
            {
                return false;
            }
            const auto sign = matching.sign( last.axis ) * last.sign;
            line.push_back( { position, nearest, axis, sign } );
            return true;
        }

        void accept( const TracedLine& line, EdgedCurveBuilder3D& builder )
        {
            // Points are appended one after another from first; a traced line has NB_STEPS + 1 of
            // them, so edge i joins first + i to first + i + 1.
            const auto first = builder.create_point( line.front().position );
            mark( line.front() );
            for( std::size_t p = 1; p < line.size(); p++ )
            {
                builder.create_point( line[p].position );
                mark( line[p] );
            }
            for( index_t i = 0; i < NB_STEPS; i++ )
            {
                builder.create_edge( first + i, first + i + 1 );
            }
        }

        // Lowers the entries of the point's axis within the radius, spreading from its
        // vertex through the tetrahedra of the vertices whose entry improves.
        void mark( const LinePoint& point )
        {
            std::vector< index_t > stack{ point.vertex };
            while( !stack.empty() )
            {
                const auto w = stack.back();
                stack.pop_back();
                const auto distance = point_point_distance( solid_.point( w ), point.position );
                auto& entry = distances_[w][point.axis];
                // Stops the spread at a vertex beyond the radius or already at or below this
                // distance, so a repeated push expands a vertex only once per mark.
                if( distance > radius_ || !( entry > distance ) )
                {
                    continue;
                }
                entry = distance;
                for( const auto& corner : solid_.polyhedra_around_vertex( w ) )
                {
                    for( local_index_t k = 0; k < 4; k++ )
                    {
                        const auto u = solid_.polyhedron_vertex( { corner.polyhedron_id, k } );
                        if( u != w )
                        {
                            stack.push_back( u );
                        }
                    }
                }
            }
        }

    private:
        const FrameField& frame_field_;
        const TetrahedralSolid3D& solid_;
        NNSearch3D search_;
        // Holds the smallest distance from a kept point on that axis within the radius, 0 on the
        // boundary, and the largest double otherwise.
        std::vector< std::array< double, 3 > > distances_;
        double step_{ 0 };
        double radius_{ 0 };
    };

    FieldLines::FieldLines( const FrameField& frame_field )
        : impl_{ std::make_unique< Impl >( frame_field ) }
    {
    }

    FieldLines::~FieldLines() = default;

    std::unique_ptr< EdgedCurve3D > FieldLines::compute_lines()
    {
        return impl_->compute_lines();
    }
} // namespace ostrel
