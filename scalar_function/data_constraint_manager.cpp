/*
 * Keeps weighted value constraints as the vertices of a point set, with each constraint's value
 * and weight in two double vertex attributes found by name. The public class forwards every call
 * to Impl, which holds the point set and the two attribute handles. The handles must always belong
 * to the point set held, which is why a load replaces all three together. Each write runs its
 * checks in a fixed order (index in range, then finiteness, then value times weight squared being
 * a normal double or exactly zero), so a refused call changes nothing. Saving and loading go
 * through point-set files whose reader or writer is chosen by the file extension.
 */
#include "scalar_function/data_constraint_manager.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <absl/strings/str_cat.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/filename.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/point_set_input.h"
#include "lumivar/mesh/point_set_output.h"

namespace
{
    constexpr absl::string_view VALUE_ATTRIBUTE{ "value" };
    constexpr absl::string_view WEIGHT_ATTRIBUTE{ "weight" };

    // Returns the named attribute, creating it with default 0 and default flags when it is absent.
    // As the tests show, an existing attribute of that name with another storage type makes the
    // lookup throw.
    std::shared_ptr< ostrel::VariableAttribute< double > > find_or_create_double(
        ostrel::AttributeManager& manager, absl::string_view name )
    {
        return manager.find_or_create_attribute< ostrel::VariableAttribute, double >(
            name, 0., ostrel::AttributeFlags{} );
    }

    // A value or weight that is not finite would poison every system built from the
    // constraints: the solver would run to its iteration cap and fail. The pieces of
    // `quantity` name it in the message ("value", "weight of constraint 4").
    template < typename... Quantity >
    void check_finite( absl::string_view operation, double x, const Quantity&... quantity )
    {
        if( !std::isfinite( x ) )
        {
            throw ostrel::LumivarException{ "[DataConstraintManager::", operation, "] The ",
                quantity..., " must be finite, got ", x };
        }
    }

    // A fit weighs each constraint by its weight: its row is the weight times the shape
    // functions, its right-hand side the weight times the value, and its normal equations
    // hold the value times the square of the weight. A product that overflows, or underflows
    // while both are non-zero, would be lost before the solve sees it. Worked out from the
    // mantissas and exponents, so that no intermediate square overflows or underflows on
    // its own. The pieces of `constraint` name the constraint in the message
    // (" of constraint 4"), when they are given.
    template < typename... Constraint >
    void check_product(
        absl::string_view operation, double value, double weight, const Constraint&... constraint )
    {
        int value_exponent{ 0 };
        int weight_exponent{ 0 };
        // frexp splits each number into a mantissa of magnitude in [0.5, 1) and a power of two.
        // The product of the three mantissas therefore stays between 0.125 and 1 in magnitude, and
        // only ldexp can go out of range. For example, value 1e300 (exponent 997) and weight 1e5
        // (exponent 17) give an exponent of 997 + 34 = 1031, which is past the double range, so
        // the product is infinite.
        const auto value_mantissa = std::frexp( value, &value_exponent );
        const auto weight_mantissa = std::frexp( weight, &weight_exponent );
        const auto product = std::ldexp( value_mantissa * weight_mantissa * weight_mantissa,
            value_exponent + 2 * weight_exponent );
        const auto overflows = !std::isfinite( product );
        // Zero is not a normal double, so a zero product from a zero value or weight is let
        // through only by the non-zero test. A subnormal or zero product from two non-zero inputs
        // is refused. For example, value 1 and weight 1e-170 give an exponent near -1127, far
        // below the smallest normal exponent, -1022.
        const auto underflows = value != 0 && weight != 0 && !std::isnormal( product );
        if( !overflows && !underflows )
        {
            return;
        }
        throw ostrel::LumivarException{ "[DataConstraintManager::", operation, "] The value ",
            value, " times the square of the weight ", weight, constraint...,
            " cannot be represented: the product, which the fit's normal equations hold, ",
            overflows ? "overflows" : "underflows" };
    }
} // namespace

namespace ostrel
{
    template < index_t dimension >
    class DataConstraintManager< dimension >::Impl
    {
    public:
        // The member order puts point_set_ first, so the point set exists before the two
        // attributes are looked up or created on its vertex attribute manager.
        Impl()
            : point_set_( PointSet< dimension >::create() ),
              values_( find_or_create_double(
                  point_set_->vertex_attribute_manager(), VALUE_ATTRIBUTE ) ),
              weights_( find_or_create_double(
                  point_set_->vertex_attribute_manager(), WEIGHT_ATTRIBUTE ) )
        {
        }

