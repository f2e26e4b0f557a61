/*
 * Reads and writes point sets as legacy VTK ASCII POLYDATA files. Writing gathers the vertex
 * attributes whose type is double, index_t or bool, then streams the header, the POINTS section
 * (always three coordinates, z set to 0 in 2D), one single-point VERTICES cell per point and, when
 * there are arrays, a POINT_DATA FIELD section with one array per attribute, names percent-encoded
 * so that each stays a single token. Loading reads the whole file into memory, checks three header
 * lines, then walks whitespace-separated tokens with VTKReader: the points go through a
 * PointSetBuilder, and the VERTICES, POINT_DATA and FIELD sections are accepted only in that
 * order, FIELD arrays becoming VariableAttributes. Every format error throws a LumivarException
 * that names the file and the line of the offending token.
 */
#include "lumivar/mesh/detail/vtk_point_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <typeinfo>
#include <vector>

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/types/optional.h>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/coordinate_reference_system.h"
#include "lumivar/mesh/point_set_builder.h"

namespace
{
    // Written followed by " 3.0" on output; on input the first line only has to start with it, so
    // any version number is accepted.
    constexpr absl::string_view HEADER{ "# vtk DataFile Version" };
    // The positions are the points themselves, never an array.
    constexpr absl::string_view POINTS_ATTRIBUTE{
        ostrel::CoordinateReferenceSystemManagers< 3 >::attribute_name
    };

    // Uppercase on output; hexadecimal_digit accepts either case when reading names back.
    constexpr char HEXADECIMAL_DIGITS[] = "0123456789ABCDEF";

    // At most this many bytes of a bad token are quoted in a message: a token can be as
    // long as the file.
    constexpr std::size_t QUOTED_PREFIX_LENGTH = 32;

    // Writes the byte as two digits, high nibble first: '%' (0x25) gives "25" and a line feed
    // gives "0A".
    void append_hexadecimal( std::string& text, char character )
    {
        // The cast keeps bytes above 0x7F from becoming negative, so both shifted halves index the
        // 16-entry table within range.
        const auto byte = static_cast< unsigned char >( character );
        text.push_back( HEXADECIMAL_DIGITS[byte >> 4] );
        text.push_back( HEXADECIMAL_DIGITS[byte & 0xF] );
    }

    // A token of the file between quotes, for a message: its first bytes ("..." when there
    // are more), each byte that is not printable ASCII written as \xNN and the backslash as
    // \\, so that NUL bytes, control bytes and invalid UTF-8 never reach the message.
    std::string quoted( absl::string_view token )
    {
        std::string text{ "'" };
        // substr clamps to the token's length, so a short token is copied whole.
        for( const auto character : token.substr( 0, QUOTED_PREFIX_LENGTH ) )
        {
            // The backslash is doubled so a literal backslash in the file cannot be confused with
            // a \x escape made here.
            if( character == '\\' )
            {
                text.append( "\\\\" );
            }
            else if( absl::ascii_isprint( character ) )
            {
                text.push_back( character );
            }
            else
            {
                // A tab byte, for example, appears as \x09.
                text.append( "\\x" );
                append_hexadecimal( text, character );
            }
        }
        // The ellipsis marks only tokens actually cut: a 40-byte token shows its first 32 bytes
        // and then "...".
        if( token.size() > QUOTED_PREFIX_LENGTH )
        {
            text.append( "..." );
        }
        text.push_back( '\'' );
        return text;
    }

    // Escapes the space and every control byte below it, DEL, and '%' itself because '%' starts an
    // escape; bytes from 0x80 up pass through, so UTF-8 names stay readable.
    bool needs_escape( char character )
    {
        const auto byte = static_cast< unsigned char >( character );
        return byte <= 0x20 || byte == 0x7F || character == '%';
    }

    // Returns -1 for anything that is not a hexadecimal digit; try_decode_name treats that as a
    // malformed name.
    int hexadecimal_digit( char character )
    {
        if( character >= '0' && character <= '9' )
        {
            return character - '0';
        }
        if( character >= 'A' && character <= 'F' )
        {
            return character - 'A' + 10;
        }
        if( character >= 'a' && character <= 'f' )
        {
            return character - 'a' + 10;
        }
        return -1;
    }

