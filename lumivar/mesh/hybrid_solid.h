#pragma once

#include <memory>

#include "lumivar/mesh/solid_mesh.h"

namespace ostrel
{
    namespace detail
    {
        // Hexahedron: local vertices 0 1 2 3 go counter-clockwise round the bottom face
        // (seen from the top), and 4 + i lies above i. For the unit cube, vertex order
        // (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1) (1,1,1) (0,1,1) is positive.
        // Facet vertex orders, counter-clockwise seen from outside for a positive hexahedron:
        //   facet 0 (bottom): 0 3 2 1    facet 1 (top):   4 5 6 7
        //   facet 2 (front):  0 1 5 4    facet 3 (right): 1 2 6 5
        //   facet 4 (back):   2 3 7 6    facet 5 (left):  3 0 4 7
        // Local edges: 0: (0, 1)  1: (1, 2)  2: (2, 3)  3: (3, 0)  bottom,
        //              4: (4, 5)  5: (5, 6)  6: (6, 7)  7: (7, 4)  top,
        //              8: (0, 4)  9: (1, 5) 10: (2, 6) 11: (3, 7)  upright.
        inline constexpr PolyhedronKind hexahedron_kind{ 8, 6, 12, { 4, 4, 4, 4, 4, 4 },
            { { { 0, 3, 2, 1 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 }, { 1, 2, 6, 5 }, { 2, 3, 7, 6 },
                { 3, 0, 4, 7 } } },
            { { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 },
                { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } } } };
    } // namespace detail

    // A solid of hexahedra (the only polyhedra it is given); see detail::hexahedron_kind
    // above for the local numbering.
    template < index_t dimension >
    class LUMIVAR_MESH_API HybridSolid : public SolidMesh< dimension >
    {
    public:
        ~HybridSolid() override;

        static std::unique_ptr< HybridSolid > create();

        static absl::string_view type_name_static();

        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

    protected:
        HybridSolid();
    };
    using HybridSolid3D = HybridSolid< 3 >;
} // namespace ostrel
