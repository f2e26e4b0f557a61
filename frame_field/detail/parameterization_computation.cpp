/*
 * Computes a periodic parameterization of the BRep's tetrahedral solid from its frame field, as a
 * least-squares problem on (cosine, sine) pairs. The calls run in order. The constructor checks
 * the size and the Block vertex links. fix_aligned_components marks the components that must be
 * whole. assemble_matrix numbers the unknowns from those marks, builds the free and fixed sparse
 * matrices and turns the fixed values into the right-hand side. solve fills solution_, and
 * save_result turns pairs back into values and writes the attributes. save_values replaces the
 * last two steps with given values.
 */
#include "frame_field/detail/parameterization_computation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <absl/cleanup/cleanup.h>

#include "frame_field/detail/harmonic_tables.h"
#include "frame_field/detail/parameterization_edge.h"
#include "frame_field/detail/singular_facets.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/solid_edges.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/model/component_mesh_vertex.h"
#include "shared/detail/least_squares_solve.h"

namespace ostrel
{
    namespace detail
    {
        namespace
        {
            // Full-precision pi for the edge turn angle.
            constexpr double PI{ 3.14159265358979323846 };
            constexpr double TWO_PI{ 6.283185307179586 };
            constexpr double SOLVER_TOLERANCE{ 1e-6 };
            constexpr std::int64_t ITERATIONS_PER_VERTEX{ 10 };
            // Two rows, cosine and sine, for each of the three axes.
            constexpr index_t ROWS_PER_EDGE{ 6 };
            // No edge terms put more triplets in one list per row.
            constexpr std::size_t TRIPLETS_PER_ROW{ 3 };

            constexpr const char* SURFACE_VERTEX_MESSAGE{
                "[FrameFieldParameterization::fix_aligned_components] Every Surface vertex "
                "must be linked to a vertex of the frame field"
            };
            constexpr const char* CORNER_VERTEX_MESSAGE{
                "[FrameFieldParameterization::fix_aligned_components] Every Corner vertex "
                "must be linked to a vertex of the frame field"
            };

            // The value of every component before the solve, and of fixed ones after it.
            const double start_value{ std::atan2( 0., 1. ) / TWO_PI };

            // !( size > 0 ) also refuses NaN, for which every comparison is false. Example: 1e-320
            // is positive and finite, but 1.0 / 1e-320 overflows to infinity, so it is refused
            // too.
            double checked_inverse_size( double size )
            {
                // A size so small that its inverse overflows counts as zero: it would make
                // every row of the system infinite or not a number.
                if( !( size > 0 ) || !std::isfinite( size ) || !std::isfinite( 1.0 / size ) )
                {
                    throw LumivarException{
                        "[FrameFieldParameterization::compute_parameterization] The size must "
                        "be a positive finite number"
                    };
                }
                return 1.0 / size;
            }

            // The solid vertex of a component mesh vertex, which must have one.
            index_t solid_vertex( const BRep& brep,
                const ComponentMeshVertex& vertex,
                index_t nb_solid_vertices,
                const char* message )
            {
                const auto unique_vertex = brep.unique_vertex( vertex );
                // An index past the solid's vertex count is refused as well, since it would index
                // past fixed_ and the other per-vertex arrays.
                if( unique_vertex == NO_ID || unique_vertex >= nb_solid_vertices )
                {
                    throw LumivarException{ message };
                }
                return unique_vertex;
            }
        } // namespace

        // atan2 lies in (-pi, pi], so the result lies in (-0.5, 0.5], with -0.5 reached through a
        // negative zero sine. Examples: (-1, 0) gives 0.5, (-1, -0.) gives -0.5, (2, 2) gives
        // 0.125, and (0, 0) gives 0.
        double parameter_value( double cosine, double sine )
        {
            return std::atan2( sine, cosine ) / TWO_PI;
        }

