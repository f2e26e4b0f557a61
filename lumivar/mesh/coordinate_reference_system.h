#pragma once

#include <memory>

#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/lumivar_mesh_export.h"

namespace ostrel
{
    // Exported as where it is defined: Clang takes a specialization's visibility from the
    // declarations seen when it is first named (a friend declaration names it early).
    template < index_t dimension >
    class LUMIVAR_MESH_API CoordinateReferenceSystemManagersBuilder;

    // The positions of a mesh's vertices. They are kept as the vertex attribute "points", so
    // that they follow every creation, deletion, permutation and interpolation of vertices.
    // The mesh holds that attribute for its whole life: it must not be deleted from the
    // vertex attribute manager.
    template < index_t dimension >
    class LUMIVAR_MESH_API CoordinateReferenceSystemManagers
    {
        friend class CoordinateReferenceSystemManagersBuilder< dimension >;

    public:
        static constexpr absl::string_view attribute_name{ "points" };

        const Point< dimension >& point( index_t vertex ) const
        {
            return points_->value( vertex );
        }

    protected:
        explicit CoordinateReferenceSystemManagers( AttributeManager& vertex_attribute_manager );
        ~CoordinateReferenceSystemManagers();

    private:
        std::shared_ptr< VariableAttribute< Point< dimension > > > points_;
    };

    template < index_t dimension >
    class LUMIVAR_MESH_API CoordinateReferenceSystemManagersBuilder
    {
    public:
        // Throws for a vertex the mesh does not have.
        void set_point( index_t vertex, const Point< dimension >& point )
        {
            const auto nb_vertices = crs_.points_->nb_elements();
            if( vertex >= nb_vertices )
            {
                throw LumivarException{ "[CoordinateReferenceSystemManagersBuilder::set_point] "
                                        "Vertex ",
                    vertex, " does not exist (", nb_vertices, " vertices)" };
            }
            crs_.points_->set_value( vertex, point );
        }

    protected:
        explicit CoordinateReferenceSystemManagersBuilder(
            CoordinateReferenceSystemManagers< dimension >& crs )
            : crs_( crs )
        {
        }
        ~CoordinateReferenceSystemManagersBuilder() = default;

    private:
        CoordinateReferenceSystemManagers< dimension >& crs_;
    };
} // namespace ostrel
