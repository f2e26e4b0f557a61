#pragma once

#include <memory>

#include "lumivar/basic/component_id.h"
#include "lumivar/basic/identifier.h"
#include "lumivar/mesh/surface_mesh.h"
#include "lumivar/model/lumivar_model_export.h"

namespace ostrel
{
    class BRep;
    class BRepBuilder;

    // A surface of a model, meshed by polygons (triangulated or polygonal). The mesh belongs
    // to the Surface and keeps its address for the Surface's whole life: the model's builders
    // change it in place. Surfaces are made by BRepBuilder::add_surface.
    template < index_t dimension >
    class LUMIVAR_MODEL_API Surface : public Identifier
    {
        friend class BRep;
        friend class BRepBuilder;

    public:
        ~Surface() override;
        Surface( const Surface& ) = delete;
        Surface& operator=( const Surface& ) = delete;

        static ComponentType component_type_static()
        {
            return ComponentType{ "Surface" };
        }

        ComponentID component_id() const
        {
            return { component_type_static(), id() };
        }

        const SurfaceMesh< dimension >& get_mesh() const
        {
            return *mesh_;
        }

    private:
        explicit Surface( std::unique_ptr< SurfaceMesh< dimension > > mesh );

        SurfaceMesh< dimension >& modifiable_mesh()
        {
            return *mesh_;
        }

    private:
        std::unique_ptr< SurfaceMesh< dimension > > mesh_;
    };
    using Surface3D = Surface< 3 >;
} // namespace ostrel