    // Reverses encode_vtk_name: "a%20b" decodes to "a b" and "50%25" to "50%"; a '%' not followed
    // by two hexadecimal digits makes the whole token invalid.
    absl::optional< std::string > try_decode_name( absl::string_view token )
    {
        // A lone "%" is how the empty name is written, since an empty token cannot exist in a
        // whitespace-separated file.
        if( token == "%" )
        {
            return std::string{};
        }
        std::string name;
        name.reserve( token.size() );
        for( std::size_t i = 0; i < token.size(); i++ )
        {
            if( token[i] != '%' )
            {
                name.push_back( token[i] );
                continue;
            }
            // Index i + 2 must exist: for "ab%2" (size 4) the '%' is at i = 2 and 2 + 2 >= 4, so
            // the name is rejected.
            if( i + 2 >= token.size() )
            {
                return absl::nullopt;
            }
            const auto high = hexadecimal_digit( token[i + 1] );
            const auto low = hexadecimal_digit( token[i + 2] );
            if( high < 0 || low < 0 )
            {
                return absl::nullopt;
            }
            name.push_back( static_cast< char >( high * 16 + low ) );
            // Skips the two digits; the loop's own increment then moves past the escape.
            i += 2;
        }
        return name;
    }

    // Output through a large buffer: the file gets few, large writes.
    class BufferedFile
    {
    public:
        // Binary mode keeps "\n" from being translated, and trunc replaces any older content;
        // failing to open throws at construction.
        explicit BufferedFile( const std::string& filename ) : filename_( filename )
        {
            stream_.open( filename, std::ios::out | std::ios::binary | std::ios::trunc );
            if( !stream_.is_open() )
            {
                throw ostrel::LumivarException{ "[VTKPointSetOutput] Cannot open the file ",
                    filename_, " for writing" };
            }
            // The extra room lets a short append that crosses BUFFER_SIZE land without
            // reallocating before the flush.
            buffer_.reserve( BUFFER_SIZE + 256 );
        }

        BufferedFile& operator<<( absl::string_view text )
        {
            buffer_.append( text.data(), text.size() );
            // A text longer than the buffer is still appended whole and leaves in the next single
            // write.
            if( buffer_.size() >= BUFFER_SIZE )
            {
                flush();
            }
            return *this;
        }

        BufferedFile& operator<<( std::uint64_t value )
        {
            return *this << absl::string_view{ absl::StrCat( value ) };
        }

        // For example 1.0 is written as "1" and 0.1 as "0.10000000000000001".
        BufferedFile& operator<<( double value )
        {
            // 17 significant digits give back the same double on reading; to_chars does not
            // depend on the locale.
            char digits[32];
            const auto end = std::to_chars(
                digits, digits + sizeof( digits ), value, std::chars_format::general, 17 )
                                 .ptr;
            return *this << absl::string_view{ digits, static_cast< std::size_t >( end - digits ) };
        }

        // Must be called to finish the file: the bytes still held in buffer_ reach the stream only
        // through flush, so an object destroyed without close leaves them unwritten.
        void close()
        {
            flush();
            // Pushes out the ofstream's own buffer so that a write error is reported here, before
            // closing.
            if( !stream_.flush() )
            {
                throw ostrel::LumivarException{ "[VTKPointSetOutput] Cannot write the file ",
                    filename_ };
            }
            stream_.close();
            if( stream_.fail() )
            {
                throw ostrel::LumivarException{ "[VTKPointSetOutput] Cannot close the file ",
                    filename_ };
            }
        }

    private:
        // The buffer is cleared even on failure, but the exception ends the write anyway.
        void flush()
        {
            stream_.write( buffer_.data(), static_cast< std::streamsize >( buffer_.size() ) );
            buffer_.clear();
            if( stream_.fail() )
            {
                throw ostrel::LumivarException{ "[VTKPointSetOutput] Cannot write the file ",
                    filename_ };
            }
        }

    private:
        static constexpr std::size_t BUFFER_SIZE = 1u << 20;
        // Holds a reference, so the string given to the constructor must outlive the object.
        const std::string& filename_;
        std::ofstream stream_;
        std::string buffer_;
    };

    // The three attribute types that are written, emitted as the VTK types double, unsigned_int
    // and bit.
    enum struct ArrayType
    {
        float64,
        uint32,
        bit
    };

    struct WrittenArray
    {
        absl::string_view name;
        ArrayType type;
    };