        // All three checks run before the builder touches the point set, so a refused constraint
        // adds no vertex. The new vertex's index is the previous count, and both attributes are
        // set at that index.
        index_t add_value_constraint( const Point< dimension >& point, double value, double weight )
        {
            // A point outside the grid (not finite included) is only warned about by the
            // computers, so the point is not checked.
            check_finite( "add_value_constraint", value, "value" );
            check_finite( "add_value_constraint", weight, "weight" );
            check_product( "add_value_constraint", value, weight );
            auto builder = PointSetBuilder< dimension >::create( *point_set_ );
            const auto index = builder->create_point( point );
            values_->set_value( index, value );
            weights_->set_value( index, weight );
            return index;
        }

        void change_value_constraint_value( index_t index, double value )
        {
            check_index( "change_value_constraint_value", index );
            check_finite( "change_value_constraint_value", value, "value" );
            // The new value is paired with the stored weight, so a value can be refused because of
            // a weight that was accepted before. For example, weight 2 and value 1e308 give 4e308,
            // which overflows.
            check_product( "change_value_constraint_value", value, weights_->value( index ),
                " of constraint ", index );
            values_->set_value( index, value );
        }

        void change_value_constraint_weight( index_t index, double weight )
        {
            check_index( "change_value_constraint_weight", index );
            check_finite( "change_value_constraint_weight", weight, "weight" );
            // The stored value is paired with the new weight. For example, value -2 and weight
            // 1e-160 give -2e-320, which is subnormal and refused.
            check_product( "change_value_constraint_weight", values_->value( index ), weight,
                " of constraint ", index );
            weights_->set_value( index, weight );
        }

        // Deletes through a per-vertex mask with only the given index set. The vertices after it,
        // and their attribute values with them, move down by one.
        void remove_value_constraint( index_t index )
        {
            check_index( "remove_value_constraint", index );
            auto builder = PointSetBuilder< dimension >::create( *point_set_ );
            std::vector< bool > to_delete( nb_value_constraints(), false );
            to_delete[index] = true;
            builder->delete_vertices( to_delete );
        }

        index_t nb_value_constraints() const
        {
            return point_set_->nb_vertices();
        }

        const Point< dimension >& value_constraint_point( index_t index ) const
        {
            return point_set_->point( index );
        }

        double value_constraint_value( index_t index ) const
        {
            return values_->value( index );
        }

        double value_constraint_weight( index_t index ) const
        {
            return weights_->value( index );
        }

        double value_constraints_mean_value() const
        {
            // Sums in one pass. Only when the sum is not finite does a second pass divide each
            // value by the count before adding. For example, 1.5e308 + 1.25e308 overflows, but
            // 0.75e308 + 0.625e308 = 1.375e308.
            const auto nb_constraints = nb_value_constraints();
            if( nb_constraints == 0 )
            {
                throw LumivarException{ "Cannot compute mean value of the value "
                                        "constraints: no value constraints are present." };
            }
            double sum{ 0. };
            for( index_t index = 0; index < nb_constraints; index++ )
            {
                sum += values_->value( index );
            }
            if( std::isfinite( sum ) )
            {
                return sum / static_cast< double >( nb_constraints );
            }
            // Values near the largest double overflow their sum, never their mean.
            double mean{ 0. };
            for( index_t index = 0; index < nb_constraints; index++ )
            {
                mean += values_->value( index ) / static_cast< double >( nb_constraints );
            }
            return mean;
        }

        void load_value_constraints( absl::string_view filename )
        {
            // The reader may throw for a file it cannot read, and it does so before anything held
            // by the manager is touched.
            auto point_set = load_point_set< dimension >( filename );
            // Everything is checked on the loaded point set before it replaces the current
            // one, so that a failed load leaves the constraints as they were.
            auto& manager = point_set->vertex_attribute_manager();
            if( !manager.attribute_exists( VALUE_ATTRIBUTE ) )
            {
                throw LumivarException{ "[DataConstraintManager] Cannot load "
                                        "ConstraintValueManager: PointSet has no attribute "
                                        "'value'." };
            }
            // Looked up only after the existence check, so a missing attribute is reported instead
            // of created. An existing attribute with other storage makes this lookup throw.
            auto values = find_or_create_double( manager, VALUE_ATTRIBUTE );
            if( !manager.attribute_exists( WEIGHT_ATTRIBUTE ) )
            {
                throw LumivarException{ "[DataConstraintManager] Cannot load "
                                        "ConstraintValueManager: PointSet has no attribute "
                                        "'weight'." };
            }
            auto weights = find_or_create_double( manager, WEIGHT_ATTRIBUTE );
            // Checks every loaded constraint in index order. The first one that fails names its
            // index in the message, as in "value of constraint 1".
            for( index_t k = 0; k < point_set->nb_vertices(); k++ )
            {
                check_finite(
                    "load_value_constraints", values->value( k ), "value of constraint ", k );
                check_finite(
                    "load_value_constraints", weights->value( k ), "weight of constraint ", k );
                check_product( "load_value_constraints", values->value( k ), weights->value( k ),
                    " of constraint ", k );
            }
            // Handles first, so that none outlives the point set it belongs to.
            weights_.reset();
            values_.reset();
            point_set_ = std::move( point_set );
            values_ = std::move( values );
            weights_ = std::move( weights );
        }

