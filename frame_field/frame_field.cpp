/*
 * Turns a BRep's Block meshes into one tetrahedral solid with a Frame3D per vertex. The
 * constructor first checks every Block and its vertex links, so that a rejected model is left
 * unchanged. It then splits each tetrahedron edge that joins two corner vertices at its midpoint,
 * builds the merged solid with one vertex per unique vertex of the model, and attaches the frame
 * attribute to the solid's vertices. frame and set_frame read and write that attribute by solid
 * vertex, which is also the unique vertex index.
 */
#include "frame_field/frame_field.h"

#include <array>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/strings/string_view.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/logger.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/tetrahedral_solid_builder.h"
#include "lumivar/model/component_mesh_vertex.h"
#include "lumivar/modifier/brep_geometric_modifier.h"

namespace
{
    // Names the vertex attribute that holds the frames; the solid is new, so the find-or-create
    // call creates it with Frame3D{} everywhere.
    constexpr absl::string_view FRAME_ATTRIBUTE_NAME{ "frame field" };
    // The mesh type name a Block must report to be accepted.
    constexpr absl::string_view TETRAHEDRAL_SOLID_3D{ "TetrahedralSolid3D" };

    // The unique vertex of every vertex of the Block's mesh, by mesh vertex.
    std::vector< ostrel::index_t > block_unique_vertices(
        const ostrel::BRep& brep, const ostrel::Block3D& block )
    {
        const auto& mesh = block.get_mesh();
        const auto id = block.component_id();
        std::vector< ostrel::index_t > unique_vertices( mesh.nb_vertices() );
        for( ostrel::index_t v = 0; v < mesh.nb_vertices(); v++ )
        {
            const auto unique_vertex = brep.unique_vertex( { id, v } );
            // Throws at the first unlinked vertex, which lets check_blocks use this function as a
            // test.
            if( unique_vertex == ostrel::NO_ID )
            {
                throw ostrel::LumivarException{
                    "[FrameField] Every Block vertex must be linked to a unique vertex"
                };
            }
            unique_vertices[v] = unique_vertex;
        }
        return unique_vertices;
    }
} // namespace

namespace ostrel
{
    class FrameField::Impl
    {
    public:
        // Order matters: the checks come before any change to the model, and splitting comes
        // before merging so that the merged solid holds the split tetrahedra.
        explicit Impl( BRep& brep ) : brep_( brep )
        {
            check_blocks();
            split_corner_edges();
            build_merged_solid();
            frames_ = solid_->vertex_attribute_manager()
                          .find_or_create_attribute< VariableAttribute, Frame3D >(
                              FRAME_ATTRIBUTE_NAME, Frame3D{}, AttributeFlags{} );
        }

        ~Impl()
        {
            // The attribute belongs to the solid's vertices: let it go first.
            frames_.reset();
            solid_.reset();
        }

        const BRep& brep() const
        {
            return brep_;
        }

        const TetrahedralSolid3D& solid() const
        {
            return *solid_;
        }

        const Frame3D& frame( index_t vertex ) const
        {
            // vertex indexes the merged solid, whose vertex v is unique vertex v of the model.
            return frames_->value( vertex );
        }

        void set_frame( index_t vertex, Frame3D frame )
        {
            frames_->set_value( vertex, std::move( frame ) );
        }

    private:
        // Everything that can reject the model is checked before it is changed.
        void check_blocks() const
        {
            for( const auto& block : brep_.blocks() )
            {
                const auto& mesh = block.get_mesh();
                if( mesh.mesh_type_name() != TETRAHEDRAL_SOLID_3D )
                {
                    throw LumivarException{
                        "[FrameField] Only Blocks with TetrahedralSolid3D are supported"
                    };
                }
                if( mesh.nb_polyhedra() == 0 )
                {
                    throw LumivarException{ "[FrameField] Only meshed Blocks are supported" };
                }
            }
            // An unlinked vertex would have no place in the merged solid.
            for( const auto& block : brep_.blocks() )
            {
                // The result is dropped; only the possible throw matters here.
                block_unique_vertices( brep_, block );
            }
        }

        void split_corner_edges()
        {
            // The modifier gathers the splits of all Blocks, and clean completes them.
            BRepGeometricModifier modifier{ brep_ };
            try
            {
                for( const auto& block : brep_.blocks() )
                {
                    split_block_corner_edges( modifier, block );
                }
            }
            catch( ... )
            {
                // Complete the splits already made, so that the model stays whole.
                try
                {
                    modifier.clean();
                }
                catch( const std::exception& error )
                {
                    // A failure of clean is only logged, so that the rethrow below reports the
                    // first error.
                    Logger::log_error( error.what() );
                }
                throw;
            }
            modifier.clean();
        }