        // Members are built in declaration order, inverse_size_ before block_vertices_, so a bad
        // size throws before the Block links are checked. Every component starts unfixed,
        // unnumbered and at start_value.
        ParameterizationComputation::ParameterizationComputation(
            FrameFieldParameterizationImpl& parameterization, double size )
            : parameterization_( parameterization ),
              frame_field_( parameterization.frame_field ),
              brep_( parameterization.brep ),
              solid_( parameterization.solid ),
              fixed_( solid_.nb_vertices(), std::array< bool, 3 >{ { false, false, false } } ),
              unknown_index_(
                  solid_.nb_vertices(), std::array< index_t, 3 >{ { NO_ID, NO_ID, NO_ID } } ),
              values_( solid_.nb_vertices(),
                  std::array< double, 3 >{ { start_value, start_value, start_value } } ),
              singular_facets_( solid_.facets().nb_facets(), false ),
              inverse_size_( checked_inverse_size( size ) ),
              block_vertices_( block_solid_vertices( brep_, solid_.nb_vertices() ) )
        {
        }

        ParameterizationComputation::~ParameterizationComputation() = default;

        // Marks are only ever set, never cleared, so a vertex on several Surfaces gathers the
        // fixed axes of each. The comparison is strict: a cosine of exactly cos(pi/8) leaves the
        // axis free.
        void ParameterizationComputation::fix_aligned_components()
        {
            const auto nb_solid_vertices = solid_.nb_vertices();
            for( const auto& surface : brep_.surfaces() )
            {
                const auto& mesh = surface.get_mesh();
                const auto id = surface.component_id();
                for( index_t v = 0; v < mesh.nb_vertices(); v++ )
                {
                    const auto normal = mesh.polygon_vertex_normal( v );
                    // A Surface vertex without a polygon normal, such as an isolated one, is
                    // skipped before its link is looked up, so it needs none.
                    if( !normal )
                    {
                        continue;
                    }
                    const auto u =
                        solid_vertex( brep_, { id, v }, nb_solid_vertices, SURFACE_VERTEX_MESSAGE );
                    const auto& frame = frame_field_.frame( u );
                    for( local_index_t d = 0; d < 3; d++ )
                    {
                        // Either way along the normal: the frame's axes have no preferred
                        // sign, nor have the Surface's normals.
                        if( std::fabs( frame.direction( d ).dot( normal.value() ) )
                            > surface_alignment_cosine )
                        {
                            fixed_[u][d] = true;
                        }
                    }
                }
            }
            for( const auto& corner : brep_.corners() )
            {
                // A Corner with no vertex is refused with the Corner message rather than looked up
                // at vertex 0.
                if( corner.mesh().nb_vertices() == 0 )
                {
                    throw LumivarException{ CORNER_VERTEX_MESSAGE };
                }
                const auto u = solid_vertex(
                    brep_, { corner.component_id(), 0 }, nb_solid_vertices, CORNER_VERTEX_MESSAGE );
                fixed_[u] = { { true, true, true } };
            }
        }

        // Numbering must come first, since the edge terms' columns are the components' numbers.
        // After the product, fixed_values_ has one entry per row instead of two per fixed
        // component. Example: two fixed components give 4 entries before and 6E after, for E
        // edges.
        void ParameterizationComputation::assemble_matrix()
        {
            Logger::log_trace( "[FrameFieldParameterization] Assembling matrix" );
            const auto nb_rows = ROWS_PER_EDGE * solid_.edges().nb_edges();
            number_unknowns( nb_rows );
            assemble_edge_terms( 0 );
            free_matrix_.setFromTriplets( free_triplets_.begin(), free_triplets_.end() );
            fixed_matrix_.setFromTriplets( fixed_triplets_.begin(), fixed_triplets_.end() );
            // The lists are not needed again: give their memory back before the solve.
            std::vector< Triplet >().swap( free_triplets_ );
            std::vector< Triplet >().swap( fixed_triplets_ );
            // Moving the fixed columns to the right leaves the system free_matrix * x ≈
            // -fixed_matrix * fixed values.
            Eigen::VectorXd right_hand_side = -( fixed_matrix_ * fixed_values_ );
            fixed_values_.swap( right_hand_side );
        }