        void save_value_constraint_manager( absl::string_view filename ) const
        {
            try
            {
                const std::string extension{ extension_from_filename( filename ) };
                auto writer = PointSetOutputFactory< dimension >::create( extension, filename );
                writer->write( *point_set_ );
                // Logged only after the write returns, so a failed save logs no info message.
                Logger::log_info(
                    absl::StrCat( "ValueConstraintManager", dimension, "D saved in ", filename ) );
            }
            catch( const LumivarException& error )
            {
                Logger::log_error( error.what() );
                throw LumivarException{ "Cannot save ValueConstraintManager in file: ", filename };
            }
        }

    private:
        // Every operation that writes to a constraint checks its index: a write out of
        // range would go past the attributes' storage. Reads leave the range to the caller.
        void check_index( absl::string_view operation, index_t index ) const
        {
            // The index is unsigned, so one comparison refuses every out-of-range index. For
            // example, both 3 and 5000 fail when there are 3 constraints.
            if( index >= nb_value_constraints() )
            {
                throw LumivarException{ "[DataConstraintManager::", operation,
                    "] There is no value constraint ", index, " (", nb_value_constraints(),
                    " constraints)" };
            }
        }

    private:
        // Owns the constraints. values_ and weights_ are attributes of this point set's vertex
        // manager, so the three are only ever replaced together.
        std::unique_ptr< PointSet< dimension > > point_set_;
        std::shared_ptr< VariableAttribute< double > > values_;
        std::shared_ptr< VariableAttribute< double > > weights_;
    };

    // Every public member forwards to impl_. The defaulted move leaves the other manager's impl_
    // null, so that manager may only be destroyed.
    template < index_t dimension >
    DataConstraintManager< dimension >::DataConstraintManager()
        : impl_( std::make_unique< Impl >() )
    {
    }

    template < index_t dimension >
    DataConstraintManager< dimension >::DataConstraintManager(
        DataConstraintManager&& other ) noexcept = default;

    template < index_t dimension >
    DataConstraintManager< dimension >::~DataConstraintManager() = default;

    template < index_t dimension >
    index_t DataConstraintManager< dimension >::add_value_constraint(
        Point< dimension > point, double value, double weight )
    {
        return impl_->add_value_constraint( point, value, weight );
    }

    template < index_t dimension >
    void DataConstraintManager< dimension >::change_value_constraint_value(
        index_t index, double value )
    {
        impl_->change_value_constraint_value( index, value );
    }

    template < index_t dimension >
    void DataConstraintManager< dimension >::change_value_constraint_weight(
        index_t index, double weight )
    {
        impl_->change_value_constraint_weight( index, weight );
    }

    template < index_t dimension >
    void DataConstraintManager< dimension >::remove_value_constraint( index_t index )
    {
        impl_->remove_value_constraint( index );
    }

    template < index_t dimension >
    index_t DataConstraintManager< dimension >::nb_value_constraints() const
    {
        return impl_->nb_value_constraints();
    }

    template < index_t dimension >
    const Point< dimension >& DataConstraintManager< dimension >::value_constraint_point(
        index_t index ) const
    {
        return impl_->value_constraint_point( index );
    }

    template < index_t dimension >
    double DataConstraintManager< dimension >::value_constraint_value( index_t index ) const
    {
        return impl_->value_constraint_value( index );
    }

    template < index_t dimension >
    double DataConstraintManager< dimension >::value_constraint_weight( index_t index ) const
    {
        return impl_->value_constraint_weight( index );
    }

    template < index_t dimension >
    double DataConstraintManager< dimension >::value_constraints_mean_value() const
    {
        return impl_->value_constraints_mean_value();
    }

    template < index_t dimension >
    void DataConstraintManager< dimension >::load_value_constraints( absl::string_view filename )
    {
        impl_->load_value_constraints( filename );
    }

    template < index_t dimension >
    void DataConstraintManager< dimension >::save_value_constraint_manager(
        absl::string_view filename ) const
    {
        impl_->save_value_constraint_manager( filename );
    }

    // Only 2D and 3D managers are compiled here.
    template class DataConstraintManager< 2 >;
    template class DataConstraintManager< 3 >;
} // namespace ostrel
