/*
 * Tests DataConstraintManager through its public calls: indexing after changes and removals, the
 * mean, save and load round trips, and refused operations. Each refused save, load, add or change
 * must throw a fixed message and leave everything as it was. Helpers write point-set files
 * directly, so the loader can be given files the manager itself would never write, with missing,
 * wrongly typed or non-finite attributes. The bad-input test builds a fresh grid, constraint set
 * and Laplacian computer for each case and snapshots them bit for bit before the call. Afterwards
 * it compares the snapshot and checks that the computer still gives the solution of an untouched
 * reference.
 */
#include "scalar_function/data_constraint_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lumivar/basic/logger.h"
#include "lumivar/mesh/lumivar_mesh.h"
#include "lumivar/mesh/point_set_builder.h"
#include "lumivar/mesh/point_set_output.h"
#include "lumivar/mesh/regular_grid_scalar_function.h"
#include "scalar_function/scalar_function_test_support.h"

namespace
{
    using namespace ostrel;
    using Level = Logger::Level;

    // A file name in the test's temporary folder, removed at the end of the test.
    class TemporaryFile
    {
    public:
        // The destructor removes the file even when the test fails partway. Removing a file that
        // was never written just fails, and its result is ignored.
        explicit TemporaryFile( const std::string& name ) : path_( ::testing::TempDir() + name ) {}
        ~TemporaryFile()
        {
            std::remove( path_.c_str() );
        }
        const std::string& path() const
        {
            return path_;
        }

    private:
        std::string path_;
    };

    // Points, values and weights are compared exactly, so a save and load must bring back each
    // double unchanged.
    template < index_t dimension >
    void expect_same_constraints( const DataConstraintManager< dimension >& actual,
        const DataConstraintManager< dimension >& expected )
    {
        ASSERT_EQ( actual.nb_value_constraints(), expected.nb_value_constraints() );
        for( index_t k = 0; k < expected.nb_value_constraints(); k++ )
        {
            EXPECT_EQ( actual.value_constraint_point( k ), expected.value_constraint_point( k ) );
            EXPECT_EQ( actual.value_constraint_value( k ), expected.value_constraint_value( k ) );
            EXPECT_EQ( actual.value_constraint_weight( k ), expected.value_constraint_weight( k ) );
        }
    }

    // Values 1, 2 and 6 with weights 0.5, 1 and 2, whose mean is 3. Each add must return the
    // previous count as the new index.
    DataConstraintManager3D three_constraints()
    {
        DataConstraintManager3D constraints;
        EXPECT_EQ( constraints.add_value_constraint( Point3D{ { 0.1, 0.2, 0.3 } }, 1., 0.5 ), 0u );
        EXPECT_EQ(
            constraints.add_value_constraint( Point3D{ { 1. / 3., 2., -1e-7 } }, 2., 1. ), 1u );
        EXPECT_EQ( constraints.add_value_constraint( Point3D{ { 4., 5., 6. } }, 6., 2. ), 2u );
        return constraints;
    }

