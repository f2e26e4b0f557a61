#pragma once

#include <array>
#include <memory>

#include "lumivar/mesh/solid_mesh_builder.h"
#include "lumivar/mesh/tetrahedral_solid.h"

namespace ostrel
{
    template < index_t dimension >
    class LUMIVAR_MESH_API TetrahedralSolidBuilder : public SolidMeshBuilder< dimension >
    {
    public:
        ~TetrahedralSolidBuilder() override;

        static std::unique_ptr< TetrahedralSolidBuilder > create(
            TetrahedralSolid< dimension >& mesh );

        // Appends a tetrahedron of the vertices, in local vertex order, without neighbours;
        // every polyhedron attribute grows with its default value. Returns its index, the
        // previous polyhedron count.
        index_t create_tetrahedron( const std::array< index_t, 4 >& vertices );

        // Makes room for nb more tetrahedra.
        void reserve_tetrahedra( index_t nb );

    protected:
        explicit TetrahedralSolidBuilder( TetrahedralSolid< dimension >& mesh );
    };
    using TetrahedralSolidBuilder3D = TetrahedralSolidBuilder< 3 >;
} // namespace ostrel
