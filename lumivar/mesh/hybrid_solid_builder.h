#pragma once

#include <array>
#include <memory>

#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/solid_mesh_builder.h"

namespace ostrel
{
    template < index_t dimension >
    class LUMIVAR_MESH_API HybridSolidBuilder : public SolidMeshBuilder< dimension >
    {
    public:
        ~HybridSolidBuilder() override;

        static std::unique_ptr< HybridSolidBuilder > create( HybridSolid< dimension >& mesh );

        // Appends a hexahedron of the vertices, in local vertex order (see hybrid_solid.h),
        // without neighbours; every polyhedron attribute grows with its default value.
        // Returns its index, the previous polyhedron count.
        index_t create_hexahedron( const std::array< index_t, 8 >& vertices );

    protected:
        explicit HybridSolidBuilder( HybridSolid< dimension >& mesh );
    };
    using HybridSolidBuilder3D = HybridSolidBuilder< 3 >;
} // namespace ostrel