    TEST( DataConstraintManager, KeepsChangesAndRemovals )
    {
        DataConstraintManager2D empty;
        EXPECT_EQ( empty.nb_value_constraints(), 0u );
        // The exact message is compared, so a throw for another reason would be caught as a
        // failure.
        try
        {
            empty.value_constraints_mean_value();
            ADD_FAILURE() << "an empty set has no mean";
        }
        catch( const LumivarException& error )
        {
            EXPECT_STREQ( error.what(),
                "Cannot compute mean value of the value constraints: no "
                "value constraints are present." );
        }

        auto constraints = three_constraints();
        // (1 + 2 + 6) / 3 = 3.
        EXPECT_EQ( constraints.value_constraints_mean_value(), 3. );
        constraints.change_value_constraint_weight( 1, 7. );
        EXPECT_EQ( constraints.value_constraint_weight( 1 ), 7. );
        EXPECT_EQ( constraints.value_constraint_value( 1 ), 2. );
        EXPECT_EQ( constraints.value_constraint_point( 1 ), Point3D( { 1. / 3., 2., -1e-7 } ) );
        constraints.change_value_constraint_value( 0, -4. );
        EXPECT_EQ( constraints.value_constraint_value( 0 ), -4. );
        EXPECT_EQ( constraints.value_constraint_weight( 0 ), 0.5 );

        // Removing index 1 shifts the old constraint 2 to index 1. The remaining values, -4 and 6,
        // have mean 1.
        constraints.remove_value_constraint( 1 );
        ASSERT_EQ( constraints.nb_value_constraints(), 2u );
        EXPECT_EQ( constraints.value_constraint_point( 1 ), Point3D( { 4., 5., 6. } ) );
        EXPECT_EQ( constraints.value_constraint_value( 1 ), 6. );
        EXPECT_EQ( constraints.value_constraint_weight( 1 ), 2. );
        EXPECT_EQ( constraints.value_constraints_mean_value(), 1. );

        // Index 2 is one past the last of two constraints, and the refused removal must leave the
        // count at 2.
        EXPECT_THROW( constraints.remove_value_constraint( 2 ), LumivarException );
        EXPECT_EQ( constraints.nb_value_constraints(), 2u );

        // The move constructor must carry both constraints over. constraints is not used after
        // this.
        DataConstraintManager3D moved{ std::move( constraints ) };
        EXPECT_EQ( moved.nb_value_constraints(), 2u );

        // Values whose sum overflows still have a mean.
        DataConstraintManager2D large;
        // Weights of 1e-10 keep value times weight squared a normal double, for example 1.5e308 *
        // 1e-20 = 1.5e288. The sum, 2.75e308, overflows, so the mean comes from the second,
        // divide-first pass.
        large.add_value_constraint( Point2D{}, 1.5e308, 1e-10 );
        large.add_value_constraint( Point2D{}, 1.25e308, 1e-10 );
        EXPECT_DOUBLE_EQ( large.value_constraints_mean_value(), 1.375e308 );
    }

    TEST( DataConstraintManager, SaveAndLoadRoundTrip )
    {
        // Called before any save or load, since the writer and reader are looked up by file
        // extension.
        LumivarMesh::initialize();
        const auto saved = three_constraints();
        const TemporaryFile file{ "constraints_round_trip.vtk" };
        // Collects the log messages by level from here until the end of the scope.
        Logger::Capture capture;
        saved.save_value_constraint_manager( file.path() );
        EXPECT_EQ( capture.messages( Level::info ),
            std::vector< std::string >{ "ValueConstraintManager3D saved in " + file.path() } );

        DataConstraintManager3D loaded;
        // The loaded file must replace this constraint, not be appended after it.
        loaded.add_value_constraint( Point3D{ { 9., 9., 9. } }, 9., 9. );
        loaded.load_value_constraints( file.path() );
        expect_same_constraints( loaded, saved );
        // The loaded attributes are the manager's: changes reach them.
        loaded.change_value_constraint_value( 2, 1. );
        EXPECT_EQ( loaded.value_constraint_value( 2 ), 1. );
        // The new constraint takes index 3 after the three loaded ones, so the loaded point set
        // and its attributes grow together.
        loaded.add_value_constraint( Point3D{}, 5., 1. );
        EXPECT_EQ( loaded.value_constraint_weight( 3 ), 1. );
    }