    // The vertex attributes that have a VTK array type, in the manager's order.
    std::vector< WrittenArray > written_arrays( const ostrel::AttributeManager& manager )
    {
        std::vector< WrittenArray > arrays;
        // Attributes of any other type are left out of the file without a message.
        for( const auto name : manager.attribute_names() )
        {
            // The positions go to the POINTS section, so they never appear as an array.
            if( name == POINTS_ATTRIBUTE )
            {
                continue;
            }
            const auto type = manager.attribute_type( name );
            // Types are matched by comparing the manager's stored type name with the typeid names
            // of the three supported types.
            if( type == typeid( double ).name() )
            {
                arrays.push_back( { name, ArrayType::float64 } );
            }
            else if( type == typeid( ostrel::index_t ).name() )
            {
                arrays.push_back( { name, ArrayType::uint32 } );
            }
            else if( type == typeid( bool ).name() )
            {
                arrays.push_back( { name, ArrayType::bit } );
            }
        }
        return arrays;
    }

    // Looks the attribute up as T, which written_arrays matched to its stored type, and passes the
    // values of vertices 0 to nb_values - 1 to output in order.
    template < typename T, typename Output >
    void write_values( const ostrel::AttributeManager& manager,
        absl::string_view name,
        ostrel::index_t nb_values,
        Output&& output )
    {
        const auto attribute = manager.find_attribute< T >( name );
        for( ostrel::index_t v = 0; v < nb_values; v++ )
        {
            output( attribute->value( v ) );
        }
    }

    // Whitespace-separated tokens after the three header lines, with line numbers for the
    // messages.
    class VTKReader
    {
    public:
        // Only views are kept: the file name and the content must outlive the reader.
        VTKReader( absl::string_view filename, absl::string_view content )
            : filename_( filename ), content_( content )
        {
        }

        // token_line_ is the line of the last token or header line read, so the message points at
        // the offending token rather than wherever the scan has moved.
        template < typename... Message >
        [[noreturn]] void fail( const Message&... message ) const
        {
            throw ostrel::LumivarException{ "[load_point_set] ", filename_, ", line ", token_line_,
                ": ", message... };
        }

        bool at_end() const
        {
            return position_ >= content_.size();
        }

        std::size_t remaining() const
        {
            return content_.size() - position_;
        }

        // The header is read by whole lines because its second line is free text that may hold
        // spaces; a final line without "\n" ends at the end of the content.
        absl::string_view next_line()
        {
            token_line_ = line_;
            if( at_end() )
            {
                fail( "the file ends inside the header" );
            }
            const auto end = content_.find( '\n', position_ );
            const auto stop = end == absl::string_view::npos ? content_.size() : end;
            const auto line = content_.substr( position_, stop - position_ );
            // Steps over the line feed only when there is one, so position_ never passes the end.
            position_ = stop == content_.size() ? stop : stop + 1;
            line_++;
            // Stripping trailing whitespace lets a "\r\n" line still compare equal to "ASCII".
            return absl::StripTrailingAsciiWhitespace( line );
        }

        // Skips whitespace while counting line feeds, so line_ is the line of the token found;
        // nullopt means only whitespace was left.
        absl::optional< absl::string_view > next_token_or_end()
        {
            while( !at_end() && absl::ascii_isspace( content_[position_] ) )
            {
                if( content_[position_] == '\n' )
                {
                    line_++;
                }
                position_++;
            }
            // Set after skipping, so a failure at the end of the file reports the last line
            // reached.
            token_line_ = line_;
            if( at_end() )
            {
                return absl::nullopt;
            }
            const auto start = position_;
            while( !at_end() && !absl::ascii_isspace( content_[position_] ) )
            {
                position_++;
            }
            return content_.substr( start, position_ - start );
        }

        absl::string_view next_token( absl::string_view expected )
        {
            const auto token = next_token_or_end();
            if( !token )
            {
                fail( "the file ends where ", expected, " was expected" );
            }
            return *token;
        }

        void expect_keyword( absl::string_view keyword )
        {
            const auto token = next_token( keyword );
            if( token != keyword )
            {
                fail( "expected ", keyword, ", got ", quoted( token ) );
            }
        }

