#pragma once

#include <array>
#include <memory>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/solid_mesh.h"
#include "lumivar/mesh/surface_mesh.h"

namespace ostrel
{
    namespace detail
    {
        inline constexpr char parameterization_corners_attribute_name[] =
            "Frame Parameterization at corners";
        inline constexpr char parameterization_singularities_attribute_name[] =
            "Frame Parameterization Singularities";

        // The parameterization stored on one component mesh (D = 3 on Block tetrahedra, 2 on
        // Surface triangles, 1 on Line edges). Entry k of an element's corners is the
        // parameter of the element's local vertex k, all D + 1 in one chart of the element.
        // The singular flags are per Block facet, per Surface triangle, per Line edge. Both
        // attributes live in the mesh's attribute managers; this pair only shares them.
        template < index_t dimension >
        struct ParameterizationAttributes
        {
            using Corners = std::array< Point< dimension >, dimension + 1 >;

            std::shared_ptr< VariableAttribute< Corners > > corners;
            std::shared_ptr< VariableAttribute< bool > > singularities;
        };

        // Each finds or creates the pair on the mesh (corners first, default zero points;
        // flags default false); attributes of the right type already there are taken over
        // with their values. The Block's flags are on its facets, which are enabled first.
        ParameterizationAttributes< 3 > create_block_parameterization_attributes(
            const SolidMesh3D& mesh );

        ParameterizationAttributes< 2 > create_surface_parameterization_attributes(
            const SurfaceMesh3D& mesh );

        ParameterizationAttributes< 1 > create_line_parameterization_attributes(
            const EdgedCurve3D& mesh );
    } // namespace detail
} // namespace ostrel