    TEST( DataConstraintManager, SaveFailuresAreSummarised )
    {
        LumivarMesh::initialize();
        const auto constraints = three_constraints();
        struct Case
        {
            std::string filename;
            std::string reason_start;
        };
        // In the first case no writer is registered for the xyz extension, so the factory's own
        // message is the logged reason. In the second the folder does not exist, and any logged
        // reason is accepted because the empty prefix matches every message.
        const Case cases[] = {
            { ::testing::TempDir() + "dir.vtk/constraints.xyz",
                "[Factory::create] Factory does not contain the requested key" },
            { ::testing::TempDir() + "missing_folder/constraints.vtk", "" },
        };
        for( const auto& test : cases )
        {
            Logger::Capture capture;
            try
            {
                constraints.save_value_constraint_manager( test.filename );
                ADD_FAILURE() << test.filename;
            }
            catch( const LumivarException& error )
            {
                EXPECT_EQ(
                    error.what(), "Cannot save ValueConstraintManager in file: " + test.filename );
            }
            const auto errors = capture.messages( Level::err );
            ASSERT_EQ( errors.size(), 1u );
            // rfind from position 0 tests that the message starts with the expected reason.
            EXPECT_EQ( errors[0].rfind( test.reason_start, 0 ), 0u ) << errors[0];
            // The "saved in" message must not appear, because it is logged only after a successful
            // write.
            EXPECT_TRUE( capture.messages( Level::info ).empty() );
        }
    }

    // Writes a 2D point set holding the given attributes (doubles unless named in uints).
    void write_point_set( const std::string& filename,
        const std::vector< std::string >& doubles,
        const std::vector< std::string >& uints )
    {
        // The file holds one point at (1, 2). Each named attribute defaults to 1, so a double
        // value or weight passes both the finiteness and the product checks.
        auto points = PointSet2D::create();
        auto builder = PointSetBuilder2D::create( *points );
        builder->create_point( Point2D{ { 1., 2. } } );
        for( const auto& name : doubles )
        {
            points->vertex_attribute_manager()
                .find_or_create_attribute< VariableAttribute, double >( name, 1. );
        }
        for( const auto& name : uints )
        {
            points->vertex_attribute_manager()
                .find_or_create_attribute< VariableAttribute, index_t >( name, 1u );
        }
        PointSetOutputFactory< 2 >::create( "vtk", filename )->write( *points );
    }

    TEST( DataConstraintManager, FailedLoadsLeaveTheConstraintsAsTheyWere )
    {
        LumivarMesh::initialize();
        const std::string NO_VALUE{ "[DataConstraintManager] Cannot load ConstraintValueManager: "
                                    "PointSet has no attribute 'value'." };
        const std::string NO_WEIGHT{ "[DataConstraintManager] Cannot load "
                                     "ConstraintValueManager: PointSet has no attribute "
                                     "'weight'." };
        const std::string OTHER_TYPE{ "[AttributeManager::find_or_create_attribute] Do not "
                                      "instantiate an attribute if an instantiated attribute of "
                                      "the same name with different storage already exists." };
        struct Case
        {
            std::vector< std::string > doubles;
            std::vector< std::string > uints;
            std::string message;
        };
        // The cases are: no attributes, weight only, value only, value stored as an integer, and
        // weight stored as an integer. Value is checked before weight, so with both missing the
        // value message wins. A wrongly typed attribute exists, so it is reported by the attribute
        // manager's lookup instead.
        const Case cases[] = {
            { {}, {}, NO_VALUE },
            { { "weight" }, {}, NO_VALUE },
            { { "value" }, {}, NO_WEIGHT },
            { { "weight" }, { "value" }, OTHER_TYPE },
            { { "value" }, { "weight" }, OTHER_TYPE },
        };
        const TemporaryFile file{ "constraints_invalid.vtk" };
        for( const auto& test : cases )
        {
            // The same file is overwritten for each case.
            write_point_set( file.path(), test.doubles, test.uints );
            DataConstraintManager2D constraints;
            constraints.add_value_constraint( Point2D{ { 3., 4. } }, 5., 6. );
            try
            {
                constraints.load_value_constraints( file.path() );
                ADD_FAILURE() << test.message;
            }
            catch( const LumivarException& error )
            {
                EXPECT_EQ( error.what(), test.message );
            }
            // After each refusal the single constraint at (3, 4) with value 5 and weight 6 must
            // still be there.
            ASSERT_EQ( constraints.nb_value_constraints(), 1u );
            EXPECT_EQ( constraints.value_constraint_point( 0 ), Point2D( { 3., 4. } ) );
            EXPECT_EQ( constraints.value_constraint_value( 0 ), 5. );
            EXPECT_EQ( constraints.value_constraint_weight( 0 ), 6. );
            // The handles still belong to the point set the manager holds.
            constraints.add_value_constraint( Point2D{}, 7., 8. );
            EXPECT_EQ( constraints.value_constraint_weight( 1 ), 8. );
        }

        // A file the reader cannot read: its own exception, nothing replaced.
        std::ofstream{ file.path() } << "not a point set\n";
        DataConstraintManager2D constraints;
        constraints.add_value_constraint( Point2D{ { 3., 4. } }, 5., 6. );
        // Only the exception type is checked, because its message comes from the reader.
        EXPECT_THROW( constraints.load_value_constraints( file.path() ), LumivarException );
        EXPECT_EQ( constraints.nb_value_constraints(), 1u );
    }

