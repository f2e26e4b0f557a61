/*
 * Round-trip and error tests for point-set files. Points with awkward doubles and several vertex
 * attributes are written through the extension-keyed output factory, read back with
 * load_point_set, and compared bit for bit. Other tests pin the exact written VTK text, the
 * percent-encoding of array names, lenient reading of spacing and float points, and a long table
 * of malformed files that must each raise a LumivarException with a precise message. Each file
 * lives in a TemporaryFile whose name holds the process id and whose destructor deletes it, so one
 * file is rewritten across the cases of a test.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <gtest/gtest.h>

#include "lumivar/basic/filename.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/lumivar_mesh.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/point_set_input.h"
#include "lumivar/mesh/point_set_output.h"

namespace
{
    using ostrel::index_t;

    // A file name of this process in the test's temporary folder, removed at the end.
    class TemporaryFile
    {
    public:
        // The process id keeps two test runs sharing the temporary folder from writing over each
        // other's files. The file itself is only created by write.
        explicit TemporaryFile( absl::string_view name )
            : path_(
                absl::StrCat( ::testing::TempDir(), "ostrel_point_set_io_", getpid(), "_", name ) )
        {
        }
        // The result of std::remove is ignored, so a file that was never written, or is already
        // gone, raises no error.
        ~TemporaryFile()
        {
            std::remove( path_.c_str() );
        }

        const std::string& path() const
        {
            return path_;
        }

        // Binary mode and truncation make the file hold exactly these bytes. Carriage returns and
        // NUL bytes in the test texts reach the reader as given, and a shorter text leaves nothing
        // of the previous case behind.
        void write( absl::string_view content ) const
        {
            std::ofstream file{ path_, std::ios::binary | std::ios::trunc };
            file.write( content.data(), static_cast< std::streamsize >( content.size() ) );
        }

        // Copies the whole file through its stream buffer into a string, keeping every byte as
        // written.
        std::string read() const
        {
            std::ifstream file{ path_, std::ios::binary };
            std::stringstream content;
            content << file.rdbuf();
            return content.str();
        }

    private:
        std::string path_;
    };

    // Initialization comes first because the writer is looked up in the factory by extension, and
    // the first test shows the writers are registered by LumivarMesh::initialize. Calling it on
    // every save is fine since repeated calls keep them registered.
    template < index_t D >
    void save( const ostrel::PointSet< D >& point_set, const std::string& filename )
    {
        ostrel::LumivarMesh::initialize();
        const auto writer = ostrel::PointSetOutputFactory< D >::create(
            std::string{ ostrel::extension_from_filename( filename ) }, filename );
        writer->write( point_set );
    }

    // Compares raw bytes, so 0.0 and -0.0 count as different and a sign lost on writing fails the
    // test. Any two NaNs count as equal whatever their bits, since NaN never compares equal to
    // itself.
    bool same_bits( double a, double b )
    {
        return std::memcmp( &a, &b, sizeof( double ) ) == 0
            || ( std::isnan( a ) && std::isnan( b ) );
    }

    // Eleven values that stress decimal round-tripping: fractions with no exact decimal form, both
    // signed zeros, the largest double, a subnormal, values near the smallest exponents, and a
    // literal with more digits than a double keeps.
    const std::vector< double >& awkward_values()
    {
        static const std::vector< double > values{ 0.1, 1. / 3., 1e-300, -0.0, 0.,
            1.7976931348623157e308, -2.2250738585072014e-308,
            std::numeric_limits< double >::denorm_min(), 123456789.123456789e10, -7.,
            2. / 3. * 1e-5 };
        return values;
    }

    template < index_t D >
    std::unique_ptr< ostrel::PointSet< D > > awkward_point_set()
    {
        auto point_set = ostrel::PointSet< D >::create();
        auto builder = ostrel::PointSetBuilder< D >::create( *point_set );
        ostrel::AttributeManager& manager = point_set->vertex_attribute_manager();
        auto value =
            manager.find_or_create_attribute< ostrel::VariableAttribute, double >( "value", 0. );
        auto weight =
            manager.find_or_create_attribute< ostrel::VariableAttribute, double >( "weight", 1. );
        // This name holds a space, a literal "%20" and a tab. The writer must encode it and the
        // reader decode it back to exactly these characters, without mistaking the literal "%20"
        // for a space.
        auto spaced = manager.find_or_create_attribute< ostrel::VariableAttribute, double >(
            "signed distance %20 to\tsurface", 0. );
        auto ids =
            manager.find_or_create_attribute< ostrel::VariableAttribute, index_t >( "id", 0 );
        auto flags = manager.find_or_create_attribute< ostrel::VariableAttribute, bool >(
            "on border", false );
        // Not written: no VTK array type.
        manager.find_or_create_attribute< ostrel::VariableAttribute, ostrel::Point3D >(
            "normal", ostrel::Point3D{} );
        const auto& values = awkward_values();
        // nb is 11, so the modulo indices below wrap around the table.
        const auto nb = static_cast< index_t >( values.size() );
        for( index_t v = 0; v < nb; v++ )
        {
            ostrel::Point< D > point;
            for( ostrel::local_index_t d = 0; d < D; d++ )
            {
                // Coordinate d of vertex v takes the value 3·d places further on in the table,
                // with y negated. Vertex 2 gets x = 1e-300, y = -1.7976931348623157e308 and, in
                // 3D, z = values[8]. Negation also swaps signed zeros: vertex 0 gets y = +0.0 from
                // -0.0, and vertex 1 gets y = -0.0.
                point.set_value( d, values[( v + 3 * d ) % nb] * ( d == 1 ? -1 : 1 ) );
            }
            builder->create_point( point );
            value->set_value( v, values[( v + 1 ) % nb] );
            weight->set_value( v, values[( v + 5 ) % nb] );
            // Vertex 3 gets +0.0 and vertex 4 gets -0.0, so this attribute tests both zero signs.
            spaced->set_value( v, -values[v] );
            // Vertex 0 holds NO_ID, so that value itself must survive the round trip. The others
            // hold 1000003·v; vertex 10, for example, holds 10000030.
            ids->set_value( v, v == 0 ? ostrel::NO_ID : v * 1000003u );
            // True at vertices 0, 3, 6 and 9.
            flags->set_value( v, v % 3 == 0 );
        }
        // Set after the loop, replacing -1/3 at vertex 1 and -1e-300 at vertex 2. Attribute values
        // must therefore round-trip an infinity and a NaN, although the broken-file table shows
        // that coordinates reject both.
        spaced->set_value( 1, std::numeric_limits< double >::infinity() );
        spaced->set_value( 2, std::numeric_limits< double >::quiet_NaN() );
        return point_set;
    }

    template < index_t D >
    void expect_same_point_sets(
        const ostrel::PointSet< D >& expected, const ostrel::PointSet< D >& loaded )
    {
        // ASSERT rather than EXPECT, because the loops below index both sets up to the expected
        // count.
        ASSERT_EQ( loaded.nb_vertices(), expected.nb_vertices() );
        for( index_t v = 0; v < expected.nb_vertices(); v++ )
        {
            for( ostrel::local_index_t d = 0; d < D; d++ )
            {
                EXPECT_TRUE(
                    same_bits( loaded.point( v ).value( d ), expected.point( v ).value( d ) ) )
                    << "vertex " << v << " coordinate " << int{ d };
            }
        }
        const ostrel::AttributeManager& from = expected.vertex_attribute_manager();
        const ostrel::AttributeManager& to = loaded.vertex_attribute_manager();
        // Only the double attributes are compared bit for bit here; ids and flags are checked with
        // plain equality below.
        for( const auto* name : { "value", "weight", "signed distance %20 to\tsurface" } )
        {
            ASSERT_TRUE( to.attribute_exists( name ) ) << name;
            const auto written = from.find_attribute< double >( name );
            const auto read = to.find_attribute< double >( name );
            for( index_t v = 0; v < expected.nb_vertices(); v++ )
            {
                EXPECT_TRUE( same_bits( read->value( v ), written->value( v ) ) )
                    << name << " at " << v << ": " << read->value( v ) << " for "
                    << written->value( v );
            }
        }
        const auto ids = to.find_attribute< index_t >( "id" );
        const auto flags = to.find_attribute< bool >( "on border" );
        for( index_t v = 0; v < expected.nb_vertices(); v++ )
        {
            EXPECT_EQ( ids->value( v ), from.find_attribute< index_t >( "id" )->value( v ) );
            // Compared against the rule used to build the set, not against the written attribute,
            // so a reader that altered both would still fail.
            EXPECT_EQ( flags->value( v ), v % 3 == 0 );
        }
        EXPECT_FALSE( to.attribute_exists( "normal" ) );
    }

    // Initializes twice to show that repeated initialization keeps the VTK writers of both
    // dimensions. The created writer keeps the given file name, folder part included.
    TEST( PointSetIO, VTKWritersAreRegisteredOnInitialization )
    {
        ostrel::LumivarMesh::initialize();
        ostrel::LumivarMesh::initialize();
        EXPECT_TRUE( ostrel::PointSetOutputFactory< 2 >::has_creator( "vtk" ) );
        EXPECT_TRUE( ostrel::PointSetOutputFactory< 3 >::has_creator( "vtk" ) );
        const auto writer = ostrel::PointSetOutputFactory< 3 >::create( "vtk", "dir/file.vtk" );
        EXPECT_EQ( writer->filename(), "dir/file.vtk" );
    }

    TEST( PointSetIO, RoundTrip3DIsExact )
    {
        const TemporaryFile file{ "round_trip_3d.vtk" };
        const auto point_set = awkward_point_set< 3 >();
        save( *point_set, file.path() );
        const auto loaded = ostrel::load_point_set< 3 >( file.path() );
        expect_same_point_sets( *point_set, *loaded );
    }

    // The 2D writer adds a z of 0 to every point, as WrittenLayout shows, so the same file also
    // loads as a 3D set.
    TEST( PointSetIO, RoundTrip2DIsExactAndWritesZeroZ )
    {
        const TemporaryFile file{ "round_trip_2d.vtk" };
        const auto point_set = awkward_point_set< 2 >();
        save( *point_set, file.path() );
        const auto loaded = ostrel::load_point_set< 2 >( file.path() );
        expect_same_point_sets( *point_set, *loaded );

        // The same file seen in 3D: the points lie in z = 0.
        const auto in_space = ostrel::load_point_set< 3 >( file.path() );
        ASSERT_EQ( in_space->nb_vertices(), point_set->nb_vertices() );
        for( index_t v = 0; v < point_set->nb_vertices(); v++ )
        {
            // EXPECT_EQ against 0. also accepts -0.0, since the two compare equal; only the value,
            // not the sign, of z is pinned.
            EXPECT_EQ( in_space->point( v ).value( 2 ), 0. );
            EXPECT_TRUE(
                same_bits( in_space->point( v ).value( 1 ), point_set->point( v ).value( 1 ) ) );
        }
    }

    // Pins the exact text. The title line is the mesh type name, and 2D points get a trailing 0.
    // Each point gets its own vertex cell "1 i", so VERTICES announces 2 cells and 4 integers.
    // Values are printed with up to 17 significant digits, which is why 0.1 appears as
    // 0.10000000000000001 while 0.5 stays 0.5.
    TEST( PointSetIO, WrittenLayout )
    {
        const TemporaryFile file{ "layout.vtk" };
        auto point_set = ostrel::PointSet2D::create();
        auto builder = ostrel::PointSetBuilder2D::create( *point_set );
        builder->create_point( ostrel::Point2D{ { 0.5, 2 } } );
        builder->create_point( ostrel::Point2D{ { -1, 0.25 } } );
        auto values =
            point_set->vertex_attribute_manager()
                .find_or_create_attribute< ostrel::VariableAttribute, double >( "two words", 0. );
        // Vertex 0 keeps the default 0, which gives the "0" line.
        values->set_value( 1, 0.1 );
        save( *point_set, file.path() );
        EXPECT_EQ( file.read(),
            "# vtk DataFile Version 3.0\n"
            "PointSet2D\n"
            "ASCII\n"
            "DATASET POLYDATA\n"
            "POINTS 2 double\n"
            "0.5 2 0\n"
            "-1 0.25 0\n"
            "VERTICES 2 4\n"
            "1 0\n"
            "1 1\n"
            "POINT_DATA 2\n"
            "FIELD FieldData 1\n"
            "two%20words 1 2 double\n"
            "0\n"
            "0.10000000000000001\n" );
    }

    // A set with no vertices still writes its attribute header, so the attribute survives loading.
    // The bare set has no attribute at all and must still load.
    TEST( PointSetIO, EmptyPointSetKeepsItsAttributes )
    {
        const TemporaryFile file{ "empty.vtk" };
        auto point_set = ostrel::PointSet3D::create();
        point_set->vertex_attribute_manager()
            .find_or_create_attribute< ostrel::VariableAttribute, double >( "value", 0. );
        save( *point_set, file.path() );
        const auto loaded = ostrel::load_point_set< 3 >( file.path() );
        EXPECT_EQ( loaded->nb_vertices(), 0u );
        EXPECT_TRUE( loaded->vertex_attribute_manager().attribute_exists( "value" ) );

        const TemporaryFile bare{ "bare.vtk" };
        save( *ostrel::PointSet2D::create(), bare.path() );
        EXPECT_EQ( ostrel::load_point_set< 2 >( bare.path() )->nb_vertices(), 0u );
    }

    TEST( PointSetIO, ArrayNamesAreEncodedAsOneToken )
    {
        struct Case
        {
            std::string name;
            std::string token;
        };
        // Spaces, percent signs, tabs and NUL bytes become % followed by two hex digits, an empty
        // name becomes a lone "%", and bytes above 0x7F pass unchanged, so every name is one
        // whitespace-free token. The NUL case passes length 5 so that the NUL and the following x
        // are kept.
        const std::vector< Case > cases{ { "value", "value" }, { "a b", "a%20b" },
            { "100%", "100%25" }, { "tab\there", "tab%09here" },
            { std::string{ "nul\0x", 5 }, "nul%00x" }, { "", "%" },
            { "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9" } };
        const TemporaryFile file{ "names.vtk" };
        for( const auto& test : cases )
        {
            auto point_set = ostrel::PointSet3D::create();
            ostrel::PointSetBuilder3D::create( *point_set )->create_point( ostrel::Point3D{} );
            point_set->vertex_attribute_manager()
                .find_or_create_attribute< ostrel::VariableAttribute, double >( test.name, 0. );
            save( *point_set, file.path() );
            // The leading newline and the " 1 1 double" suffix force a match on the array header
            // line, with one component for one point, not on any occurrence of the token in the
            // text.
            EXPECT_TRUE( absl::StrContains( file.read(), "\n" + test.token + " 1 1 double\n" ) )
                << test.token;
            EXPECT_TRUE( ostrel::load_point_set< 3 >( file.path() )
                             ->vertex_attribute_manager()
                             .attribute_exists( test.name ) )
                << test.token;
        }
        // Builds a minimal one-point file with a single array whose name token is given; no
        // VERTICES section is needed to load it.
        const auto with_array = []( absl::string_view token ) {
            return absl::StrCat( "# vtk DataFile Version 3.0\ntitle\nASCII\nDATASET POLYDATA\n"
                                 "POINTS 1 double\n0 0 0\nPOINT_DATA 1\nFIELD FieldData 1\n",
                token, " 1 1 double\n0\n" );
        };
        // Lowercase hex digits are decoded as well, giving a slash.
        file.write( with_array( "a%2fb" ) );
        EXPECT_TRUE( ostrel::load_point_set< 3 >( file.path() )
                         ->vertex_attribute_manager()
                         .attribute_exists( "a/b" ) );
        // Each token holds a percent sign not followed by two hex digits. A lone "%" is left out
        // because it stands for the empty name.
        for( const auto* malformed : { "%2", "a%", "%G0", "%%", "x%2" } )
        {
            file.write( with_array( malformed ) );
            EXPECT_THROW( ostrel::load_point_set< 3 >( file.path() ), ostrel::LumivarException )
                << malformed;
        }
    }

    constexpr const char* HEADER_3D =
        "# vtk DataFile Version 3.0\ntitle\nASCII\nDATASET POLYDATA\n";
    constexpr const char* TWO_POINTS = "POINTS 2 double\n0 0 0\n1 2 3\n";

    // Accepts version 2.0, CRLF line ends, an empty title, runs of spaces, float points all on one
    // line, and one vertex cell listing both points. It also accepts array values split across
    // lines with no final newline.
    TEST( PointSetIO, ReadsOtherSpacingAndFloatPoints )
    {
        const TemporaryFile file{ "spacing.vtk" };
        file.write( "# vtk DataFile Version 2.0\r\n\r\nASCII\r\nDATASET   POLYDATA\r\n"
                    "POINTS 2 float 0 0 0 1 2 3\nVERTICES 1 3 2 0 1\n"
                    "POINT_DATA 2\nFIELD f 1\nv 1 2 double 4\n5" );
        const auto loaded = ostrel::load_point_set< 3 >( file.path() );
        ASSERT_EQ( loaded->nb_vertices(), 2u );
        EXPECT_EQ( loaded->point( 1 ), ostrel::Point3D( { 1, 2, 3 } ) );
        EXPECT_EQ(
            loaded->vertex_attribute_manager().find_attribute< double >( "v" )->value( 1 ), 5. );
    }

    TEST( PointSetIO, BrokenFilesAreRejected )
    {
        struct Case
        {
            const char* what;
            std::string content;
            index_t dimension;
        };
        const std::string header{ HEADER_3D };
        const std::string points{ header + TWO_POINTS };
        // Announces one array, so each case below appends exactly one array header and its values.
        // For "missing arrays", substr drops the final "1\n", so FIELD announces 2 arrays while
        // only one follows.
        const std::string data{ points + "POINT_DATA 2\nFIELD FieldData 1\n" };
        // The lone 2D case rejects z = 1e-300, so a 2D load allows no tolerance on z. Counts are
        // checked against the data, against NO_ID and against 64-bit overflow.
        const std::vector< Case > cases{
            { "empty file", "", 3 },
            { "blank file", "\n\n\n", 3 },
            { "wrong header",
                "# not vtk\ntitle\nASCII\nDATASET POLYDATA\n" + std::string{ TWO_POINTS }, 3 },
            { "header only", "# vtk DataFile Version 3.0\n", 3 },
            { "no format line", "# vtk DataFile Version 3.0\ntitle\n", 3 },
            { "binary", "# vtk DataFile Version 3.0\ntitle\nBINARY\nDATASET POLYDATA\n", 3 },
            { "unknown format", "# vtk DataFile Version 3.0\ntitle\nTEXT\nDATASET POLYDATA\n", 3 },
            { "no dataset", "# vtk DataFile Version 3.0\ntitle\nASCII\n", 3 },
            { "other dataset",
                "# vtk DataFile Version 3.0\ntitle\nASCII\nDATASET UNSTRUCTURED_GRID\n", 3 },
            { "no points", header, 3 },
            { "truncated points", header + "POINTS 3 double\n0 0 0\n1 2 3\n", 3 },
            { "truncated inside a point", header + "POINTS 2 double\n0 0 0\n1 2", 3 },
            { "truncated after the size check",
                header + "POINTS 2 double\n0 0 0\n1.0000000000000000 2.0000000000000000", 3 },
            { "count larger than data", header + "POINTS 1000 double\n0 0 0\n", 3 },
            { "negative count", header + "POINTS -1 double\n0 0 0\n", 3 },
            { "huge count", header + "POINTS 4000000000 double\n0 0 0\n", 3 },
            { "count past NO_ID", header + "POINTS 4294967295 double\n0 0 0\n", 3 },
            { "count past 64 bits", header + "POINTS 99999999999999999999999 double\n", 3 },
            { "count not a number", header + "POINTS two double\n", 3 },
            { "unknown point type", header + "POINTS 1 int\n0 0 0\n", 3 },
            { "non-numeric coordinate", header + "POINTS 2 double\n0 0 0\n1 x 3\n", 3 },
            { "trailing characters", header + "POINTS 1 double\n0 0 0.5.5\n", 3 },
            { "hexadecimal coordinate", header + "POINTS 1 double\n0 0 0x1p3\n", 3 },
            { "NaN coordinate", header + "POINTS 1 double\n0 nan 0\n", 3 },
            { "infinite coordinate", header + "POINTS 1 double\n0 0 -inf\n", 3 },
            { "coordinate out of range", header + "POINTS 1 double\n0 1e400 0\n", 3 },
            { "2D file with non-zero z", header + "POINTS 2 double\n0 0 0\n1 2 1e-300\n", 2 },
            { "vertex cell past the points", points + "VERTICES 1 2\n1 2\n", 3 },
            { "vertex cells longer than announced", points + "VERTICES 2 2\n1 0\n1 1\n", 3 },
            { "vertex cells shorter than announced", points + "VERTICES 1 4\n1 0\n", 3 },
            { "vertex cells truncated", points + "VERTICES 2 4\n1 0\n", 3 },
            { "point data for other points", points + "POINT_DATA 3\n", 3 },
            { "unsupported section", points + "CELL_DATA 2\n", 3 },
            { "lines", points + "LINES 1 3\n2 0 1\n", 3 },
            { "scalars", points + "POINT_DATA 2\nSCALARS v double 1\n", 3 },
            { "field before point data", points + "FIELD FieldData 0\n", 3 },
            { "unknown array type", data + "v 1 2 short\n1\n2\n", 3 },
            { "array of other length", data + "v 1 3 double\n1\n2\n3\n", 3 },
            { "array of several components", data + "v 3 2 double\n1 2 3\n4 5 6\n", 3 },
            { "truncated array", data + "v 1 2 double\n1\n", 3 },
            { "non-numeric array value", data + "v 1 2 double\n1\nabc\n", 3 },
            { "array value out of range", data + "v 1 2 double\n1\n-1e999\n", 3 },
            { "negative unsigned value", data + "v 1 2 unsigned_int\n1\n-2\n", 3 },
            { "unsigned value past 32 bits", data + "v 1 2 unsigned_int\n1\n4294967296\n", 3 },
            { "bit value 2", data + "v 1 2 bit\n1\n2\n", 3 },
            { "missing arrays", data.substr( 0, data.size() - 2 ) + "2\nv 1 2 double\n1\n2\n", 3 },
            { "duplicate array names",
                points
                    + "POINT_DATA 2\nFIELD FieldData 2\nv 1 2 double\n1\n2\nv 1 2 double\n3\n4\n",
                3 },
            { "reserved array name", data + "points 1 2 double\n1\n2\n", 3 },
            { "malformed array name", data + "v%2 1 2 double\n1\n2\n", 3 },
            { "extra values", data + "v 1 2 double\n1\n2\n3\n", 3 },
            { "second point data", data + "v 1 2 double\n1\n2\nPOINT_DATA 2\n", 3 },
        };
        const TemporaryFile file{ "broken.vtk" };
        for( const auto& test : cases )
        {
            file.write( test.content );
            // Any exception other than LumivarException escapes and fails the test. A case that
            // loads without throwing is reported by its name.
            try
            {
                if( test.dimension == 2 )
                {
                    ostrel::load_point_set< 2 >( file.path() );
                }
                else
                {
                    ostrel::load_point_set< 3 >( file.path() );
                }
                ADD_FAILURE() << test.what << ": no exception";
            }
            catch( const ostrel::LumivarException& error )
            {
                const absl::string_view message{ error.what() };
                // Every failure must carry the tag and the full path, so the message alone tells
                // which file was bad.
                EXPECT_TRUE( absl::StartsWith( message, "[load_point_set] " ) )
                    << test.what << ": " << message;
                EXPECT_TRUE( absl::StrContains( message, file.path() ) )
                    << test.what << ": " << message;
            }
        }
        // The same text is fine once completed.
        file.write( points + "POINT_DATA 2\nFIELD FieldData 1\nv 1 2 double\n1\n2\n" );
        EXPECT_EQ( ostrel::load_point_set< 3 >( file.path() )->nb_vertices(), 2u );
    }

    // Each message is exactly the tag, the path, ", line N: " and a text, with N counted from 1.
    // Quoted tokens keep at most 32 bytes, followed by "..." when cut. Bytes outside printable
    // ASCII show as \xHH with uppercase hex, and a backslash shows as two, so one message line can
    // hold any input.
    TEST( PointSetIO, MessagesQuoteAShortEscapedPrefixOfTheBadToken )
    {
        struct Case
        {
            const char* what;
            std::string content;
            std::string message;
        };
        const std::string header{ HEADER_3D };
        const std::string points{ header + TWO_POINTS };
        const std::string data{ points + "POINT_DATA 2\nFIELD FieldData 2\n" };
        // The 32-byte prefixes expected after a cut.
        const std::string nines( 32, '9' );
        const std::string x32( 32, 'x' );
        const std::vector< Case > cases{
            { "a megabyte of digits",
                header + "POINTS " + std::string( 1 << 20, '9' ) + " double\n",
                "line 5: the number of points '" + nines + "...' is too large" },
            { "a NUL byte", header + "POINTS 1 dou" + std::string( 1, '\0' ) + "ble\n0 0 0\n",
                "line 5: unknown point type 'dou\\x00ble'" },
            { "invalid UTF-8, control bytes and a backslash",
                "# vtk DataFile Version 3.0\ntitle\nASCII\nDATASET P\xFF\xC3\x1B[31m\\n\n",
                "line 4: only POLYDATA datasets are read, got 'P\\xFF\\xC3\\x1B[31m\\\\n'" },
            { "a line of 32 bytes is quoted whole",
                "# vtk DataFile Version 3.0\ntitle\n" + x32 + "\nDATASET POLYDATA\n",
                "line 3: expected ASCII, got '" + x32 + "'" },
            { "a line of 33 bytes is cut",
                "# vtk DataFile Version 3.0\ntitle\n" + x32 + "y\nDATASET POLYDATA\n",
                "line 3: expected ASCII, got '" + x32 + "...'" },
            { "the prefix counts bytes of the token, not of their escapes",
                points + "CELL_DATA" + std::string( 40, '\x7F' ) + "\n",
                "line 8: unexpected 'CELL_DATA"
                    + absl::StrJoin( std::vector< std::string >( 23, "\\x7F" ), "" ) + "...'" },
            { "a coordinate too large for a double", header + "POINTS 1 double\n0 1e309 0\n",
                "line 6: the number '1e309' for a point coordinate is out of the range of "
                "double" },
            { "an array value too small for a double", data + "v 1 2 double\n1\n-1e-400\n",
                "line 12: the number '-1e-400' for a value of the array 'v' is out of the range "
                "of double" },
            { "a decoded array name holding a NUL byte",
                data + "a%00b 1 2 double\n1\n2\na%00b 1 2 double\n3\n4\n",
                "line 13: the array 'a\\x00b' appears twice" },
            { "a malformed array name holding a NUL byte",
                data + std::string{ "a\0%", 3 } + " 1 2 double\n1\n2\n",
                "line 10: malformed array name 'a\\x00%'" },
        };
        const TemporaryFile file{ "quoted.vtk" };
        for( const auto& test : cases )
        {
            // Labels any failed expectation with the case, since all cases share one file.
            SCOPED_TRACE( test.what );
            file.write( test.content );
            try
            {
                ostrel::load_point_set< 3 >( file.path() );
                ADD_FAILURE() << "no exception";
            }
            catch( const ostrel::LumivarException& error )
            {
                EXPECT_EQ( error.what(),
                    absl::StrCat( "[load_point_set] ", file.path(), ", ", test.message ) );
            }
        }
    }

    TEST( PointSetIO, MissingFilesAndUnknownExtensions )
    {
        // Never written, so the path does not exist.
        const TemporaryFile missing{ "missing.vtk" };
        EXPECT_THROW( ostrel::load_point_set< 3 >( missing.path() ), ostrel::LumivarException );
        const TemporaryFile other{ "points.xyz" };
        // Valid VTK text under a .xyz name still fails, because the reader is chosen from the
        // extension alone.
        other.write( std::string{ HEADER_3D } + TWO_POINTS );
        EXPECT_THROW( ostrel::load_point_set< 3 >( other.path() ), ostrel::LumivarException );
        EXPECT_THROW( ostrel::load_point_set< 2 >( "no_extension" ), ostrel::LumivarException );
        // A directory whose name ends in .vtk passes the extension check, so it is the read itself
        // that must fail.
        const auto folder =
            absl::StrCat( ::testing::TempDir(), "ostrel_folder_", getpid(), ".vtk" );
        ASSERT_EQ( mkdir( folder.c_str(), 0700 ), 0 );
        EXPECT_THROW( ostrel::load_point_set< 3 >( folder ), ostrel::LumivarException );
        // Runs even when the EXPECT above fails, since EXPECT does not end the test; only a failed
        // mkdir does.
        rmdir( folder.c_str() );
    }

    TEST( PointSetIO, WriterFailuresNameTheFile )
    {
        const auto point_set = awkward_point_set< 3 >();
        // The folder is expected not to exist, so opening fails and the message must include the
        // whole path.
        const std::string unwritable{ "/nonexistent-ostrel-folder/points.vtk" };
        try
        {
            save( *point_set, unwritable );
            ADD_FAILURE() << "no exception";
        }
        catch( const ostrel::LumivarException& error )
        {
            EXPECT_TRUE( absl::StrContains( error.what(), unwritable ) ) << error.what();
        }
        // A device that accepts the file but not its content, reached through a name that
        // chooses the VTK writer.
        const TemporaryFile full{ "full.vtk" };
        // Skipped where /dev/full is missing or not writable. The TemporaryFile destructor removes
        // the symlink; std::remove deletes the link, not its target.
        if( access( "/dev/full", W_OK ) == 0 )
        {
            ASSERT_EQ( symlink( "/dev/full", full.path().c_str() ), 0 ) << full.path();
            EXPECT_THROW( save( *point_set, full.path() ), ostrel::LumivarException );
        }
    }
} // namespace
