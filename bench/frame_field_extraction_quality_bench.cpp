// How much of the integer grid the hexahedron extraction finds, on solids with flat walls and
// on solids with curved ones: the road of a user (smoothed frames, parameterization, then
// extract_hexahedra) on boxes, cylinders, thick rings and part of a solid torus built by
// create_box_model. Counters:
// - expected: the unit cells the solid holds. A box of sides L0, L1, L2 (in units of size)
//   holds floor(L0) floor(L1) floor(L2); a curved solid holds floor(volume / size³), what a
//   hexahedral mesh of unit cells filling it would have.
// - hexahedra: what the extraction returns, each cell once per tetrahedron that finds it;
// - cells: the distinct cells among them (hexahedra whose centres lie within a quarter of
//   size of each other count once);
// - sound: the distinct cells that are sound hexahedra of about unit size (see is_sound), and
//   found = sound / expected;
// - failed: 1 when extract_hexahedra threw (the exception's text is the case's label);
// - singular_facets: the facets of the Block flagged singular, where the cell searches stop;
// - collapsed: among the tetrahedra without a singular facet, the share whose image in
//   parameter space has less than a tenth of their volume in space, in units of size³:
//   there the parameterization collapses.
// The time is that of extract_hexahedra alone.
//
// Run: OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive build/bin/frame_field_extraction_quality_bench

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_cat.h>
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "frame_field/fenric_frame_field.h"
#include "frame_field/frame_field.h"
#include "frame_field/frame_field_parameterization.h"
#include "frame_field/frame_field_smoother.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/solid_facets.h"
#include "lumivar/mesh/tetrahedral_solid.h"
#include "lumivar/testing/model_fixtures.h"

namespace
{
    using ostrel::index_t;
    using ostrel::local_index_t;
    using ostrel::Point3D;
    using ostrel::fixtures::BoxModelOptions;

    constexpr double PI{ 3.14159265358979323846 };

    struct Case
    {
        std::string name;
        BoxModelOptions options;
        double size;
    };

    double length( const BoxModelOptions& options, index_t axis )
    {
        return options.nb_cells[axis] * options.cell_size;
    }

    double expected_cells( const BoxModelOptions& options, double size )
    {
        if( options.round_axis == ostrel::NO_LID && options.bend_angle == 0. )
        {
            double cells{ 1 };
            for( index_t a = 0; a < 3; a++ )
            {
                cells *= std::floor( length( options, a ) / size + 1e-9 );
            }
            return cells;
        }
        double volume{ length( options, 0 ) * length( options, 1 ) * length( options, 2 ) };
        if( options.bend_angle != 0. )
        {
            // Pappus: the cross-section's area times the path of its centre (a cross-section
            // rounded about y when both shapes are given).
            const auto centre = options.bend_radius + length( options, 0 ) / 2.;
            volume *= options.bend_angle * centre / length( options, 1 );
        }
        if( options.round_axis != ostrel::NO_LID )
        {
            volume *= PI / 4.;
        }
        return std::floor( volume / ( size * size * size ) + 1e-9 );
    }

    double signed_volume( const std::array< Point3D, 4 >& v )
    {
        const ostrel::Vector3D a{ v[0], v[1] };
        return a.dot( ostrel::Vector3D{ v[0], v[2] }.cross( ostrel::Vector3D{ v[0], v[3] } ) ) / 6.;
    }

    // The indices of the points kept when every point within `tolerance` of an earlier kept
    // one is dropped (each point is compared with the kept points of the 27 buckets of side
    // `tolerance` around its own).
    std::vector< index_t > distinct( const std::vector< Point3D >& points, double tolerance )
    {
        using Key = std::array< std::int64_t, 3 >;
        absl::flat_hash_map< Key, std::vector< Point3D > > buckets;
        std::vector< index_t > result;
        for( index_t p = 0; p < points.size(); p++ )
        {
            const auto& point = points[p];
            Key key;
            for( local_index_t d = 0; d < 3; d++ )
            {
                key[d] = static_cast< std::int64_t >( std::floor( point.value( d ) / tolerance ) );
            }
            bool seen{ false };
            for( int k = 0; k < 27 && !seen; k++ )
            {
                const Key near{ { key[0] + k % 3 - 1, key[1] + k / 3 % 3 - 1,
                    key[2] + k / 9 - 1 } };
                const auto bucket = buckets.find( near );
                if( bucket == buckets.end() )
                {
                    continue;
                }
                for( const auto& kept : bucket->second )
                {
                    if( ostrel::Vector3D{ point, kept }.length() <= tolerance )
                    {
                        seen = true;
                        break;
                    }
                }
            }
            if( !seen )
            {
                buckets[key].push_back( point );
                result.push_back( p );
            }
        }
        return result;
    }

