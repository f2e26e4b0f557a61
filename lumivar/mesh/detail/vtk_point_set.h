#pragma once

#include <memory>
#include <string>

#include <absl/strings/string_view.h>

#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/point_set_output.h"

// Point sets as ASCII legacy VTK POLYDATA files:
//
//   # vtk DataFile Version 3.0
//   PointSet3D                      (the mesh type name; ignored on reading)
//   ASCII
//   DATASET POLYDATA
//   POINTS n double
//   x y z                           (one point per line; z is 0 for a 2D point set)
//   VERTICES n 2n
//   1 i                             (one vertex cell per point, so that viewers show them)
//   POINT_DATA n                    (written when the point set has arrays to write)
//   FIELD FieldData k
//   name 1 n type                   (then n values, one per line; k such arrays)
//
// Written arrays: every vertex attribute except the positions ("points") whose values are
// double (type double), index_t (unsigned_int) or bool (bit, 0 or 1), in the attribute
// manager's order. Attributes of other value types (frames, points, ...) are not written.
// Doubles have 17 significant digits, so reading gives back the same values; non-finite
// values are written as inf, -inf and nan and read back. Loaded attributes have the default
// value of their type (0, false); the stored defaults are not kept.
//
// VTK names cannot hold blanks: '%', every control byte and the blank are written as %XX
// (upper-case hexadecimal byte, "value weight" gives "value%20weight") and decoded on
// reading; an empty name is written as a lone "%".
//
// Reading accepts what the writer writes, with any spacing between tokens and point
// coordinates of type double or float. It throws a LumivarException tagged
// "[load_point_set]", naming the file and the line, for anything else: a missing or empty
// file, another header, a binary file, another dataset type, a count that is negative, not a
// number or larger than the rest of the file can hold, missing or extra values, a
// non-numeric or non-finite coordinate, a non-zero z in a 2D point set, a vertex cell naming
// a missing point, POINT_DATA for another number of points, an array of several components
// or of another type, a malformed, duplicated or reserved ("points") array name, and any
// other section (CELL_DATA, LINES, SCALARS, ...). A message quotes at most the first 32
// bytes of the bad token (then "..."), with every byte that is not printable ASCII written
// as \xNN and the backslash as \\.
namespace ostrel
{
    namespace detail
    {
        inline constexpr absl::string_view VTK_EXTENSION{ "vtk" };

        template < index_t dimension >
        class VTKPointSetOutput : public PointSetOutput< dimension >
        {
        public:
            explicit VTKPointSetOutput( absl::string_view filename );
            ~VTKPointSetOutput() override;

            void write( const PointSet< dimension >& point_set ) const override;
        };

        template < index_t dimension >
        std::unique_ptr< PointSet< dimension > > load_vtk_point_set( absl::string_view filename );

        // Registers the VTK writers in the 2D and 3D point-set output factories.
        void register_vtk_point_set_outputs();

        // The array name as one VTK token.
        std::string encode_vtk_name( absl::string_view name );
    } // namespace detail
} // namespace ostrel
