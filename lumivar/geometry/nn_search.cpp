/*
 * Finds the index of the stored point nearest a query, in 2D or 3D, through a nanoflann k-d tree.
 * Construction rejects too many points or non-finite coordinates. It then moves the points into a
 * PointCloud that the tree reads by reference; both live in an Impl behind a unique_ptr. A query
 * runs the tree with ClosestResult, which keeps one best index and prefers the lowest index on
 * ties. The query throws when the search is empty or finds no point at a finite distance.
 */
#include "lumivar/geometry/nn_search.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <nanoflann.hpp>

#include "lumivar/basic/lumivar_exception.h"

namespace ostrel
{
    namespace
    {
        // The stored points as the tree reads them.
        template < index_t dimension >
        class PointCloud
        {
        public:
            explicit PointCloud( std::vector< Point< dimension > > points )
                : points_( std::move( points ) )
            {
            }

            // These kdtree_ methods form the dataset interface nanoflann calls: point count, one
            // coordinate of one point, and an optional bounding box.
            std::size_t kdtree_get_point_count() const
            {
                return points_.size();
            }

            double kdtree_get_pt( index_t index, std::size_t axis ) const
            {
                return points_[index].value( static_cast< local_index_t >( axis ) );
            }

            template < typename Box >
            bool kdtree_get_bbox( Box& /*unused*/ ) const
            {
                // Returning false makes nanoflann compute the bounding box from the points itself.
                return false;
            }

        private:
            std::vector< Point< dimension > > points_;
        };

        // Keeps the nearest point, the lowest index among equal squared distances. The tree
        // only offers a point closer than worstDist() and only enters cells closer than it:
        // the slack above the best distance lets ties, and cell bounds rounded up by the
        // tree's incremental arithmetic, still be offered.
        class ClosestResult
        {
        public:
            bool addPoint( double distance2, index_t index )
            {
                // The L2 simple adaptor reports squared distances. A not-a-number distance fails
                // both tests and is never kept.
                if( distance2 < best_ || ( distance2 == best_ && index < index_ ) )
                {
                    best_ = distance2;
                    index_ = index;
                }
                // Returning true lets the tree continue the search.
                return true;
            }

            double worstDist() const
            {
                // Before any point, best_ is infinity, so every finite distance is offered.
                // Example: best_ = 4 gives about 4 + 4e-12. With best_ = 0 the bound is
                // denorm_min, so a second exact hit is still offered and the lower index wins.
                return best_ * ( 1. + 1e-12 ) + std::numeric_limits< double >::denorm_min();
            }

            bool full() const
            {
                return true;
            }

            index_t index() const
            {
                return index_;
            }

        private:
            // Infinity until a point is kept; index_ stays NO_ID if none is.
            double best_{ std::numeric_limits< double >::infinity() };
            index_t index_{ NO_ID };
        };
    } // namespace

    template < index_t dimension >
    class NNSearch< dimension >::Impl
    {
        using Cloud = PointCloud< dimension >;
        using Tree = nanoflann::KDTreeSingleIndexAdaptor<
            nanoflann::L2_Simple_Adaptor< double, Cloud, double, index_t >,
            Cloud,
            static_cast< std::int32_t >( dimension ),
            index_t >;

    public:
        // cloud_ is declared before tree_, so it is built first and the tree can refer to it. Impl
        // sits behind a unique_ptr, so moving an NNSearch leaves cloud_ where the tree expects it.
        explicit Impl( std::vector< Point< dimension > > points )
            : cloud_( std::move( points ) ), tree_( dimension, cloud_ )
        {
        }

        index_t nb_points() const
        {
            return static_cast< index_t >( cloud_.kdtree_get_point_count() );
        }

        index_t closest_neighbor( const Point< dimension >& point ) const
        {
            // Checked before searching: an empty search has no nearest point.
            if( nb_points() == 0 )
            {
                throw LumivarException{ "[NNSearch::closest_neighbor] The search holds no point" };
            }
            ClosestResult result;
            // Default search parameters; the query's coordinates are read straight from its value
            // array.
            tree_.findNeighbors( result, point.values().data(), nanoflann::SearchParams{} );
            // With finite stored points, NO_ID means every distance failed the comparisons, as
            // when a query coordinate is infinite or not a number.
            if( result.index() == NO_ID )
            {
                throw LumivarException{
                    "[NNSearch::closest_neighbor] No point at a finite distance"
                };
            }
            return result.index();
        }

    private:
        Cloud cloud_;
        Tree tree_;
    };

    namespace
    {
        template < index_t dimension >
        std::vector< Point< dimension > > checked_points( std::vector< Point< dimension > > points )
        {
            // NO_ID is reserved for "no result", so the count must stay below it for every stored
            // index to be distinct from it.
            if( points.size() >= NO_ID )
            {
                throw LumivarException{ "[NNSearch] Too many points" };
            }
            for( const auto& point : points )
            {
                for( const auto value : point.values() )
                {
                    // Infinite or not-a-number coordinates are rejected here, so a search that
                    // keeps no point points to the query.
                    if( !std::isfinite( value ) )
                    {
                        throw LumivarException{
                            "[NNSearch] Point coordinates must be finite numbers"
                        };
                    }
                }
            }
            return points;
        }
    } // namespace

    template < index_t dimension >
    NNSearch< dimension >::NNSearch( std::vector< Point< dimension > > points )
        : impl_( std::make_unique< Impl >( checked_points( std::move( points ) ) ) )
    {
    }

    // The move operations and destructor are defaulted here, where Impl is complete, since
    // unique_ptr needs the complete type to destroy it.
    template < index_t dimension >
    NNSearch< dimension >::NNSearch( NNSearch&& ) noexcept = default;

    template < index_t dimension >
    NNSearch< dimension >& NNSearch< dimension >::operator=( NNSearch&& ) noexcept = default;

    template < index_t dimension >
    NNSearch< dimension >::~NNSearch() = default;

    template < index_t dimension >
    index_t NNSearch< dimension >::nb_points() const
    {
        return impl_->nb_points();
    }

    template < index_t dimension >
    index_t NNSearch< dimension >::closest_neighbor( const Point< dimension >& point ) const
    {
        return impl_->closest_neighbor( point );
    }

    // Only 2D and 3D searches are instantiated.
    template class NNSearch< 2 >;
    template class NNSearch< 3 >;
} // namespace ostrel
