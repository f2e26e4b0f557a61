/*
 * Tests the line cell search and its edge re-charting on small lines built along x.
 * align_line_edge is checked on hand-worked corner pairs and on zero-length edges. find_line_cell
 * is checked on two- and four-edge lines: neighbour charts, singular edges, cell ends outside
 * every edge, the tolerance bound and a zero-length neighbour. A last test uses a longer line with
 * random per-edge charts, where every candidate centre of every edge must give one of the five
 * unit segments.
 */
#include "frame_field/detail/line_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame_field/detail/grid_candidates.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/edged_curve_builder.h"

namespace
{
    using namespace ostrel;
    using detail::align_line_edge;
    using detail::find_line_cell;
    using Corners = detail::ParameterizationAttributes< 1 >::Corners;

    // Builds the stored corner pair of one edge: parameter a at local vertex 0 and b at local
    // vertex 1.
    Corners corners( double a, double b )
    {
        return { { Point1D{ { a } }, Point1D{ { b } } } };
    }

    // A Line along x through the given abscissas; edge e joins vertices e and e + 1, or
    // e + 1 and e when reversed[e].
    struct Line
    {
        Line( const std::vector< double >& abscissas, const std::vector< bool >& reversed )
            : mesh{ EdgedCurve3D::create() }
        {
            auto builder = EdgedCurveBuilder3D::create( *mesh );
            for( const auto x : abscissas )
            {
                builder->create_point( Point3D{ { x, 0., 0. } } );
            }
            for( index_t e = 0; e + 1 < abscissas.size(); e++ )
            {
                // Checking the size first lets a short or empty reversed vector mean that no edge
                // is reversed.
                if( reversed.size() > e && reversed[e] )
                {
                    builder->create_edge( e + 1, e );
                }
                else
                {
                    builder->create_edge( e, e + 1 );
                }
            }
            // Created after the edges are built; the tests then set corners and singular flags
            // edge by edge.
            attributes = detail::create_line_parameterization_attributes( *mesh );
        }

        std::unique_ptr< EdgedCurve3D > mesh;
        detail::ParameterizationAttributes< 1 > attributes;
    };

    // One hand-worked call: the edge's corners and its vertex k, the neighbour's corners and its
    // vertex kn, and the corners the neighbour should end with.
    struct AlignmentCase
    {
        std::string name;
        Corners edge;
        index_t k;
        Corners neighbour;
        index_t kn;
        Corners expected;
    };

    TEST( AlignLineEdge, SharedEndTakesTheEdgeValueFarEndContinuesBeyond )
    {
        // Third case: the edge runs down into vertex 0 and the neighbour has length 0.5, so its
        // vertex 1 takes 0 and its vertex 0 lands at -0.5. Fourth case: the edge runs up into
        // vertex 0, value 1, giving (1, 1.25).
        const std::vector< AlignmentCase > cases{
            { "mirrored neighbour", corners( 0., 0.6 ), 1, corners( 5.4, 5. ), 0,
                corners( 0.6, 1. ) },
            { "shifted neighbour", corners( 0., 0.6 ), 1, corners( 7.6, 8. ), 0,
                corners( 0.6, 1. ) },
            { "through vertex 0 of the edge and 1 of the neighbour", corners( 0., 0.6 ), 0,
                corners( 3., 2.5 ), 1, corners( -0.5, 0. ) },
            { "decreasing edge", corners( 1., 0. ), 0, corners( 4., 4.25 ), 0,
                corners( 1., 1.25 ) },
        };
        for( const auto& test : cases )
        {
            VariableAttribute< Corners > attribute{ Corners{}, AttributeFlags{} };
            attribute.resize( 2 );
            attribute.set_value( 0, test.edge );
            attribute.set_value( 1, test.neighbour );
            align_line_edge( attribute, { 0, test.k }, { 1, test.kn } );
            for( local_index_t k = 0; k < 2; k++ )
            {
                EXPECT_NEAR(
                    attribute.value( 1 )[k].value( 0 ), test.expected[k].value( 0 ), 1e-12 )
                    << test.name;
            }
            // Only the neighbour is rewritten; the reaching edge keeps its corners.
            EXPECT_EQ( attribute.value( 0 ), test.edge ) << test.name;
        }
    }

    TEST( AlignLineEdge, EdgeWithoutParameterLengthThrows )
    {
        // Zero length on either side: first the reaching edge is (3, 3), then the neighbour is.
        for( const auto& pair : { std::make_pair( corners( 3., 3. ), corners( 0., 1. ) ),
                 std::make_pair( corners( 0., 1. ), corners( 3., 3. ) ) } )
        {
            VariableAttribute< Corners > attribute{ Corners{}, AttributeFlags{} };
            attribute.resize( 2 );
            attribute.set_value( 0, pair.first );
            attribute.set_value( 1, pair.second );
            try
            {
                align_line_edge( attribute, { 0, 1 }, { 1, 0 } );
                FAIL() << "no exception";
            }
            catch( const LumivarException& exception )
            {
                EXPECT_STREQ( exception.what(),
                    "[Point::operator/] Cannot divide Point by something close to zero" );
            }
            // The throw comes before any write, so the neighbour keeps its corners.
            EXPECT_EQ( attribute.value( 1 ), pair.second );
        }
    }