        // The digit check rejects signs, spaces and decimal points before SimpleAtoi, so a
        // SimpleAtoi failure can only mean an overflow: "-1" fails as not a number,
        // "99999999999999999999" as too large.
        std::uint64_t read_count( absl::string_view what )
        {
            const auto token = next_token( what );
            const auto all_digits = !token.empty()
                && std::all_of(
                    token.begin(), token.end(), []( char c ) { return absl::ascii_isdigit( c ); } );
            if( !all_digits )
            {
                fail( "expected a non-negative integer for ", what, ", got ", quoted( token ) );
            }
            std::uint64_t value{ 0 };
            if( !absl::SimpleAtoi( token, &value ) )
            {
                fail( what, " ", quoted( token ), " is too large" );
            }
            return value;
        }

        // Counts are parsed as 64-bit first so that a value above the index_t maximum gets its own
        // message instead of wrapping.
        ostrel::index_t read_index( absl::string_view what )
        {
            const auto value = read_count( what );
            if( value > std::numeric_limits< ostrel::index_t >::max() )
            {
                fail( what, " is ", value, ", which does not fit in 32 bits" );
            }
            return static_cast< ostrel::index_t >( value );
        }

        // The whole token must be consumed: "1.5x" stops at 'x' and fails, "1e999" is numeric but
        // out of range, and from_chars takes no leading '+'.
        double read_double( absl::string_view what )
        {
            const auto token = next_token( what );
            double value{ 0 };
            const auto end = token.data() + token.size();
            const auto result = std::from_chars( token.data(), end, value );
            if( result.ec == std::errc::result_out_of_range && result.ptr == end )
            {
                // A number, but too large or too small in magnitude for a double.
                fail( "the number ", quoted( token ), " for ", what,
                    " is out of the range of double" );
            }
            if( result.ec != std::errc{} || result.ptr != end )
            {
                fail( "expected a number for ", what, ", got ", quoted( token ) );
            }
            return value;
        }

        // Only the exact tokens "0" and "1" are accepted.
        bool read_bit( absl::string_view what )
        {
            const auto token = next_token( what );
            if( token != "0" && token != "1" )
            {
                fail( "expected 0 or 1 for ", what, ", got ", quoted( token ) );
            }
            return token == "1";
        }

        // Fails unless the rest of the file can hold that many tokens.
        void check_room( std::uint64_t nb_tokens, absl::string_view what )
        {
            // A token takes at least one byte and one separator; nb_tokens < 2^62 here.
            if( nb_tokens > 0 && 2 * nb_tokens - 1 > remaining() )
            {
                // Three tokens need at least five bytes, as in "a b c", so with four bytes left
                // this fails.
                fail( "the file is too short to hold ", what );
            }
        }

    private:
        absl::string_view filename_;
        absl::string_view content_;
        // Byte offset of the next unread character in content_.
        std::size_t position_{ 0 };
        // One-based line of position_, advanced for each line feed passed.
        std::uint64_t line_{ 1 };
        std::uint64_t token_line_{ 1 };
    };

    // Reads in 64 KiB chunks in binary mode, so the content is the file's bytes unchanged.
    std::string read_file( absl::string_view filename )
    {
        std::ifstream file{ std::string{ filename }, std::ios::in | std::ios::binary };
        if( !file.is_open() )
        {
            throw ostrel::LumivarException{ "[load_point_set] Cannot open the file ", filename };
        }
        std::string content;
        char chunk[1 << 16];
        // The last read hits the end of the file and fails, yet gcount still holds the bytes it
        // got, so the final partial chunk is appended too.
        while( file.read( chunk, sizeof( chunk ) ) || file.gcount() > 0 )
        {
            content.append( chunk, static_cast< std::size_t >( file.gcount() ) );
        }
        // bad() separates an input error from the normal end-of-file failure that ends the loop.
        if( file.bad() )
        {
            throw ostrel::LumivarException{ "[load_point_set] Cannot read the file ", filename };
        }
        return content;
    }

