#pragma once

#include <memory>
#include <string>

#include <absl/strings/string_view.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/mesh/regular_grid.h"

namespace ostrel
{
    // A named function of one double per grid vertex, stored as the double vertex attribute
    // of that name on the grid. The object is a handle: it refers to the grid (which must
    // outlive it) and shares the attribute with the grid's attribute manager. It can be moved,
    // not copied; a moved-from handle may only be destroyed.
    template < index_t dimension >
    class LUMIVAR_MESH_API RegularGridScalarFunction
    {
    public:
        RegularGridScalarFunction( RegularGridScalarFunction&& other ) noexcept;
        RegularGridScalarFunction& operator=( RegularGridScalarFunction&& other ) noexcept;
        RegularGridScalarFunction( const RegularGridScalarFunction& ) = delete;
        RegularGridScalarFunction& operator=( const RegularGridScalarFunction& ) = delete;
        ~RegularGridScalarFunction();

        // A new function with the default value at every vertex. Throws when the grid already
        // holds a vertex attribute of that name, whatever its type.
        static RegularGridScalarFunction create(
            const RegularGrid< dimension >& grid, absl::string_view name, double default_value );

        // The function of that name. Throws when the grid holds no vertex attribute of that
        // name, or one whose values are not stored doubles.
        static RegularGridScalarFunction find(
            const RegularGrid< dimension >& grid, absl::string_view name );

        // Vertices are not checked: the caller keeps them below nb_values().
        double value( index_t vertex ) const
        {
            return attribute_->value( vertex );
        }

        void set_value( index_t vertex, double value )
        {
            attribute_->set_value( vertex, value );
        }

        const std::string& name() const
        {
            return attribute_->name();
        }

        index_t nb_values() const
        {
            return attribute_->nb_elements();
        }

        const RegularGrid< dimension >& grid() const
        {
            return *grid_;
        }

    private:
        RegularGridScalarFunction( const RegularGrid< dimension >& grid,
            std::shared_ptr< VariableAttribute< double > > attribute );

    private:
        const RegularGrid< dimension >* grid_;
        std::shared_ptr< VariableAttribute< double > > attribute_;
    };
    using RegularGridScalarFunction2D = RegularGridScalarFunction< 2 >;
    using RegularGridScalarFunction3D = RegularGridScalarFunction< 3 >;
} // namespace ostrel