    // second is edge 1's stored chart and second_singular its flag; found tells whether a cell
    // should come back.
    struct SearchCase
    {
        std::string name;
        Corners second;
        bool second_singular;
        bool found;
    };

    // Two edges: 0 from x = 0 to 0.6, 1 from 0.6 to 1; edge 0 stores (0, 0.6).
    TEST( FindLineCell, TwoEdgeLine )
    {
        const std::vector< SearchCase > cases{
            { "same chart", corners( 0.6, 1. ), false, true },
            { "neighbour shifted", corners( 7.6, 8. ), false, true },
            { "neighbour mirrored", corners( 5.4, 5. ), false, true },
            { "neighbour singular", corners( 0.6, 1. ), true, false },
        };
        for( const auto& test : cases )
        {
            Line line{ { 0., 0.6, 1. }, {} };
            line.attributes.corners->set_value( 0, corners( 0., 0.6 ) );
            line.attributes.corners->set_value( 1, test.second );
            line.attributes.singularities->set_value( 1, test.second_singular );
            // Centre 0.5 is the cell [0, 1]. From seed 0 the shared vertex at 0.6 lies in it, so
            // edge 1 is reached and re-charted.
            const auto cell = find_line_cell( *line.mesh, line.attributes, Point1D{ { 0.5 } }, 0 );
            ASSERT_EQ( cell.has_value(), test.found ) << test.name;
            // The seed's corners stay as stored in every case.
            EXPECT_EQ( line.attributes.corners->value( 0 ), corners( 0., 0.6 ) ) << test.name;
            if( !test.found )
            {
                continue;
            }
            // End 0 comes from edge 0 and end 1 from edge 1, the first edges reached that hold
            // each end.
            EXPECT_EQ( cell->elements, ( std::array< index_t, 2 >{ { 0, 1 } } ) ) << test.name;
            EXPECT_TRUE( cell->points[0].inexact_equal( Point3D{ { 0., 0., 0. } }, 1e-12 ) )
                << test.name;
            EXPECT_TRUE( cell->points[1].inexact_equal( Point3D{ { 1., 0., 0. } }, 1e-12 ) )
                << test.name;
            // Whatever chart edge 1 started in, it is stored afterwards in the seed's chart, (0.6,
            // 1).
            EXPECT_NEAR( line.attributes.corners->value( 1 )[0].value( 0 ), 0.6, 1e-12 );
            EXPECT_NEAR( line.attributes.corners->value( 1 )[1].value( 0 ), 1., 1e-12 );
            EXPECT_EQ( cell->visited.size(), 2u );
        }
    }

    TEST( FindLineCell, EndOutsideEveryEdgeGivesNoCell )
    {
        Line line{ { 0., 1. }, {} };
        // The one edge covers parameters 0.2 to 1.8, so neither cell [0, 1] nor cell [1, 2] has
        // both ends on an edge.
        line.attributes.corners->set_value( 0, corners( 0.2, 1.8 ) );
        EXPECT_FALSE( find_line_cell( *line.mesh, line.attributes, Point1D{ { 0.5 } }, 0 ) );
        EXPECT_FALSE( find_line_cell( *line.mesh, line.attributes, Point1D{ { 1.5 } }, 0 ) );
    }

    TEST( FindLineCell, ToleranceIsInclusive )
    {
        Line line{ { 0., 1. }, {} };
        // Edge 0 starting 0.01 after the cell end still gives a cell, while 0.0101 gives none, so
        // an offset of exactly 0.01 is accepted.
        line.attributes.corners->set_value( 0, corners( 0.01, 1. ) );
        const auto cell = find_line_cell( *line.mesh, line.attributes, Point1D{ { 0.5 } }, 0 );
        ASSERT_TRUE( cell );
        // Corner 0 lies 0.01 before the edge: mapped as far before its vertex 0.
        EXPECT_NEAR( cell->points[0].value( 0 ), -0.01 / 0.99, 1e-12 );
        line.attributes.corners->set_value( 0, corners( 0.0101, 1. ) );
        EXPECT_FALSE( find_line_cell( *line.mesh, line.attributes, Point1D{ { 0.5 } }, 0 ) );
    }

