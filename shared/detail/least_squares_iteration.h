#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace ostrel
{
    namespace detail
    {
        // The least-squares conjugate gradient with the diagonal preconditioner (inverse
        // squared column norms), one update at a time: the same operations, in the same
        // order, as Eigen's LeastSquaresConjugateGradient, so that its iterates are Eigen's
        // bit for bit. It also keeps the coefficients of every update, from which it bounds
        // the error of the current iterate.
        //
        // In the variables y = D^(1/2) x (D the squared column norms) the iteration is the
        // conjugate gradient on H = D^(-1/2) A^T A D^(-1/2), and its coefficients are those of
        // the Lanczos process on H: the eigenvalues of the tridiagonal matrix they make (Ritz
        // values) lie in the spectrum of H, and the smallest of them comes down to the
        // smallest eigenvalue of H as the process finds it.
        class LeastSquaresIteration
        {
        public:
            using Matrix = Eigen::SparseMatrix< double >;
            using Vector = Eigen::VectorXd;

            LeastSquaresIteration( const Matrix& matrix, const Vector& rhs, Vector start )
                : matrix_( matrix ), x_( std::move( start ) )
            {
                inverse_squared_norms_.resize( matrix_.cols() );
                inverse_norms_ = Vector::Zero( matrix_.cols() );
                for( Eigen::Index j = 0; j < matrix_.cols(); j++ )
                {
                    const auto squared_norm = matrix_.col( j ).squaredNorm();
                    // An empty column is never moved: its gradient is always zero, and no
                    // value of its unknown is more of a solution than another.
                    inverse_squared_norms_[j] = squared_norm > 0 ? 1 / squared_norm : 1;
                    if( squared_norm > 0 )
                    {
                        inverse_norms_[j] = 1 / std::sqrt( squared_norm );
                    }
                }
                residual_ = rhs - matrix_ * x_;
                gradient_ = matrix_.transpose() * residual_;
                rhs_gradient_squared_norm_ = ( matrix_.transpose() * rhs ).squaredNorm();
                gradient_squared_norm_ = gradient_.squaredNorm();
                direction_ = inverse_squared_norms_.cwiseProduct( gradient_ );
                preconditioned_squared_norm_ = gradient_.dot( direction_ );
            }

            // |A^T b| = 0: the least-squares solution of least norm is zero.
            bool rhs_gradient_is_zero() const
            {
                return rhs_gradient_squared_norm_ == 0;
            }

            // The stop of the solver: |A^T r| < tolerance |A^T b|.
            bool reached( double tolerance ) const
            {
                return gradient_squared_norm_ < tolerance * tolerance * rhs_gradient_squared_norm_;
            }

            // |A^T r| / |A^T b|.
            double relative_gradient() const
            {
                return std::sqrt( gradient_squared_norm_ / rhs_gradient_squared_norm_ );
            }

            // Whether the iteration can go on: its gradient is not zero and the last step
            // was a number.
            bool can_step() const
            {
                return preconditioned_squared_norm_ > 0 && !broken_;
            }

            // One update. Where rounding leaves no step to take (a step that is not a
            // positive number), the iteration stops as it is: can_step turns false.
            void step()
            {
                product_.noalias() = matrix_ * direction_;
                const auto alpha = preconditioned_squared_norm_ / product_.squaredNorm();
                if( !std::isfinite( alpha ) || !( alpha > 0 ) )
                {
                    broken_ = true;
                    return;
                }
                x_ += alpha * direction_;
                residual_ -= alpha * product_;
                gradient_ = matrix_.transpose() * residual_;
                gradient_squared_norm_ = gradient_.squaredNorm();
                preconditioned_ = inverse_squared_norms_.cwiseProduct( gradient_ );
                const auto previous = preconditioned_squared_norm_;
                preconditioned_squared_norm_ = gradient_.dot( preconditioned_ );
                const auto beta = preconditioned_squared_norm_ / previous;
                direction_ = preconditioned_ + beta * direction_;
                iterations_++;
                if( !std::isfinite( beta ) )
                {
                    broken_ = true;
                    return;
                }
                alphas_.push_back( alpha );
                betas_.push_back( beta );
                if( radau_node_ > 0 )
                {
                    radau_factor_ = next_radau_factor( radau_factor_, radau_node_, alpha, beta );
                }
            }

            Eigen::Index iterations() const
            {
                return iterations_;
            }

            const Vector& solution() const
            {
                return x_;
            }

            // The inverse norms of the columns (0 for an empty column): x*_j - x_j is at most
            // inverse_norms()[j] times error_bound().
            const Vector& inverse_norms() const
            {
                return inverse_norms_;
            }

            // A bound on |D^(1/2) (x* - x)| for the current iterate x and a least-squares
            // solution x*, given that the Lanczos process has found the smallest eigenvalue
            // lambda of H; otherwise an estimate that falls short. With d the energy-norm
            // error's Gauss-Radau bound sqrt(gamma) |g| (g = D^(-1/2) A^T r, gamma from the
            // coefficients and a node at lambda), the bound is d / sqrt(lambda). Infinite
            // before the first update or once the iteration has broken down. The smallest
            // Ritz value is found anew when `refresh` is set or the iteration has gone on far
            // enough since.
            double error_bound( bool refresh )
            {
                if( preconditioned_squared_norm_ == 0 )
                {
                    return 0;
                }
                if( alphas_.empty() || broken_ )
                {
                    return std::numeric_limits< double >::infinity();
                }
                const auto count = static_cast< Eigen::Index >( alphas_.size() );
                const auto due = ritz_count_ + std::max< Eigen::Index >( 8, ritz_count_ / 16 );
                if( ritz_count_ < count && ( refresh || count >= due ) )
                {
                    update_smallest_ritz_value();
                }
                if( !( radau_node_ > 0 ) )
                {
                    return std::numeric_limits< double >::infinity();
                }
                return std::sqrt( radau_factor_ / radau_node_ * preconditioned_squared_norm_ );
            }

        private:
            // The Gauss-Radau factor after one more update: the energy-norm error is at most
            // factor * |g|^2 (CG with quadrature bounds, the node below the spectrum). Where
            // rounding breaks the recurrence, the plain bound |g|^2 / node starts it again.
            static double next_radau_factor( double factor, double node, double alpha, double beta )
            {
                const auto difference = factor - alpha;
                const auto next = difference / ( node * difference + beta );
                return difference > 0 && next > 0 ? std::min( next, 1 / node ) : 1 / node;
            }

            // Number of eigenvalues of the Lanczos matrix below s (Sturm count of its LDL^T).
            // Row j has the diagonal entry 1 / alpha_j + beta_(j-1) / alpha_(j-1), and joins
            // the next row by sqrt( beta_j ) / alpha_j.
            Eigen::Index count_below( double s ) const
            {
                Eigen::Index count{ 0 };
                double pivot{ 1 };
                for( std::size_t j = 0; j < alphas_.size(); j++ )
                {
                    auto diagonal = 1 / alphas_[j] - s;
                    if( j > 0 )
                    {
                        const auto previous = alphas_[j - 1];
                        diagonal += betas_[j - 1] / previous
                            - betas_[j - 1] / ( previous * previous ) / pivot;
                    }
                    pivot = diagonal;
                    if( pivot == 0 )
                    {
                        pivot = -std::numeric_limits< double >::min();
                    }
                    if( pivot < 0 )
                    {
                        count++;
                    }
                }
                return count;
            }

            // The smallest Ritz value, from below to within 1 %: the node of the bound. It
            // never grows as the process goes on (the matrices interlace), so the last one
            // brackets the next from above. Zero when the matrix is not positive definite
            // (the recurrence has broken down).
            void update_smallest_ritz_value()
            {
                ritz_count_ = static_cast< Eigen::Index >( alphas_.size() );
                auto upper = ritz_upper_ > 0 ? ritz_upper_ : 1 / alphas_.front();
                while( count_below( upper ) == 0 && std::isfinite( upper ) )
                {
                    upper *= 2;
                }
                auto lower = upper;
                do
                {
                    upper = lower;
                    lower = std::ldexp( lower, -32 );
                    if( !( lower > std::numeric_limits< double >::min() ) )
                    {
                        set_radau_node( 0 );
                        return;
                    }
                } while( count_below( lower ) > 0 );
                while( upper > 1.01 * lower )
                {
                    const auto middle = std::sqrt( lower ) * std::sqrt( upper );
                    ( count_below( middle ) > 0 ? upper : lower ) = middle;
                }
                ritz_upper_ = upper;
                set_radau_node( lower );
            }

            void set_radau_node( double node )
            {
                if( node == radau_node_ )
                {
                    return;
                }
                radau_node_ = node;
                if( !( node > 0 ) )
                {
                    return;
                }
                radau_factor_ = 1 / node;
                for( std::size_t j = 0; j < alphas_.size(); j++ )
                {
                    radau_factor_ = next_radau_factor( radau_factor_, node, alphas_[j], betas_[j] );
                }
            }

            const Matrix& matrix_;
            Vector x_;
            Vector inverse_squared_norms_;
            Vector inverse_norms_;
            Vector residual_;
            Vector gradient_;
            Vector direction_;
            Vector preconditioned_;
            Vector product_;
            double rhs_gradient_squared_norm_{ 0 };
            double gradient_squared_norm_{ 0 };
            // g^T D^-1 g: the squared gradient of the preconditioned problem.
            double preconditioned_squared_norm_{ 0 };
            Eigen::Index iterations_{ 0 };
            bool broken_{ false };
            // The coefficients of every update, which make the Lanczos matrix.
            std::vector< double > alphas_;
            std::vector< double > betas_;
            Eigen::Index ritz_count_{ 0 };
            double ritz_upper_{ 0 };
            double radau_node_{ 0 };
            double radau_factor_{ 0 };
        };
    } // namespace detail
} // namespace ostrel
