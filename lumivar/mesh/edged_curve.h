#pragma once

#include <memory>

#include "lumivar/geometry/basic_objects.h"
#include "lumivar/mesh/coordinate_reference_system.h"
#include "lumivar/mesh/graph.h"

namespace ostrel
{
    // A graph whose vertices have positions of dimension D (2 or 3).
    template < index_t dimension >
    class LUMIVAR_MESH_API EdgedCurve : public Graph,
                                        public CoordinateReferenceSystemManagers< dimension >
    {
    public:
        ~EdgedCurve() override;

        static std::unique_ptr< EdgedCurve > create();

        static absl::string_view type_name_static();

        absl::string_view mesh_type_name() const override
        {
            return type_name_static();
        }

        // From the point of local vertex 0 to that of local vertex 1.
        Segment< dimension > segment( index_t edge ) const;

        double edge_length( index_t edge ) const;

    protected:
        EdgedCurve();
    };
    using EdgedCurve2D = EdgedCurve< 2 >;
    using EdgedCurve3D = EdgedCurve< 3 >;
} // namespace ostrel