    TEST( FindLineCell, SingularEdgeOutsideTheCellIsNotReached )
    {
        Line line{ { 0., 0.6, 1.2, 1.6 }, {} };
        line.attributes.corners->set_value( 0, corners( 0., 0.6 ) );
        line.attributes.corners->set_value( 1, corners( 0.6, 1.2 ) );
        line.attributes.corners->set_value( 2, corners( 1.2, 1.6 ) );
        line.attributes.singularities->set_value( 2, true );
        // Cell [0, 1] from seed 0 reaches edge 1 through 0.6. Edge 1's far vertex at 1.2 is
        // outside the cell, so singular edge 2 is never reached.
        const auto cell = find_line_cell( *line.mesh, line.attributes, Point1D{ { 0.5 } }, 0 );
        ASSERT_TRUE( cell );
        EXPECT_EQ( cell->visited.size(), 2u );
        // From the other side, the shared vertex 1.2 lies in the cell [1, 2]: rejected.
        EXPECT_FALSE( find_line_cell( *line.mesh, line.attributes, Point1D{ { 1.5 } }, 1 ) );
    }

    TEST( FindLineCell, NeighbourWithoutParameterLengthThrows )
    {
        Line line{ { 0., 0.6, 1. }, {} };
        line.attributes.corners->set_value( 0, corners( 0., 0.6 ) );
        // Edge 1 is reached through 0.6, and re-charting it divides by its zero length.
        line.attributes.corners->set_value( 1, corners( 3., 3. ) );
        EXPECT_THROW( find_line_cell( *line.mesh, line.attributes, Point1D{ { 0.5 } }, 0 ),
            LumivarException );
    }

    // A Line along x from 0 to 5, edges of uneven lengths, some reversed, each storing its
    // own chart: the abscissa, mirrored or not, shifted by a whole number. Searching every
    // candidate of every edge, as the extraction does, gives the five unit segments, each
    // corner where the seed's chart puts it.
    TEST( FindLineCell, EveryCandidateOfALineWithItsOwnCharts )
    {
        const std::vector< double > abscissas{ 0., 0.4, 1.3, 1.9, 2.5, 3.2, 4.1, 4.6, 5. };
        const std::vector< bool > reversed{ false, true, false, false, true, true, false, true };
        Line line{ abscissas, reversed };
        // A fixed seed keeps the random charts the same on every run.
        std::mt19937 random{ 7 };
        std::uniform_int_distribution< int > shift{ -5, 5 };
        for( index_t e = 0; e < line.mesh->nb_edges(); e++ )
        {
            const double sign = random() % 2 == 0 ? 1. : -1.;
            const double offset = shift( random );
            Corners chart;
            for( local_index_t k = 0; k < 2; k++ )
            {
                const auto x = line.mesh->point( line.mesh->edge_vertex( { e, k } ) ).value( 0 );
                // A sign of ±1 and an integer offset keep whole abscissas at whole parameters in
                // every chart.
                chart[k] = Point1D{ { sign * x + offset } };
            }
            line.attributes.corners->set_value( e, chart );
        }

        std::set< std::pair< long, long > > segments;
        index_t nb_cells{ 0 };
        for( index_t e = 0; e < line.mesh->nb_edges(); e++ )
        {
            // Copied before the search, which may rewrite the stored corners of the edges it
            // reaches.
            const auto seed = line.attributes.corners->value( e );
            const auto seed_segment = line.mesh->segment( e );
            for( const auto& centre : detail::cell_centre_candidates( seed ) )
            {
                const auto cell = find_line_cell( *line.mesh, line.attributes, centre, e );
                ASSERT_TRUE( cell ) << "edge " << e << ", centre " << centre.value( 0 );
                nb_cells++;
                for( local_index_t k = 0; k < 2; k++ )
                {
                    // Where the seed's chart, as it was stored, puts the corner.
                    const auto t = ( cell->corners[k].value( 0 ) - seed[0].value( 0 ) )
                        / ( seed[1].value( 0 ) - seed[0].value( 0 ) );
                    const auto expected = seed_segment.vertices()[0] + seed_segment.direction() * t;
                    EXPECT_TRUE( cell->points[k].inexact_equal( expected, 1e-9 ) );
                    EXPECT_NEAR( expected.value( 0 ), std::round( expected.value( 0 ) ), 1e-9 );
                }
                // Ends rounded to whole abscissas must be one apart; the pair is stored smaller
                // first, since a mirrored chart can give the ends in either order.
                const auto a = std::lround( cell->points[0].value( 0 ) );
                const auto b = std::lround( cell->points[1].value( 0 ) );
                EXPECT_EQ( std::abs( a - b ), 1 );
                segments.emplace( std::min( a, b ), std::max( a, b ) );
            }
        }
        const std::set< std::pair< long, long > > expected{ { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 },
            { 4, 5 } };
        EXPECT_EQ( segments, expected );
        // Candidates of different edges can give the same segment, so there are at least five
        // searches but exactly five segments.
        EXPECT_GE( nb_cells, expected.size() );
    }
} // namespace
