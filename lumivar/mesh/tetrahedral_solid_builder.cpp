/*
 * Builds tetrahedral solids by forwarding to the generic polyhedron builder. create_tetrahedron
 * hands its four vertices to create_polyhedron, which does the checks, and reserve_tetrahedra
 * passes to reserve_polyhedra. Only the 3D form is instantiated.
 */
#include "lumivar/mesh/tetrahedral_solid_builder.h"

namespace ostrel
{
    template < index_t dimension >
    TetrahedralSolidBuilder< dimension >::TetrahedralSolidBuilder(
        TetrahedralSolid< dimension >& mesh )
        : SolidMeshBuilder< dimension >( mesh )
    {
    }

    template < index_t dimension >
    TetrahedralSolidBuilder< dimension >::~TetrahedralSolidBuilder() = default;

    template < index_t dimension >
    std::unique_ptr< TetrahedralSolidBuilder< dimension > >
    TetrahedralSolidBuilder< dimension >::create( TetrahedralSolid< dimension >& mesh )
    {
        // Plain new, since the constructor is protected.
        return std::unique_ptr< TetrahedralSolidBuilder< dimension > >{
            new TetrahedralSolidBuilder< dimension >{ mesh }
        };
    }

    template < index_t dimension >
    index_t TetrahedralSolidBuilder< dimension >::create_tetrahedron(
        const std::array< index_t, 4 >& vertices )
    {
        // Returns what create_polyhedron returns, which is the new tetrahedron's index.
        return this->create_polyhedron( vertices );
    }

    template < index_t dimension >
    void TetrahedralSolidBuilder< dimension >::reserve_tetrahedra( index_t nb )
    {
        this->reserve_polyhedra( nb );
    }

    template class TetrahedralSolidBuilder< 3 >;
} // namespace ostrel
