/*
 * Builds the frame of every solid vertex by solving one sparse least-squares problem over nine
 * harmonic coefficients per vertex, then turning each vertex's coefficients back into a frame.
 * initialize_frame_field runs three steps in a fixed order, and each step reads state left by the
 * one before. assemble fills constraints_, triplets_, matrix_ and rhs_. solve reads matrix_ and
 * rhs_ and writes solution_ and nb_solve_iterations_. project reads solution_ and is the only step
 * that writes to the frame field. The public FrameFieldSmoother only forwards to this
 * implementation object.
 */
#include "frame_field/frame_field_smoother.h"

#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "frame_field/detail/frame_field_smoother_impl.h"
#include "frame_field/detail/harmonic_projection.h"
#include "frame_field/detail/harmonic_tables.h"
#include "frame_field/detail/normal_euler_angles.h"
#include "frame_field/detail/parallel_projection.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/solid_edges.h"
#include "lumivar/model/component_mesh_vertex.h"
#include "shared/detail/least_squares_solve.h"

namespace
{
    // Edge rows carry weight 1, so a constraint row's squared residual costs 100² = 10⁴ times as
    // much as the same residual on an edge.
    constexpr double BOUNDARY_WEIGHT = 100.;
    constexpr double SOLVER_TOLERANCE = 1e-6;
    // Scaled by the vertex count in solve: a solid of 1000 vertices allows 10000 iterations.
    constexpr Eigen::Index ITERATIONS_PER_VERTEX = 10;
} // namespace

namespace ostrel
{
    namespace detail
    {
        FrameFieldSmootherImpl::FrameFieldSmootherImpl( FrameField& frame_field )
            : frame_field_( frame_field ),
              brep_( frame_field.brep() ),
              solid_( frame_field.solid() )
        {
            // assemble reads solid_.edges(), so edges must be enabled before any step runs.
            solid_.enable_edges();
        }

        void FrameFieldSmootherImpl::initialize_frame_field()
        {
            // Order matters: solve needs the matrix from assemble, and project needs solve's
            // solution_.
            assemble();
            solve();
            Logger::log_trace( "[FrameFieldSmoother] Saving result" );
            project();
        }

        void FrameFieldSmootherImpl::assemble()
        {
            // Clearing both containers lets a second run rebuild the same system rather than
            // append to the first one. triplets_ keeps its capacity between runs.
            constraints_.clear();
            triplets_.clear();
            collect_boundary_constraints();
            Logger::log_trace( "[FrameFieldSmoother] Assembling matrix" );
            const auto nb_vertices = solid_.nb_vertices();
            const auto nb_constraints = static_cast< index_t >( constraints_.size() );
            const auto& edges = solid_.edges();
            const auto nb_edges = edges.nb_edges();
            // Each edge and each constraint gives nine rows, one per coefficient. Each vertex has
            // nine unknowns, and each constraint adds two free unknowns. For 27 vertices and 6
            // constraints there are 9·27 + 2·6 = 255 columns.
            const index_t nb_rows = 9 * ( nb_edges + nb_constraints );
            const index_t nb_columns = 9 * nb_vertices + 2 * nb_constraints;
            matrix_.resize( nb_rows, nb_columns );
            // Edge rows hold two entries and constraint rows hold three, so 3·nb_rows is enough
            // for the whole system. The reserve only ever grows the buffer.
            if( triplets_.capacity() < std::size_t{ 3 } * nb_rows )
            {
                triplets_.reserve( std::size_t{ 3 } * nb_rows );
            }
            // Edge rows keep a zero right-hand side: the two ends of an edge are asked to have
            // equal coefficients. add_boundary_rows overwrites only the constraint rows.
            rhs_ = Eigen::VectorXd::Zero( nb_rows );
            index_t row{ 0 };
            for( index_t e = 0; e < nb_edges; e++ )
            {
                const auto& ends = edges.edge_vertices( e );
                for( index_t k = 0; k < 9; k++ )
                {
                    // Row 9e+k holds coefficient k of ends[1] minus the same coefficient of
                    // ends[0]. The least-squares solve therefore pulls neighbouring vertices
                    // toward equal coefficients.
                    triplets_.emplace_back( row, 9 * ends[0] + k, -1. );
                    triplets_.emplace_back( row, 9 * ends[1] + k, 1. );
                    row++;
                }
            }
            // Constraint rows start at row 9·nb_edges, directly after the last edge row.
            add_boundary_rows( row );
            matrix_.setFromTriplets( triplets_.begin(), triplets_.end() );
        }

