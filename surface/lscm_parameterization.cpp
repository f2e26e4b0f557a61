/*
 * Builds a detail::LSCM from the surface and attribute name and runs its solve step.
 */
#include "surface/lscm_parameterization.h"

#include "surface/detail/lscm.h"

namespace ostrel
{
    void compute_LSCM_parameterization(
        const TriangulatedSurface< 3 >& surface, absl::string_view attribute_name )
    {
        detail::LSCM lscm{ surface, attribute_name };
        lscm.solve();
    }
} // namespace ostrel