    // Writes a 2D constraint file whose values and weights are taken as they are, also those
    // the manager itself refuses.
    void write_constraints( const std::string& filename,
        const std::vector< double >& values,
        const std::vector< double >& weights )
    {
        // One point per value at (0.5 + k, 1.5). weights must be at least as long as values.
        auto points = PointSet2D::create();
        auto builder = PointSetBuilder2D::create( *points );
        auto& manager = points->vertex_attribute_manager();
        auto value = manager.find_or_create_attribute< VariableAttribute, double >( "value", 0. );
        auto weight = manager.find_or_create_attribute< VariableAttribute, double >( "weight", 0. );
        for( index_t k = 0; k < values.size(); k++ )
        {
            builder->create_point( Point2D{ { 0.5 + k, 1.5 } } );
            value->set_value( k, values[k] );
            weight->set_value( k, weights[k] );
        }
        PointSetOutputFactory< 2 >::create( "vtk", filename )->write( *points );
    }

    // Values 1, -2 and 4 with weights 1, 0.5 and 2. The bad-input cases depend on these, for
    // example constraint 1's value -2 and constraint 2's weight 2.
    DataConstraintManager2D three_constraints_2d()
    {
        DataConstraintManager2D constraints;
        constraints.add_value_constraint( Point2D{ { 0.5, 0.5 } }, 1., 1. );
        constraints.add_value_constraint( Point2D{ { 2.5, 1.5 } }, -2., 0.5 );
        constraints.add_value_constraint( Point2D{ { 1.25, 2.75 } }, 4., 2. );
        return constraints;
    }

    // A Laplacian computer on a 4 x 4 grid with three constraints, started from the grid
    // function "start". The grid also holds "poisoned", which is not a number at vertex 6.
    struct BadInputSetting
    {
        // start is 0.25 times the vertex index, so it differs from every default and a lost start
        // would show. The computer is set to start from it before any case runs.
        BadInputSetting()
        {
            auto start = RegularGridScalarFunction2D::create( *grid, "start", 0. );
            auto poisoned = RegularGridScalarFunction2D::create( *grid, "poisoned", 1. );
            for( index_t v = 0; v < grid->nb_vertices(); v++ )
            {
                start.set_value( v, 0.25 * v );
            }
            // Only vertex 6 of poisoned is NaN, and the rest stay 1. The expected message names
            // vertex 6.
            poisoned.set_value( 6, std::numeric_limits< double >::quiet_NaN() );
            computer.use_scalar_function_preconditioning( "start" );
        }

