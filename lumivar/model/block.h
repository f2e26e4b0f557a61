#pragma once

#include <memory>

#include "lumivar/basic/component_id.h"
#include "lumivar/basic/identifier.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    class BRep;
    class BRepBuilder;

    // A volume of a model, meshed by a solid (tetrahedral or hybrid). The mesh belongs to the
    // Block and keeps its address for the Block's whole life: the model's builders change
    // it in place. Blocks are made by BRepBuilder::add_block.
    template < index_t dimension >
    class LUMIVAR_MODEL_API Block : public Identifier
    {
        friend class BRep;
        friend class BRepBuilder;

    public:
        ~Block() override;
        Block( const Block& ) = delete;
        Block& operator=( const Block& ) = delete;

        static ComponentType component_type_static()
        {
            return ComponentType{ "Block" };
        }

        ComponentID component_id() const
        {
            return { component_type_static(), id() };
        }

        const SolidMesh< dimension >& get_mesh() const
        {
            return *mesh_;
        }

    private:
        explicit Block( std::unique_ptr< SolidMesh< dimension > > mesh );

        SolidMesh< dimension >& modifiable_mesh()
        {
            return *mesh_;
        }

    private:
        std::unique_ptr< SolidMesh< dimension > > mesh_;
    };
    using Block3D = Block< 3 >;
} // namespace ostrel