    // Reads three coordinates per point whatever the dimension; the builder sizes the point set
    // first, then each point is set.
    template < ostrel::index_t dimension >
    void read_points(
        VTKReader& reader, ostrel::PointSet< dimension >& point_set, ostrel::index_t nb_points )
    {
        auto builder = ostrel::PointSetBuilder< dimension >::create( point_set );
        if( nb_points > 0 )
        {
            builder->create_vertices( nb_points );
        }
        for( ostrel::index_t v = 0; v < nb_points; v++ )
        {
            ostrel::Point< dimension > point;
            for( ostrel::local_index_t d = 0; d < 3; d++ )
            {
                const auto value = reader.read_double( "a point coordinate" );
                // from_chars accepts "inf" and "nan", so non-finite values are caught here.
                if( !std::isfinite( value ) )
                {
                    reader.fail( "point ", v, " has the non-finite coordinate ", value );
                }
                if( d < dimension )
                {
                    point.set_value( d, value );
                }
                else if( value != 0 )
                {
                    reader.fail(
                        "point ", v, " has the z coordinate ", value, ", a 2D point set needs 0" );
                }
            }
            builder->set_point( v, point );
        }
    }

    // Validates the VERTICES section and discards it: the cells change nothing in the point set.
    // The size counts each cell's length entry plus its indexes, so n single-point cells give 2n,
    // as the writer emits.
    void read_vertex_cells( VTKReader& reader, ostrel::index_t nb_points )
    {
        const auto nb_cells = reader.read_count( "the number of vertex cells" );
        const auto size = reader.read_count( "the size of the vertex cells" );
        std::uint64_t read{ 0 };
        for( std::uint64_t cell = 0; cell < nb_cells; cell++ )
        {
            const auto nb_cell_points = reader.read_count( "the size of a vertex cell" );
            // Checked before adding so that read never exceeds size and size - read cannot wrap:
            // with size 4 and read 2, a cell of 2 points needs 3 entries and fails.
            if( nb_cell_points >= size - read )
            {
                reader.fail( "the vertex cells hold more than the ", size, " entries announced" );
            }
            read += nb_cell_points + 1;
            for( std::uint64_t p = 0; p < nb_cell_points; p++ )
            {
                const auto point = reader.read_count( "a point index" );
                if( point >= nb_points )
                {
                    reader.fail( "a vertex cell names point ", point, ", but there are ", nb_points,
                        " points" );
                }
            }
        }
        // The entries must add up exactly to the announced size.
        if( read != size )
        {
            reader.fail( "the vertex cells hold ", read, " entries, not the ", size, " announced" );
        }
    }

    // Creates the attribute with T{} as default, then calls read once per vertex in vertex order.
    template < typename T, typename Read >
    void read_array( ostrel::AttributeManager& manager,
        absl::string_view name,
        ostrel::index_t nb_values,
        Read&& read )
    {
        auto attribute =
            manager.find_or_create_attribute< ostrel::VariableAttribute, T >( name, T{} );
        for( ostrel::index_t v = 0; v < nb_values; v++ )
        {
            attribute->set_value( v, read() );
        }
    }

    // The field's own name is read and ignored; each array must be a new, single-component array
    // with exactly one value per point.
    void read_field(
        VTKReader& reader, ostrel::AttributeManager& manager, ostrel::index_t nb_points )
    {
        reader.next_token( "the name of the field" );
        const auto nb_arrays = reader.read_count( "the number of arrays" );
        for( std::uint64_t a = 0; a < nb_arrays; a++ )
        {
            const auto token = reader.next_token( "an array name" );
            const auto name = try_decode_name( token );
            if( !name )
            {
                reader.fail( "malformed array name ", quoted( token ) );
            }
            if( *name == POINTS_ATTRIBUTE )
            {
                reader.fail(
                    "the array name '", POINTS_ATTRIBUTE, "' is kept for the point positions" );
            }
            // Checked through the manager, so a name repeated in a later FIELD section is caught
            // as well as one repeated inside the same section.
            if( manager.attribute_exists( *name ) )
            {
                reader.fail( "the array ", quoted( *name ), " appears twice" );
            }
            const auto nb_components = reader.read_count( "the number of components" );
            if( nb_components != 1 )
            {
                reader.fail( "the array ", quoted( *name ), " has ", nb_components,
                    " components, only arrays of 1 component are read" );
            }
            const auto nb_tuples = reader.read_count( "the number of values" );
            if( nb_tuples != nb_points )
            {
                reader.fail( "the array ", quoted( *name ), " has ", nb_tuples, " values for ",
                    nb_points, " points" );
            }
            const auto type = reader.next_token( "an array type" );
            const auto what = absl::StrCat( "a value of the array ", quoted( *name ) );
            // The messages are built once per array instead of once per value.
            const auto room = absl::StrCat( nb_points, " values of the array ", quoted( *name ) );
            if( type == "double" )
            {
                // Each value is one token, so the file must hold at least nb_points more tokens
                // before the attribute is created.
                reader.check_room( nb_points, room );
                read_array< double >( manager, *name, nb_points,
                    [&reader, &what] { return reader.read_double( what ); } );
            }
            else if( type == "unsigned_int" )
            {
                reader.check_room( nb_points, room );
                read_array< ostrel::index_t >( manager, *name, nb_points,
                    [&reader, &what] { return reader.read_index( what ); } );
            }
            else if( type == "bit" )
            {
                reader.check_room( nb_points, room );
                read_array< bool >( manager, *name, nb_points,
                    [&reader, &what] { return reader.read_bit( what ); } );
            }
            else
            {
                // An array of an unread type fails the whole load.
                reader.fail( "the array ", quoted( *name ), " has the unknown type ",
                    quoted( type ), " (double, unsigned_int and bit are read)" );
            }
        }
    }
} // namespace

