#pragma once

#include <memory>

#include "lumivar/geometry/basic_objects.h"
#include "lumivar/mesh/solid_mesh.h"

namespace ostrel
{
    namespace detail
    {
        // Tetrahedron (v0, v1, v2, v3), positive when (v1 - v0) · ((v2 - v0) × (v3 - v0)) > 0.
        // Local facet f is opposite local vertex f. Facet vertex orders:
        //   facet 0: 1 2 3    facet 1: 0 3 2    facet 2: 0 1 3    facet 3: 0 2 1
        // so that, for a positive tetrahedron, every facet turns counter-clockwise seen from
        // outside (outward normals by the right-hand rule).
        // Local edges: 0: (0, 1)  1: (0, 2)  2: (0, 3)  3: (1, 2)  4: (1, 3)  5: (2, 3).
        inline constexpr PolyhedronKind tetrahedron_kind{ 4, 4, 6, { 3, 3, 3, 3, 0, 0 },
            { { { 1, 2, 3, 0 }, { 0, 3, 2, 0 }, { 0, 1, 3, 0 }, { 0, 2, 1, 0 }, {}, {} } },
            { { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 }, {}, {}, {}, {}, {},
                {} } } };
    } // namespace detail

    // A solid of tetrahedra; see detail::tetrahedron_kind above for the local numbering.
    template < index_t dimension >
    class LUMIVAR_MESH_API TetrahedralSolid : public SolidMesh< dimension >
    {
    public:
        ~TetrahedralSolid() override;

        static std::unique_ptr< TetrahedralSolid > create();

        static absl::string_view type_name_static();

        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

        // The tetrahedron's points, in local vertex order.
        Tetrahedron tetrahedron( index_t tetrahedron ) const;

    protected:
        TetrahedralSolid();
    };
    using TetrahedralSolid3D = TetrahedralSolid< 3 >;
} // namespace ostrel