    using Hexahedron = std::array< Point3D, 8 >;

    // Whether the hexahedron is a sound cell of about unit size: the six tetrahedra around
    // its diagonal from corner 0 to corner 6 all turn the same way, each with at least a
    // tenth of the volume it has in a unit cube.
    bool is_sound( const Hexahedron& h, double size )
    {
        // Corners met on the walks from corner 0 to corner 6, one per order of the axes;
        // the odd orders have their two middle corners swapped.
        constexpr std::array< std::array< local_index_t, 4 >, 6 > tetrahedra{ { { { 0, 1, 2, 6 } },
            { { 0, 5, 1, 6 } }, { { 0, 2, 3, 6 } }, { { 0, 3, 7, 6 } }, { { 0, 4, 5, 6 } },
            { { 0, 7, 4, 6 } } } };
        const auto least = 0.1 * size * size * size / 6.;
        int nb_positive{ 0 };
        int nb_negative{ 0 };
        for( const auto& t : tetrahedra )
        {
            const auto volume = signed_volume( { { h[t[0]], h[t[1]], h[t[2]], h[t[3]] } } );
            nb_positive += volume >= least ? 1 : 0;
            nb_negative += volume <= -least ? 1 : 0;
        }
        return nb_positive == 6 || nb_negative == 6;
    }

    void extract( benchmark::State& state, const Case& test )
    {
        ostrel::FenricFrameField::initialize();
        ostrel::Logger::set_level( ostrel::Logger::Level::warn );
        auto model = ostrel::fixtures::create_box_model( test.options );
        ostrel::FrameField frame_field{ model.brep };
        ostrel::FrameFieldSmoother{ frame_field }.initialize_frame_field();
        ostrel::FrameFieldParameterization parameterization{ frame_field };
        parameterization.compute_parameterization( test.size );

        const auto& block = model.brep.block( model.blocks[0] );
        const auto& mesh = dynamic_cast< const ostrel::TetrahedralSolid3D& >( block.get_mesh() );
        const auto singular = mesh.facets().facet_attribute_manager().find_attribute< bool >(
            "Frame Parameterization Singularities" );
        index_t nb_singular{ 0 };
        for( index_t f = 0; f < mesh.facets().nb_facets(); f++ )
        {
            nb_singular += singular->value( f ) ? 1 : 0;
        }
        // Read before extracting: the cell searches rewrite the corners they reach.
        const auto corners =
            mesh.polyhedron_attribute_manager().find_attribute< std::array< Point3D, 4 > >(
                "Frame Parameterization at corners" );
        // Tetrahedra with a singular facet get no corners: only the others count.
        const auto unit_volume = test.size * test.size * test.size;
        index_t nb_regular{ 0 };
        index_t nb_collapsed{ 0 };
        for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
        {
            bool regular{ true };
            for( const auto& facet : mesh.polyhedron_facets_vertices( t ) )
            {
                const auto f = mesh.facets().facet_from_vertices( facet ).value();
                regular = regular && !singular->value( f );
            }
            if( !regular )
            {
                continue;
            }
            nb_regular++;
            const auto in_space = signed_volume( mesh.tetrahedron( t ).vertices() );
            const auto in_parameters = std::fabs( signed_volume( corners->value( t ) ) );
            nb_collapsed += in_parameters < 0.1 * in_space / unit_volume ? 1 : 0;
        }

        index_t nb_hexahedra{ 0 };
        std::vector< Hexahedron > hexahedra;
        bool failed{ false };
        for( auto _ : state )
        {
            std::unique_ptr< ostrel::HybridSolid3D > solid;
            try
            {
                solid = std::move( parameterization.extract_hexahedra().at( block.id() ) );
            }
            catch( const ostrel::LumivarException& exception )
            {
                // A cell search met a facet that the parameterization flattened: the whole
                // extraction fails, and the user gets no hexahedron.
                state.SetLabel( exception.what() );
                failed = true;
                continue;
            }
            nb_hexahedra = solid->nb_polyhedra();
            hexahedra.resize( nb_hexahedra );
            for( index_t h = 0; h < nb_hexahedra; h++ )
            {
                for( local_index_t k = 0; k < 8; k++ )
                {
                    hexahedra[h][k] = solid->point( solid->polyhedron_vertex( { h, k } ) );
                }
            }
        }
        std::vector< Point3D > centres;
        for( const auto& hexahedron : hexahedra )
        {
            Point3D centre;
            for( const auto& corner : hexahedron )
            {
                centre += corner;
            }
            centres.push_back( centre / 8. );
        }
        const auto cells = distinct( centres, 0.25 * test.size );
        index_t nb_sound{ 0 };
        for( const auto h : cells )
        {
            nb_sound += is_sound( hexahedra[h], test.size ) ? 1 : 0;
        }
        const auto expected = expected_cells( test.options, test.size );
        state.counters["tetrahedra"] = mesh.nb_polyhedra();
        state.counters["expected"] = expected;
        state.counters["cells"] = cells.size();
        state.counters["sound"] = nb_sound;
        state.counters["found"] = expected > 0 ? nb_sound / expected : 0.;
        state.counters["hexahedra"] = nb_hexahedra;
        state.counters["singular_facets"] = nb_singular;
        state.counters["failed"] = failed ? 1 : 0;
        state.counters["collapsed"] =
            nb_regular > 0 ? static_cast< double >( nb_collapsed ) / nb_regular : 0.;
    }