namespace ostrel
{
    namespace detail
    {
        // Turns an attribute name into one token: empty becomes "%", and each byte chosen by
        // needs_escape becomes %XX, so "my field" is written as "my%20field" and "50%" as "50%25".
        std::string encode_vtk_name( absl::string_view name )
        {
            if( name.empty() )
            {
                return "%";
            }
            std::string token;
            token.reserve( name.size() );
            for( const auto character : name )
            {
                if( !needs_escape( character ) )
                {
                    token.push_back( character );
                    continue;
                }
                token.push_back( '%' );
                append_hexadecimal( token, character );
            }
            return token;
        }

        template < index_t dimension >
        VTKPointSetOutput< dimension >::VTKPointSetOutput( absl::string_view filename )
            : PointSetOutput< dimension >( filename )
        {
        }

        template < index_t dimension >
        VTKPointSetOutput< dimension >::~VTKPointSetOutput() = default;

        // Emits the sections in the order load_vtk_point_set requires: POINTS, VERTICES, then
        // POINT_DATA and FIELD.
        template < index_t dimension >
        void VTKPointSetOutput< dimension >::write( const PointSet< dimension >& point_set ) const
        {
            const auto& manager = point_set.vertex_attribute_manager();
            const auto arrays = written_arrays( manager );
            // Widened so that 2 * nb_points below is computed in 64 bits.
            const std::uint64_t nb_points = point_set.nb_vertices();

            BufferedFile file{ this->filename() };
            // The second header line holds the mesh type name; the loader reads that line and
            // ignores it.
            file << HEADER << " 3.0\n"
                 << point_set.mesh_type_name() << "\nASCII\nDATASET POLYDATA\n";
            file << "POINTS " << nb_points << " double\n";
            for( index_t v = 0; v < nb_points; v++ )
            {
                const auto& point = point_set.point( v );
                for( local_index_t d = 0; d < 3; d++ )
                {
                    file << ( d == 0 ? "" : " " );
                    // 2D points get a z of 0, the only value a 2D load accepts.
                    file << ( d < dimension ? point.value( d ) : 0. );
                }
                file << "\n";
            }
            // One cell per point, each with two entries (the count 1 and the index), hence 2 *
            // nb_points.
            file << "VERTICES " << nb_points << " " << 2 * nb_points << "\n";
            for( index_t v = 0; v < nb_points; v++ )
            {
                file << "1 " << std::uint64_t{ v } << "\n";
            }
            // With no arrays the file ends after the cells.
            if( !arrays.empty() )
            {
                file << "POINT_DATA " << nb_points << "\n";
                file << "FIELD FieldData " << std::uint64_t{ arrays.size() } << "\n";
            }
            for( const auto& array : arrays )
            {
                // Each array header gives the encoded name, one component and one value per point,
                // then its type.
                file << encode_vtk_name( array.name ) << " 1 " << nb_points;
                switch( array.type )
                {
                case ArrayType::float64:
                    file << " double\n";
                    write_values< double >( manager, array.name, point_set.nb_vertices(),
                        [&file]( double value ) { file << value << "\n"; } );
                    break;
                case ArrayType::uint32:
                    file << " unsigned_int\n";
                    write_values< index_t >( manager, array.name, point_set.nb_vertices(),
                        [&file]( index_t value ) { file << std::uint64_t{ value } << "\n"; } );
                    break;
                case ArrayType::bit:
                    file << " bit\n";
                    write_values< bool >( manager, array.name, point_set.nb_vertices(),
                        [&file]( bool value ) { file << ( value ? "1\n" : "0\n" ); } );
                    break;
                }
            }
            // Writes what is left in the buffer; a failure throws and the file may be left partly
            // written.
            file.close();
        }

