#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Sparse>
#include <absl/container/fixed_array.h>
#include <absl/strings/string_view.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/basic_objects.h"
#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/mesh_element.h"
#include "lumivar/mesh/triangulated_surface.h"

namespace ostrel
{
    namespace detail
    {
        // Coefficient of one polygon vertex in its triangle's complex equation.
        struct LSCMCoefficient
        {
            PolygonVertex polygon_vertex;
            double real;
            double imaginary;
        };

        // Where the map is computed: positions relative to the centre of the triangles'
        // bounding box, divided by 2^exponent, a power of two above its largest extent. The
        // system then holds the same numbers wherever the surface lies and whatever its size
        // (dividing by a power of two is exact), and the solver's relative stop measures the
        // map rather than its distance from the origin.
        struct LSCMPlacement
        {
            Point3D centre;
            int exponent{ 0 };

            Point3D local_point( const Point3D& point ) const;

            Triangle3D local_triangle(
                const TriangulatedSurface< 3 >& surface, index_t triangle ) const;
        };

        // One least-squares conformal map, built for one call. Unknowns are the (u, v) of
        // the free vertices; triangle t gives rows 2t (real part) and 2t + 1 (imaginary part)
        // of |sum_k W_k (u_k + i v_k)|^2, which vanishes when the triangle is mapped by a
        // similarity. Two pinned vertices keep their coordinates in the mean plane and move
        // to the right-hand side.
        class LSCM
        {
        public:
            // Rejects degenerate input before anything is created or sized (see
            // compute_LSCM_parameterization), then finds the attribute if the surface has one
            // and sizes the system.
            LSCM( const TriangulatedSurface< 3 >& surface, absl::string_view attribute_name );

            void solve();

            // Unit direction u in the mean plane and w = normal x u. The mean normal sums the
            // unit normals of the triangles that have one.
            std::array< Vector3D, 2 > compute_plane_directions() const;

            // Pins the two extremes of the longer extent, creates the attribute if needed,
            // writes every vertex's projection on the mean plane into it and numbers the free
            // vertices, whose local projections become the first guess (0 for a vertex of no
            // triangle, which is not part of the system).
            void pin_vertices();

            // W_0, W_1, W_2 of the triangle, with their polygon vertices, in local order.
            std::array< LSCMCoefficient, 3 > triangle_coefficients( index_t triangle ) const;

            void build_system();

            // First and second pinned vertex; NO_ID until pin_vertices has run.
            const std::array< index_t, 2 >& pinned_vertices() const
            {
                return pinned_vertices_;
            }

            // Iterations the solver used in the last solve.
            index_t nb_iterations() const
            {
                return nb_iterations_;
            }

            // The system in the triangles' units, once build_system has run: the free
            // coordinates hold the first guess until solve writes the solution.
            const Eigen::SparseMatrix< double >& free_matrix() const
            {
                return free_matrix_;
            }

            const Eigen::VectorXd& right_hand_side() const
            {
                return right_hand_side_;
            }

            const Eigen::VectorXd& free_coordinates() const
            {
                return free_coordinates_;
            }

        private:
            // Plane coordinates in the surface's units from local ones.
            Point2D written( const Point2D& local ) const;

            void add_vertex_coefficient( const LSCMCoefficient& coefficient );

            // Entries of one complex coefficient (re, im) times (u + i v) of pair m, in the
            // rows of triangle t.
            static void add_triplets( std::vector< Eigen::Triplet< double > >& triplets,
                index_t column_pair,
                index_t row_pair,
                double real,
                double imaginary );

        private:
            const TriangulatedSurface< 3 >& surface_;
            // Vertices of at least one triangle.
            absl::FixedArray< bool > used_;
            LSCMPlacement placement_;
            // The plane coordinates of the placement's centre, added to local ones when written.
            Point2D centre_projection_;
            std::string attribute_name_;
            // Created by pin_vertices when the surface had no attribute of the name.
            std::shared_ptr< VariableAttribute< Point2D > > coordinates_;
            std::array< index_t, 2 > pinned_vertices_;
            // Local plane coordinates of the first and second pinned vertex.
            std::array< Point2D, 2 > pinned_coordinates_;
            Eigen::SparseMatrix< double > free_matrix_;
            std::vector< Eigen::Triplet< double > > free_triplets_;
            Eigen::SparseMatrix< double > pinned_matrix_;
            std::vector< Eigen::Triplet< double > > pinned_triplets_;
            // The four pinned coordinates while the rows are collected, then the 2T entries
            // of -B p.
            Eigen::VectorXd right_hand_side_;
            Eigen::VectorXd free_coordinates_;
            // Slot j of a free vertex; 0 or 1 for the first or second pinned vertex.
            absl::FixedArray< index_t > slot_of_vertex_;
            index_t nb_iterations_{ 0 };
        };
    } // namespace detail
} // namespace ostrel
