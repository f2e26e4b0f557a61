#pragma once

#include <memory>
#include <vector>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/lumivar_geometry_export.h"
#include "lumivar/geometry/point.h"

namespace ostrel
{
    // Nearest-point search over a fixed list of points (D = 2 or 3), a k-d tree built once.
    // Indices are positions in the list given at construction.
    template < index_t dimension >
    class LUMIVAR_GEOMETRY_API NNSearch
    {
        static_assert( dimension == 2 || dimension == 3, "Searches have 2 or 3 coordinates" );

    public:
        // Throws LumivarException when a point has a coordinate that is not a finite number
        // (it would spoil the tree for every query) or when there are more points than
        // index_t can number.
        explicit NNSearch( std::vector< Point< dimension > > points );
        // A moved-from search may only be destroyed or assigned to.
        NNSearch( NNSearch&& other ) noexcept;
        NNSearch& operator=( NNSearch&& other ) noexcept;
        ~NNSearch();

        index_t nb_points() const;

        // Index of the stored point nearest to the given one (squared distances compared
        // as computed). Among equally near points, the lowest index. Throws
        // LumivarException when there is no point, or when no stored point is at a finite
        // distance (a query that is not a number, or a distance too large for a double).
        index_t closest_neighbor( const Point< dimension >& point ) const;

    private:
        class LUMIVAR_GEOMETRY_NO_EXPORT Impl;
        std::unique_ptr< Impl > impl_;
    };

    using NNSearch2D = NNSearch< 2 >;
    using NNSearch3D = NNSearch< 3 >;
} // namespace ostrel