        // Free and fixed components are counted in two sequences in vertex-then-axis order.
        // Example: with vertex 0 fixed as {false, true, true} and vertex 1 all free, vertex 0 gets
        // free 0, fixed 0, fixed 1, and vertex 1 gets free 1, 2, 3. The fixed column count, six
        // per vertex less the free columns, equals twice nb_fixed.
        void ParameterizationComputation::number_unknowns( index_t nb_rows )
        {
            index_t nb_free{ 0 };
            index_t nb_fixed{ 0 };
            for( index_t v = 0; v < solid_.nb_vertices(); v++ )
            {
                for( local_index_t d = 0; d < 3; d++ )
                {
                    unknown_index_[v][d] = fixed_[v][d] ? nb_fixed++ : nb_free++;
                }
            }
            const auto nb_free_unknowns = 2 * static_cast< Eigen::Index >( nb_free );
            const auto nb_fixed_unknowns =
                6 * static_cast< Eigen::Index >( solid_.nb_vertices() ) - nb_free_unknowns;
            free_matrix_.resize( nb_rows, nb_free_unknowns );
            fixed_matrix_.resize( nb_rows, nb_fixed_unknowns );
            // Reserved once for every triplet of the edge terms: untouched capacity costs
            // address space only.
            free_triplets_.reserve( TRIPLETS_PER_ROW * std::size_t{ nb_rows } );
            fixed_triplets_.reserve( TRIPLETS_PER_ROW * std::size_t{ nb_rows } );
            // Zeroed here, and again at the start of solve.
            solution_ = Eigen::VectorXd::Zero( nb_free_unknowns );
            fixed_values_ = Eigen::VectorXd::Zero( nb_fixed_unknowns );
        }

        // Per axis d, row0 reads cos*c_p - sin*s_p - c_q = 0, and row1 reads sin*c_p + cos*s_p -
        // sign*s_q = 0. Here (c, s) are the pairs of (p, d) and of (q, matched axis). Eigen sums
        // repeated triplets when the matrices are built, and each component collects entries from
        // every edge that touches it.
        index_t ParameterizationComputation::assemble_edge_terms( index_t first_row )
        {
            auto row = first_row;
            const auto& edges = solid_.edges();
            for( index_t e = 0; e < edges.nb_edges(); e++ )
            {
                const auto p = edges.edge_vertices( e )[0];
                const auto q = edges.edge_vertices( e )[1];
                const FrameMatching matching{ frame_field_.frame( p ), frame_field_.frame( q ) };
                const auto edge = edge_in_frame( p, q, matching );
                for( local_index_t d = 0; d < 3; d++ )
                {
                    // This is 2 pi times the edge's length along axis d in parameter units.
                    // Example: 0.25 gives a quarter turn, cosine 0 and sine 1; a length of 1 gives
                    // a whole turn, like 0.
                    const auto angle = ( edge.value( d ) + edge.value( d ) ) * PI;
                    const auto cosine = std::cos( angle );
                    const auto sine = std::sin( angle );
                    // Eigen's triplets take int indices.
                    const auto row0 = static_cast< int >( row );
                    const auto row1 = row0 + 1;

                    // p's pair turned by the edge...
                    const auto k0 = unknown_index_[p][d];
                    const auto column0 = static_cast< int >( 2 * k0 );
                    // A fixed component's columns are counted in the fixed sequence, so its
                    // entries go to the fixed matrix.
                    auto& triplets0 = fixed_[p][d] ? fixed_triplets_ : free_triplets_;
                    if( fixed_[p][d] )
                    {
                        // Rewritten for each edge touching the component, always with (1, 0):
                        // angle 0, the value 0 that fixed components keep.
                        fixed_values_[column0] = 1.0;
                        fixed_values_[column0 + 1] = 0.0;
                    }
                    triplets0.emplace_back( row0, column0, cosine );
                    triplets0.emplace_back( row0, column0 + 1, -sine );
                    triplets0.emplace_back( row1, column0, sine );
                    triplets0.emplace_back( row1, column0 + 1, cosine );

                    // ... is q's pair on the matched axis, its sine turned by the sign of
                    // the match.
                    const auto axis = matching.axis( d );
                    const auto sign = static_cast< double >( matching.sign( d ) );
                    const auto k1 = unknown_index_[q][axis];
                    const auto column1 = static_cast< int >( 2 * k1 );
                    auto& triplets1 = fixed_[q][axis] ? fixed_triplets_ : free_triplets_;
                    if( fixed_[q][axis] )
                    {
                        fixed_values_[column1] = 1.0;
                        fixed_values_[column1 + 1] = 0.0;
                    }
                    // The cosine of q's pair gets -1 whatever the sign: a reversed axis negates
                    // the value, which leaves the cosine and flips the sine.
                    triplets1.emplace_back( row0, column1, -1.0 );
                    triplets1.emplace_back( row1, column1 + 1, -sign );

                    // Six rows per edge, so with first_row 0 edge e starts at row 6e.
                    row += 2;
                }
            }
            return row;
        }