    BoxModelOptions box( std::array< index_t, 3 > nb_cells, double cell_size )
    {
        BoxModelOptions options;
        options.nb_cells = nb_cells;
        options.cell_size = cell_size;
        return options;
    }

    Case make_case( const std::string& shape, const BoxModelOptions& options, double size )
    {
        return { absl::StrCat( shape, "/cells:", options.cell_size, "/size:", size ), options,
            size };
    }

    std::vector< Case > cases()
    {
        std::vector< Case > result;
        // Boxes of whole numbers of units, one mesh cell per unit.
        for( const index_t n : { 4u, 8u, 12u } )
        {
            result.push_back( make_case(
                absl::StrCat( "box/", n, "x", n, "x", n ), box( { { n, n, n } }, 1. ), 1. ) );
        }
        // A box of 4 x 4 x L units, L nearing then passing 4.5, four mesh cells per unit; then
        // two per unit, so that mesh vertices lie on the half units.
        for( const index_t nz : { 16u, 17u, 18u, 19u } )
        {
            result.push_back( make_case(
                absl::StrCat( "box/4x4x", nz * 0.25 ), box( { { 16, 16, nz } }, 0.25 ), 1. ) );
        }
        result.push_back( make_case( "box/4.5x4.5x4.5", box( { { 18, 18, 18 } }, 0.25 ), 1. ) );
        for( const auto& n : std::vector< std::array< index_t, 3 > >{
                 { { 8, 8, 8 } }, { { 8, 8, 9 } }, { { 9, 9, 9 } } } )
        {
            result.push_back(
                make_case( absl::StrCat( "box/", n[0] * 0.5, "x", n[1] * 0.5, "x", n[2] * 0.5 ),
                    box( n, 0.5 ), 1. ) );
        }
        // Cylinders about z: diameter and height 4 (on two meshes), then 3.5.
        for( const auto& cylinder :
            std::vector< std::pair< double, index_t > >{ { 0.25, 16 }, { 0.5, 8 }, { 0.25, 14 } } )
        {
            const auto n = cylinder.second;
            auto options = box( { { n, n, n } }, cylinder.first );
            options.round_axis = 2;
            for( const double size : { 1., 0.5, 0.25 } )
            {
                if( size >= cylinder.first )
                {
                    result.push_back( make_case(
                        absl::StrCat( "cylinder/d", n * cylinder.first, "xh", n * cylinder.first ),
                        options, size ) );
                }
            }
        }
        // Thick rings of 2 x 2 units of cross-section: wound by 3/4 of a turn at an inner
        // radius of 2, by a quarter turn at 6; then the cross-section rounded to a disk of
        // diameter 2: 3/4 of a solid torus.
        const std::array< std::tuple< const char*, double, double, local_index_t >, 3 > rings{ {
            std::make_tuple( "ring/r2/270deg", 2., 1.5 * PI, ostrel::NO_LID ),
            std::make_tuple( "ring/r6/90deg", 6., 0.5 * PI, ostrel::NO_LID ),
            std::make_tuple( "torus/r2/270deg", 2., 1.5 * PI, local_index_t{ 1 } ),
        } };
        for( const auto& ring : rings )
        {
            auto options = box( { { 8, 40, 8 } }, 0.25 );
            options.bend_radius = std::get< 1 >( ring );
            options.bend_angle = std::get< 2 >( ring );
            options.round_axis = std::get< 3 >( ring );
            for( const double size : { 0.5, 0.25 } )
            {
                result.push_back( make_case( std::get< 0 >( ring ), options, size ) );
            }
        }
        return result;
    }
} // namespace

int main( int argc, char** argv )
{
    return ostrel::bench::run_each_once(
        argc, argv, cases(), []( const auto& test ) { return test.name; },
        []( benchmark::State& state, const auto& test ) { extract( state, test ); } );
}
