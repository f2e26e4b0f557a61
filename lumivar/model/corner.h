#pragma once

#include <memory>

#include "lumivar/basic/component_id.h"
#include "lumivar/basic/identifier.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    class BRep;
    class BRepBuilder;

    // A point of a model, meshed by a point set of one vertex. The mesh belongs to the Corner
    // and keeps its address for the Corner's whole life: the model's builders change it in
    // place. Corners are made by BRepBuilder::add_corner.
    template < index_t dimension >
    class LUMIVAR_MODEL_API Corner : public Identifier
    {
        friend class BRep;
        friend class BRepBuilder;

    public:
        ~Corner() override;
        Corner( const Corner& ) = delete;
        Corner& operator=( const Corner& ) = delete;

        static ComponentType component_type_static()
        {
            return ComponentType{ "Corner" };
        }

        ComponentID component_id() const
        {
            return { component_type_static(), id() };
        }

        const PointSet< dimension >& mesh() const
        {
            return *mesh_;
        }

    private:
        explicit Corner( std::unique_ptr< PointSet< dimension > > mesh );

        PointSet< dimension >& modifiable_mesh()
        {
            return *mesh_;
        }

    private:
        std::unique_ptr< PointSet< dimension > > mesh_;
    };
    using Corner3D = Corner< 3 >;
} // namespace ostrel