        void split_block_corner_edges( BRepGeometricModifier& modifier, const Block3D& block ) const
        {
            const auto id = block.component_id();
            const auto& mesh = block.get_mesh();
            if( mesh.nb_polyhedra() == 0 )
            {
                return;
            }
            const auto corner_type = Corner3D::component_type_static();
            index_t start{ 0 };
            // Repeats passes until one adds no tetrahedron; for example, if 100 tetrahedra yield 8
            // new ones, the next pass scans only 100 to 107.
            while( true )
            {
                // Tetrahedra that this pass creates are scanned by the next one.
                const auto count = mesh.nb_polyhedra();
                for( index_t t = start; t < count; t++ )
                {
                    if( !modifier.is_tetrahedron_active( block, t ) )
                    {
                        continue;
                    }
                    absl::InlinedVector< index_t, 2 > corners;
                    // Only the first two corner vertices in local order count, and their shared
                    // edge is the one split.
                    for( local_index_t k = 0; k < 4 && corners.size() < 2; k++ )
                    {
                        const auto v = mesh.polyhedron_vertex( { t, k } );
                        const auto unique_vertex = brep_.unique_vertex( { id, v } );
                        // A vertex is a corner when its unique vertex has a mesh vertex in a
                        // Corner component.
                        if( brep_.has_component_mesh_vertices( unique_vertex, corner_type ) )
                        {
                            corners.push_back( v );
                        }
                    }
                    if( corners.size() < 2 )
                    {
                        continue;
                    }
                    const std::array< index_t, 2 > ends{ { corners[0], corners[1] } };
                    // Any two vertices of a tetrahedron share one of its edges, so the optional
                    // holds a value.
                    const auto edge = mesh.polyhedron_facet_edge_from_vertices( ends, t );
                    // The new point is the midpoint of the edge.
                    modifier.split_edge( block, edge.value(), mesh.edge_barycenter( ends ) );
                }
                start = count;
                if( mesh.nb_polyhedra() == count )
                {
                    return;
                }
            }
        }

        void build_merged_solid()
        {
            auto solid = TetrahedralSolid3D::create();
            auto builder = TetrahedralSolidBuilder3D::create( *solid );
            // Solid vertex i stands for unique vertex i, including any unique vertex that no Block
            // uses.
            builder->create_vertices( brep_.nb_unique_vertices() );
            std::vector< std::vector< index_t > > unique_vertices;
            unique_vertices.reserve( brep_.nb_blocks() );
            index_t nb_tetrahedra{ 0 };
            for( const auto& block : brep_.blocks() )
            {
                const auto& mesh = block.get_mesh();
                // Kept so that the tetrahedron pass below can reuse each Block's mapping.
                unique_vertices.push_back( block_unique_vertices( brep_, block ) );
                const auto& block_unique = unique_vertices.back();
                // Shared vertices take the point of the last Block mesh vertex written.
                for( index_t v = 0; v < mesh.nb_vertices(); v++ )
                {
                    builder->set_point( block_unique[v], mesh.point( v ) );
                }
                nb_tetrahedra += mesh.nb_polyhedra();
            }
            builder->reserve_tetrahedra( nb_tetrahedra );
            index_t b{ 0 };
            for( const auto& block : brep_.blocks() )
            {
                const auto& mesh = block.get_mesh();
                const auto& block_unique = unique_vertices[b++];
                // Tetrahedra of earlier Blocks come first: with 120 of them, this Block's
                // tetrahedron 5 becomes 125.
                const auto offset = solid->nb_polyhedra();
                for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
                {
                    std::array< index_t, 4 > vertices;
                    for( local_index_t k = 0; k < 4; k++ )
                    {
                        vertices[k] = block_unique[mesh.polyhedron_vertex( { t, k } )];
                    }
                    builder->create_tetrahedron( vertices );
                }
                for( index_t t = 0; t < mesh.nb_polyhedra(); t++ )
                {
                    for( local_index_t f = 0; f < 4; f++ )
                    {
                        // Adjacencies inside a Block are copied with the same offset.
                        if( const auto adjacent = mesh.polyhedron_adjacent( { t, f } ) )
                        {
                            builder->set_polyhedron_adjacent(
                                { t + offset, f }, adjacent.value() + offset );
                        }
                    }
                }
            }
            // Links tetrahedra of different Blocks that share a facet.
            builder->compute_polyhedron_adjacencies();
            // Releases the builder, which refers to the solid, before the solid is moved into
            // solid_.
            builder.reset();
            solid_ = std::move( solid );
        }

    private:
        BRep& brep_;
        std::unique_ptr< TetrahedralSolid3D > solid_;
        // Points into the solid's vertex attributes; the destructor sets the release order.
        std::shared_ptr< VariableAttribute< Frame3D > > frames_;
    };

    // Throws LumivarException before touching brep if a Block is not a meshed TetrahedralSolid3D
    // or has an unlinked vertex.
    FrameField::FrameField( BRep& brep ) : impl_{ std::make_unique< Impl >( brep ) } {}

    FrameField::FrameField( FrameField&& other ) noexcept = default;

    FrameField::~FrameField() = default;

    const BRep& FrameField::brep() const
    {
        return impl_->brep();
    }

    const TetrahedralSolid3D& FrameField::solid() const
    {
        return impl_->solid();
    }

    const Frame3D& FrameField::frame( index_t vertex ) const
    {
        return impl_->frame( vertex );
    }

    void FrameField::set_frame( index_t vertex, Frame3D frame )
    {
        // The frame is taken by value and moved into the attribute.
        impl_->set_frame( vertex, std::move( frame ) );
    }
} // namespace ostrel