        // Members are initialised in declaration order: the grid first, then the constraints, then
        // the computer built on both.
        std::unique_ptr< RegularGrid2D > grid{ fixtures::unit_grid< 2 >( { 4, 4 } ) };
        DataConstraintManager2D constraints{ three_constraints_2d() };
        // What a computer forwards to, so that its start vector can be read.
        RegularGridFDMLaplacianMinimization< 2 >::Impl computer{ *grid, constraints };
    };

    // What a rejected call must leave as it was: the constraints, the computer's start and
    // the grid's functions. Doubles are compared bit for bit, NaN included.
    struct BadInputState
    {
        // Flattens everything a case could change into one vector of doubles: each constraint's
        // point, value and weight, the computer's start vector, and start and poisoned at every
        // vertex. The grid's attribute names are kept as well, so an attribute that a failed call
        // adds is also seen.
        explicit BadInputState( BadInputSetting& setting )
        {
            const auto& constraints = setting.constraints;
            for( index_t k = 0; k < constraints.nb_value_constraints(); k++ )
            {
                const auto& point = constraints.value_constraint_point( k );
                values.insert( values.end(),
                    { point.value( 0 ), point.value( 1 ), constraints.value_constraint_value( k ),
                        constraints.value_constraint_weight( k ) } );
            }
            const auto& start = setting.computer.solution();
            values.insert( values.end(), start.data(), start.data() + start.size() );
            const auto& manager = setting.grid->vertex_attribute_manager();
            for( const auto name : manager.attribute_names() )
            {
                names.emplace_back( name );
            }
            for( const auto* name : { "start", "poisoned" } )
            {
                const auto function = RegularGridScalarFunction2D::find( *setting.grid, name );
                for( index_t v = 0; v < setting.grid->nb_vertices(); v++ )
                {
                    values.push_back( function.value( v ) );
                }
            }
        }

        // memcmp compares bits, so NaN equals NaN and -0 differs from 0, unlike the == operator on
        // doubles.
        bool operator==( const BadInputState& other ) const
        {
            return names == other.names && values.size() == other.values.size()
                && std::memcmp(
                       values.data(), other.values.data(), values.size() * sizeof( double ) )
                == 0;
        }

        std::vector< std::string > names;
        std::vector< double > values;
    };

