#pragma once

#include <memory>

#include "lumivar/basic/component_id.h"
#include "lumivar/basic/identifier.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    class BRep;
    class BRepBuilder;

    // A curve of a model, meshed by edges. The mesh belongs to the Line and keeps its address
    // for the Line's whole life: the model's builders change it in place. Lines are made by
    // BRepBuilder::add_line.
    template < index_t dimension >
    class LUMIVAR_MODEL_API Line : public Identifier
    {
        friend class BRep;
        friend class BRepBuilder;

    public:
        ~Line() override;
        Line( const Line& ) = delete;
        Line& operator=( const Line& ) = delete;

        static ComponentType component_type_static()
        {
            return ComponentType{ "Line" };
        }

        ComponentID component_id() const
        {
            return { component_type_static(), id() };
        }

        const EdgedCurve< dimension >& mesh() const
        {
            return *mesh_;
        }

    private:
        explicit Line( std::unique_ptr< EdgedCurve< dimension > > mesh );

        EdgedCurve< dimension >& modifiable_mesh()
        {
            return *mesh_;
        }

    private:
        std::unique_ptr< EdgedCurve< dimension > > mesh_;
    };
    using Line3D = Line< 3 >;
} // namespace ostrel
