/*
 * Defines the tetrahedral solid. The constructor gives SolidMesh the local numbering in
 * detail::tetrahedron_kind, create is the way to obtain one, and tetrahedron() turns a cell's four
 * vertex indices into points. Only the 3D form is instantiated and named.
 */
#include "lumivar/mesh/tetrahedral_solid.h"

namespace ostrel
{
    template < index_t dimension >
    TetrahedralSolid< dimension >::TetrahedralSolid()
        : SolidMesh< dimension >( detail::tetrahedron_kind )
    {
    }

    template < index_t dimension >
    TetrahedralSolid< dimension >::~TetrahedralSolid() = default;

    template < index_t dimension >
    std::unique_ptr< TetrahedralSolid< dimension > > TetrahedralSolid< dimension >::create()
    {
        // Calls new directly because std::make_unique cannot reach the protected constructor.
        return std::unique_ptr< TetrahedralSolid< dimension > >{
            new TetrahedralSolid< dimension >{}
        };
    }

    template <>
    absl::string_view TetrahedralSolid< 3 >::type_name_static()
    {
        return "TetrahedralSolid3D";
    }

    template < index_t dimension >
    Tetrahedron TetrahedralSolid< dimension >::tetrahedron( index_t tetrahedron ) const
    {
        // Looks up each local vertex's index, then its point, in local vertex order.
        return Tetrahedron{ this->point( this->polyhedron_vertex( { tetrahedron, 0 } ) ),
            this->point( this->polyhedron_vertex( { tetrahedron, 1 } ) ),
            this->point( this->polyhedron_vertex( { tetrahedron, 2 } ) ),
            this->point( this->polyhedron_vertex( { tetrahedron, 3 } ) ) };
    }

    template class TetrahedralSolid< 3 >;
} // namespace ostrel
