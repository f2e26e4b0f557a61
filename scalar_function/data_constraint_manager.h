#pragma once

#include <memory>

#include <absl/strings/string_view.h>

#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"
#include "scalar_function/ostrel_fenric_scalar_function_export.h"

namespace ostrel
{
    // Weighted value constraints: points of the grid's space, each with the value the
    // function should take there and a weight saying how strongly. They are kept as the
    // vertices of a point set with the double vertex attributes "value" and "weight", and
    // saved and loaded as point-set files (format chosen by the file extension).
    //
    // Constraint indices run from 0 to nb_value_constraints() - 1. The operations that change
    // or remove a constraint throw a LumivarException for an index out of range; the read
    // operations do not check theirs, the caller keeps them in range. Values and weights
    // must be finite, and so must the product of a value and its weight, which the
    // computers use (non-zero unless one of them is, and not subnormal): adding, changing
    // or loading a constraint that breaks this throws and changes nothing. Points are not
    // checked (one outside the grid is warned about and ignored by the computers).
    template < index_t dimension >
    class OSTREL_SCALAR_FUNCTION_API DataConstraintManager
    {
    public:
        DataConstraintManager();
        // Takes over the other's constraints; the other may only be destroyed afterwards.
        DataConstraintManager( DataConstraintManager&& other ) noexcept;
        DataConstraintManager( const DataConstraintManager& ) = delete;
        DataConstraintManager& operator=( const DataConstraintManager& ) = delete;
        ~DataConstraintManager();

        // Returns the index of the new constraint, the previous constraint count.
        index_t add_value_constraint( Point< dimension > point, double value, double weight );

        void change_value_constraint_value( index_t index, double value );

        void change_value_constraint_weight( index_t index, double weight );

        // Later constraints move down by one.
        void remove_value_constraint( index_t index );

        index_t nb_value_constraints() const;

        // Valid until the constraints are next added, removed or loaded.
        const Point< dimension >& value_constraint_point( index_t index ) const;

        double value_constraint_value( index_t index ) const;

        double value_constraint_weight( index_t index ) const;

        // Throws when there is no constraint.
        double value_constraints_mean_value() const;

        // Replaces every constraint by those of the file. The file must hold both double
        // attributes, with finite values; otherwise it throws and the constraints stay as
        // they were.
        void load_value_constraints( absl::string_view filename );

        // Throws "Cannot save ValueConstraintManager in file: <filename>" when no writer
        // handles the extension or the writer fails; the reason is logged at error level.
        void save_value_constraint_manager( absl::string_view filename ) const;

    private:
        class OSTREL_SCALAR_FUNCTION_NO_EXPORT Impl;
        std::unique_ptr< Impl > impl_;
    };
    using DataConstraintManager2D = DataConstraintManager< 2 >;
    using DataConstraintManager3D = DataConstraintManager< 3 >;
} // namespace ostrel