    TEST( ScalarFunctionBadInput, IsRejectedAndChangesNothing )
    {
        LumivarMesh::initialize();
        const TemporaryFile file{ "constraints_not_finite.vtk" };
        const auto nan = std::numeric_limits< double >::quiet_NaN();
        const auto inf = std::numeric_limits< double >::infinity();
        struct Case
        {
            const char* what;
            std::function< void( BadInputSetting& ) > call;
            std::string message;
        };
        // Each case makes one call that must be refused with the exact message given. The cases
        // cover non-finite inputs, out-of-range indices, products out of range, bad files and a
        // start that is not finite.
        const std::vector< Case > cases{
            { "added value not a number",
                [nan]( BadInputSetting& s ) {
                    s.constraints.add_value_constraint( Point2D{ { 1., 1. } }, nan, 1. );
                },
                "[DataConstraintManager::add_value_constraint] The value must be finite, got "
                "nan" },
            { "added weight infinite",
                [inf]( BadInputSetting& s ) {
                    s.constraints.add_value_constraint( Point2D{ { 1., 1. } }, 3., -inf );
                },
                "[DataConstraintManager::add_value_constraint] The weight must be finite, got "
                "-inf" },
            { "value changed to infinity",
                [inf](
                    BadInputSetting& s ) { s.constraints.change_value_constraint_value( 1, inf ); },
                "[DataConstraintManager::change_value_constraint_value] The value must be "
                "finite, got inf" },
            { "weight changed to not a number",
                [nan]( BadInputSetting& s ) {
                    s.constraints.change_value_constraint_weight( 2, nan );
                },
                "[DataConstraintManager::change_value_constraint_weight] The weight must be "
                "finite, got nan" },
            { "value of constraint 3, one past the last, changed",
                []( BadInputSetting& s ) { s.constraints.change_value_constraint_value( 3, 1. ); },
                "[DataConstraintManager::change_value_constraint_value] There is no value "
                "constraint 3 (3 constraints)" },
            { "value of constraint 5000 changed",
                []( BadInputSetting& s ) {
                    // Far past the three constraints, unlike the one-past-the-end cases above.
                    s.constraints.change_value_constraint_value( 5000, 1. );
                },
                "[DataConstraintManager::change_value_constraint_value] There is no value "
                "constraint 5000 (3 constraints)" },
            { "weight of constraint 5000 changed",
                []( BadInputSetting& s ) {
                    s.constraints.change_value_constraint_weight( 5000, 1. );
                },
                "[DataConstraintManager::change_value_constraint_weight] There is no value "
                "constraint 5000 (3 constraints)" },
            { "constraint 3, one past the last, removed",
                []( BadInputSetting& s ) { s.constraints.remove_value_constraint( 3 ); },
                "[DataConstraintManager::remove_value_constraint] There is no value "
                "constraint 3 (3 constraints)" },
            { "file with a value that is not a number",
                [&file, nan]( BadInputSetting& s ) {
                    // Constraint 0 of the file passes and constraint 1 fails, so the load stops
                    // partway and must still replace nothing.
                    write_constraints( file.path(), { 1., nan, 2. }, { 1., 1., 1. } );
                    s.constraints.load_value_constraints( file.path() );
                },
                "[DataConstraintManager::load_value_constraints] The value of constraint 1 "
                "must be finite, got nan" },
            { "file with an infinite weight",
                [&file, inf]( BadInputSetting& s ) {
                    write_constraints( file.path(), { 1., 5., 2. }, { 1., 1., inf } );
                    s.constraints.load_value_constraints( file.path() );
                },
                "[DataConstraintManager::load_value_constraints] The weight of constraint 2 "
                "must be finite, got inf" },
            { "added value whose product with its squared weight overflows",
                []( BadInputSetting& s ) {
                    // 1e300 * (1e5)^2 = 1e310, which is past the largest double.
                    s.constraints.add_value_constraint( Point2D{ { 1., 1. } }, 1e300, 1e5 );
                },
                "[DataConstraintManager::add_value_constraint] The value 1e+300 times the "
                "square of the weight 100000 cannot be represented: the product, which the "
                "fit's normal equations hold, overflows" },
            { "added value whose product with its squared weight underflows",
                []( BadInputSetting& s ) {
                    // 1e-200 * (1e-100)^2 = 1e-400, which is below every subnormal. The negative
                    // weight squares to a positive factor.
                    s.constraints.add_value_constraint( Point2D{ { 1., 1. } }, 1e-200, -1e-100 );
                },
                "[DataConstraintManager::add_value_constraint] The value 1e-200 times the "
                "square of the weight -1e-100 cannot be represented: the product, which the "
                "fit's normal equations hold, underflows" },
            // The weight times the value, 1e-170, is a double; its square times the value is
            // not: such a fit would lose its constraints.
            { "added weight whose square times the value underflows",
                []( BadInputSetting& s ) {
                    s.constraints.add_value_constraint( Point2D{ { 1., 1. } }, 1., 1e-170 );
                },
                "[DataConstraintManager::add_value_constraint] The value 1 times the square of "
                "the weight 1e-170 cannot be represented: the product, which the fit's normal "
                "equations hold, underflows" },
            { "value changed so that its product with the squared weight overflows",
                []( BadInputSetting& s ) {
                    // Constraint 2's stored weight is 2, so the product is 1e308 * 4 = 4e308,
                    // which overflows.
                    s.constraints.change_value_constraint_value( 2, 1e308 );
                },
                "[DataConstraintManager::change_value_constraint_value] The value 1e+308 times "
                "the square of the weight 2 of constraint 2 cannot be represented: the "
                "product, which the fit's normal equations hold, overflows" },
            { "weight changed so that its square times the value is subnormal",
                []( BadInputSetting& s ) {
                    // Constraint 1's value -2 times (1e-160)^2 gives -2e-320, which is subnormal.
                    s.constraints.change_value_constraint_weight( 1, 1e-160 );
                },
                "[DataConstraintManager::change_value_constraint_weight] The value -2 times "
                "the square of the weight 1e-160 of constraint 1 cannot be represented: the "
                "product, which the fit's normal equations hold, underflows" },
            { "file with a value whose product with its squared weight overflows",
                [&file]( BadInputSetting& s ) {
                    // 1e200 * (1e60)^2 = 1e320, which overflows.
                    write_constraints( file.path(), { 1., 1e200, 2. }, { 1., 1e60, 1. } );
                    s.constraints.load_value_constraints( file.path() );
                },
                "[DataConstraintManager::load_value_constraints] The value 1e+200 times the "
                "square of the weight 1e+60 of constraint 1 cannot be represented: the "
                "product, which the fit's normal equations hold, overflows" },
            { "start from a function that is not a number somewhere",
                []( BadInputSetting& s ) {
                    // After refusing this function, the computer must keep start as its start.
                    s.computer.use_scalar_function_preconditioning( "poisoned" );
                },
                "[RegularGridFDMLaplacianMinimization::use_scalar_function_preconditioning] "
                "The function 'poisoned' has the value nan at vertex 6, a start must be "
                "finite" },
        };

        // This run gets no bad call, and its solution is what every case's computer must still
        // produce.
        BadInputSetting reference;
        const auto expected = reference.computer.compute_scalar_function( "expected" );
        for( const auto& test : cases )
        {
            SCOPED_TRACE( test.what );
            // A fresh setting for each case, so no case sees another case's changes.
            BadInputSetting setting;
            const BadInputState before{ setting };
            try
            {
                test.call( setting );
                ADD_FAILURE() << "no exception";
            }
            catch( const LumivarException& error )
            {
                EXPECT_EQ( error.what(), test.message );
            }
            // Compared bit for bit with the snapshot taken before the call.
            EXPECT_TRUE( BadInputState{ setting } == before );
            // The computer works on as if the call had not been made.
            const auto result = setting.computer.compute_scalar_function( "after" );
            for( index_t v = 0; v < setting.grid->nb_vertices(); v++ )
            {
                EXPECT_NEAR( result.value( v ), expected.value( v ), 1e-9 ) << "vertex " << v;
            }
        }
    }