        // Adds one constraint for each Surface mesh vertex that has a normal and whose unique
        // vertex has no Line mesh vertex. A vertex without a normal is skipped silently.
        void FrameFieldSmootherImpl::collect_boundary_constraints()
        {
            const auto nb_vertices = solid_.nb_vertices();
            const auto line_type = Line3D::component_type_static();
            for( const auto& surface : brep_.surfaces() )
            {
                const auto& mesh = surface.get_mesh();
                const auto id = surface.component_id();
                for( index_t v = 0; v < mesh.nb_vertices(); v++ )
                {
                    // The range check below runs before the Line test, so even a vertex on a Line
                    // must map to a vertex of the solid.
                    const auto unique_vertex = brep_.unique_vertex( { id, v } );
                    // NO_ID included: such a vertex has no coefficients to constrain.
                    if( unique_vertex >= nb_vertices )
                    {
                        throw LumivarException{ "[FrameFieldSmoother::collect_boundary_"
                                                "constraints] Every Surface vertex must be "
                                                "linked to a vertex of the frame field" };
                    }
                    if( brep_.has_component_mesh_vertices( unique_vertex, line_type ) )
                    {
                        continue;
                    }
                    const auto normal = mesh.polygon_vertex_normal( v );
                    if( !normal )
                    {
                        continue;
                    }
                    constraints_.push_back( { unique_vertex, normal.value() } );
                }
            }
        }

        index_t FrameFieldSmootherImpl::add_boundary_rows( index_t row )
        {
            const auto nb_vertices = solid_.nb_vertices();
            const auto target = sqrt_7_12 * BOUNDARY_WEIGHT;
            // Constraint c owns rows 9(nb_edges+c) to 9(nb_edges+c)+8. Each row reads W·x_v(k) +
            // W·a·u0(k) + W·b·u8(k) = W·sqrt_7_12·u4(k), where a and b are the two free unknowns.
            // The solve can therefore move x_v anywhere in the span of u0 and u8 around
            // sqrt_7_12·u4 at no cost.
            for( index_t c = 0; c < constraints_.size(); c++ )
            {
                const auto& constraint = constraints_[c];
                // The angles and the rotation depend only on the normal, so constraints with equal
                // normals produce identical rows.
                const auto angles = normal_alignment_angles( constraint.normal );
                const auto rotation = harmonic_rotation( angles[0], angles[1], angles[2] );
                const HarmonicVector u0 = rotation * harmonic_e0;
                const HarmonicVector u8 = rotation * harmonic_e8;
                const HarmonicVector u4 = rotation * harmonic_e4;
                // The free unknowns sit after all 9·nb_vertices vertex unknowns. With 27 vertices,
                // constraint 3 uses columns 249 and 250.
                const auto free_column = 9 * nb_vertices + 2 * c;
                for( index_t k = 0; k < 9; k++ )
                {
                    triplets_.emplace_back( row, 9 * constraint.vertex + k, BOUNDARY_WEIGHT );
                    triplets_.emplace_back( row, free_column, BOUNDARY_WEIGHT * u0( k ) );
                    triplets_.emplace_back( row, free_column + 1, BOUNDARY_WEIGHT * u8( k ) );
                    rhs_( row ) = target * u4( k );
                    row++;
                }
            }
            return row;
        }

        void FrameFieldSmootherImpl::solve()
        {
            Logger::log_trace( "[FrameFieldSmoother] Solving" );
            // The cap is counted in 64 bits: it must not wrap on large solids.
            const LeastSquaresSettings settings{ "[FrameFieldSmoother::solve]", SOLVER_TOLERANCE,
                ITERATIONS_PER_VERTEX * static_cast< Eigen::Index >( solid_.nb_vertices() ) };
            // The iteration starts from all coefficients zero. A system with no constraints has a
            // zero right-hand side, and so can end with a zero solution.
            Eigen::VectorXd solution = Eigen::VectorXd::Zero( matrix_.cols() );
            LeastSquaresReport report;
            solve_least_squares( matrix_, rhs_, solution, settings, report );
            // solution_ is assigned only after solve_least_squares returns. If the solver throws,
            // the previous solution_ is kept.
            solution_ = std::move( solution );
            nb_solve_iterations_ = static_cast< index_t >( report.iterations );
        }

        // Every frame is computed before any is stored, so that a failing task leaves the
        // field as it was.
        void FrameFieldSmootherImpl::project()
        {
            const auto nb_vertices = solid_.nb_vertices();
            std::vector< Frame3D > frames( nb_vertices );
            // Each task writes only the frames[v] slots of its own [begin, end) range and reads
            // solution_, so the tasks share no written data.
            parallel_for_vertices( nb_vertices, [this, &frames]( index_t begin, index_t end ) {
                for( auto v = begin; v < end; v++ )
                {
                    frames[v] = project_harmonic( solution_, v );
                }
            } );
            for( index_t v = 0; v < nb_vertices; v++ )
            {
                frame_field_.set_frame( v, frames[v] );
            }
        }
    } // namespace detail

    FrameFieldSmoother::FrameFieldSmoother( FrameField& frame_field )
        : impl_{ std::make_unique< detail::FrameFieldSmootherImpl >( frame_field ) }
    {
    }

    // The destructor is defined here, where FrameFieldSmootherImpl is a complete type, as
    // std::unique_ptr requires to delete it.
    FrameFieldSmoother::~FrameFieldSmoother() = default;

    void FrameFieldSmoother::initialize_frame_field()
    {
        impl_->initialize_frame_field();
    }
} // namespace ostrel