        // Example cap: 1000 solid vertices allow 10000 iterations. report is declared before the
        // cleanup, so it is still alive when the cleanup runs. The cleanup also runs when
        // solve_least_squares throws, so the iteration count is kept either way.
        void ParameterizationComputation::solve()
        {
            Logger::log_trace( "[FrameFieldParameterization] Solving" );
            // The cap is counted in 64 bits: it must not wrap on large solids.
            const LeastSquaresSettings settings{ "[FrameFieldParameterization::solve]",
                SOLVER_TOLERANCE,
                static_cast< Eigen::Index >(
                    ITERATIONS_PER_VERTEX * static_cast< std::int64_t >( solid_.nb_vertices() ) ) };
            // Each solve restarts from zero, whatever an earlier call left.
            solution_ = Eigen::VectorXd::Zero( free_matrix_.cols() );
            LeastSquaresReport report;
            const absl::Cleanup count_iterations = [this, &report] {
                nb_solve_iterations_ = static_cast< index_t >( report.iterations );
            };
            solve_least_squares( free_matrix_, fixed_values_, solution_, settings, report );
        }

        // Fixed components keep start_value. Free ones take the angle of their pair, and since
        // parameter_value goes through atan2, a pair that is not of unit length still gives its
        // angle.
        void ParameterizationComputation::save_result()
        {
            Logger::log_trace( "[FrameFieldParameterization] Saving result" );
            for( index_t v = 0; v < solid_.nb_vertices(); v++ )
            {
                for( local_index_t d = 0; d < 3; d++ )
                {
                    if( fixed_[v][d] )
                    {
                        continue;
                    }
                    const auto k = static_cast< Eigen::Index >( unknown_index_[v][d] );
                    values_[v][d] = parameter_value( solution_[2 * k], solution_[2 * k + 1] );
                }
            }
            write_attributes();
        }

        void ParameterizationComputation::save_values( ParameterValuesView values )
        {
            // The count is checked before anything is assigned, so a wrong count leaves values_
            // and the attributes as they were.
            if( values.size() != values_.size() )
            {
                throw LumivarException{ "[FrameFieldParameterization::save_values] One value "
                                        "per axis of every solid vertex is needed" };
            }
            values_.assign( values.begin(), values.end() );
            write_attributes();
        }

        void ParameterizationComputation::write_attributes()
        {
            for( index_t f = 0; f < solid_.facets().nb_facets(); f++ )
            {
                // With ||, the parameterization test runs only for facets the frame test does not
                // already flag.
                singular_facets_[f] = is_frame_singular( f ) || is_parameterization_singular( f );
            }
            ParameterizationResult result{ parameterization_, values_, singular_facets_,
                block_vertices_, inverse_size_ };
            result.save();
        }

        Vector3D ParameterizationComputation::edge_in_frame(
            index_t a, index_t b, const FrameMatching& matching ) const
        {
            return detail::edge_in_frame( frame_field_, a, b, matching, inverse_size_ );
        }

        // Reads values_ as they stand: before save_result or save_values these are the start
        // values.
        Vector3D ParameterizationComputation::edge_integer_jump( index_t a, index_t b ) const
        {
            return detail::edge_integer_jump( frame_field_, values_, inverse_size_, a, b );
        }

        bool ParameterizationComputation::is_frame_singular( index_t facet ) const
        {
            return detail::is_frame_singular( frame_field_, facet );
        }

        // Like edge_integer_jump, it works from the current values_, which write_attributes calls
        // it on after they are set.
        bool ParameterizationComputation::is_parameterization_singular( index_t facet ) const
        {
            return detail::is_parameterization_singular(
                frame_field_, values_, inverse_size_, facet );
        }
    } // namespace detail
} // namespace ostrel