    TEST( ScalarFunctionBadInput, ProductsAreCheckedWithoutTheirIntermediateSquares )
    {
        // 1e200 squared overflows, 1e-200 squared underflows; the products they make with
        // these values are doubles.
        DataConstraintManager2D constraints;
        // 1e-250 * (1e200)^2 = 1e150 and 1e250 * (1e-200)^2 = 1e-150 are both doubles, although
        // neither squared weight is on its own. A check that squared the weight first would refuse
        // them.
        EXPECT_NO_THROW( constraints.add_value_constraint( Point2D{ { 1., 1. } }, 1e-250, 1e200 ) );
        EXPECT_NO_THROW( constraints.add_value_constraint( Point2D{ { 1., 1. } }, 1e250, 1e-200 ) );
        // A zero value or weight makes a zero product, which is what the fit holds.
        EXPECT_NO_THROW( constraints.add_value_constraint( Point2D{ { 1., 1. } }, 0., 1e-300 ) );
        // A zero value with a tiny weight, and a huge value with a zero weight, both give an exact
        // 0. The underflow test lets that through because one factor is zero.
        EXPECT_NO_THROW( constraints.add_value_constraint( Point2D{ { 1., 1. } }, 1e300, 0. ) );
        EXPECT_EQ( constraints.nb_value_constraints(), 4u );
    }
} // namespace