        template < index_t dimension >
        std::unique_ptr< PointSet< dimension > > load_vtk_point_set( absl::string_view filename )
        {
            const auto content = read_file( filename );
            VTKReader reader{ filename, content };
            // An empty file gets its own message rather than the header one.
            if( content.empty() )
            {
                reader.fail( "the file is empty" );
            }
            if( !absl::StartsWith( reader.next_line(), HEADER ) )
            {
                reader.fail(
                    "not a legacy VTK file, the first line should start with '", HEADER, "'" );
            }
            // The second header line is a free title and is not checked.
            reader.next_line();
            const auto format = reader.next_line();
            // BINARY gets a specific message; any other format line is reported as it stands.
            if( format == "BINARY" )
            {
                reader.fail( "only ASCII files are read" );
            }
            if( format != "ASCII" )
            {
                reader.fail( "expected ASCII, got ", quoted( format ) );
            }
            reader.expect_keyword( "DATASET" );
            const auto dataset = reader.next_token( "the dataset type" );
            if( dataset != "POLYDATA" )
            {
                reader.fail( "only POLYDATA datasets are read, got ", quoted( dataset ) );
            }
            reader.expect_keyword( "POINTS" );
            const auto nb_points = reader.read_count( "the number of points" );
            // Every point index must fit in index_t and stay below NO_ID.
            if( nb_points >= NO_ID )
            {
                reader.fail( "too many points: ", nb_points );
            }
            // Coordinates are parsed from text, so "float" and "double" files are read the same
            // way, into doubles.
            const auto point_type = reader.next_token( "the point type" );
            if( point_type != "double" && point_type != "float" )
            {
                reader.fail( "unknown point type ", quoted( point_type ) );
            }
            // Three tokens per point; checked before any vertex is created, so a huge announced
            // count fails without allocating.
            reader.check_room( 3 * nb_points, absl::StrCat( nb_points, " points" ) );

            auto point_set = PointSet< dimension >::create();
            const auto nb = static_cast< index_t >( nb_points );
            read_points( reader, *point_set, nb );
            auto& manager = point_set->vertex_attribute_manager();
            bool vertices_read{ false };
            bool point_data_read{ false };
            // VERTICES may appear once and only before POINT_DATA, POINT_DATA once, and FIELD any
            // number of times after POINT_DATA; any other token fails the load.
            while( const auto section = reader.next_token_or_end() )
            {
                if( *section == "VERTICES" && !vertices_read && !point_data_read )
                {
                    read_vertex_cells( reader, nb );
                    vertices_read = true;
                }
                else if( *section == "POINT_DATA" && !point_data_read )
                {
                    const auto nb_data = reader.read_count( "the number of point data" );
                    if( nb_data != nb_points )
                    {
                        reader.fail(
                            "POINT_DATA has ", nb_data, " values for ", nb_points, " points" );
                    }
                    point_data_read = true;
                }
                else if( *section == "FIELD" && point_data_read )
                {
                    read_field( reader, manager, nb );
                }
                else
                {
                    reader.fail( "unexpected ", quoted( *section ) );
                }
            }
            return point_set;
        }

        // Makes VTK_EXTENSION files writable for both 2D and 3D point sets through the output
        // factories.
        void register_vtk_point_set_outputs()
        {
            PointSetOutputFactory< 2 >::register_creator< VTKPointSetOutput< 2 > >(
                std::string{ VTK_EXTENSION } );
            PointSetOutputFactory< 3 >::register_creator< VTKPointSetOutput< 3 > >(
                std::string{ VTK_EXTENSION } );
        }

        // The templates are defined in this file, so the 2D and 3D versions are instantiated here
        // for use by other files.
        template class VTKPointSetOutput< 2 >;
        template class VTKPointSetOutput< 3 >;
        template std::unique_ptr< PointSet< 2 > > load_vtk_point_set< 2 >( absl::string_view );
        template std::unique_ptr< PointSet< 3 > > load_vtk_point_set< 3 >( absl::string_view );
    } // namespace detail
} // namespace ostrel
