/*
 * Keeps a two-way map between the vertices of the components' meshes and the model's unique
 * vertices. Each registered component gets a slot, ranked by its type, and an attribute in its
 * mesh's vertex attribute manager that stores each mesh vertex's unique vertex, or NO_ID. For each
 * unique vertex, the identifier keeps a list of the (slot, mesh vertex) links that point at it.
 * The two sides change together: set_link edits one stored value and the matching lists, and the
 * attribute's element hooks (resize, delete, permute, interpolate, copy) re-file the links
 * whenever the mesh's vertices change. Components must be registered and unique vertices created
 * before any vertex is linked; lookups of an unknown unique vertex or component give empty
 * results, while reads and writes of a vertex throw.
 */
#include "lumivar/model/vertex_identifier.h"

#include <algorithm>
#include <tuple>
#include <typeinfo>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>
#include <absl/strings/str_cat.h>

#include "lumivar/basic/attribute.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/attribute_utils.h"
#include "lumivar/basic/lumivar_exception.h"
#include "lumivar/mesh/vertex_set.h"

namespace ostrel
{
    namespace
    {
        // Rank of a component type in the listing order of component mesh vertices.
        constexpr local_index_t NO_RANK = NO_LID;

        // Maps the four known type names to ranks 0 to 3, from Block to Corner; any other name
        // gets NO_RANK, which register_component rejects and the per-type queries answer with an
        // empty result.
        local_index_t type_rank( const ComponentType& type )
        {
            const auto& name = type.get();
            if( name == "Block" )
            {
                return 0;
            }
            if( name == "Surface" )
            {
                return 1;
            }
            if( name == "Line" )
            {
                return 2;
            }
            if( name == "Corner" )
            {
                return 3;
            }
            return NO_RANK;
        }

        // One component mesh vertex in a unique vertex's list: the component's slot (its
        // registration number) and the mesh vertex.
        struct Link
        {
            // Both fields must match; remove_link relies on this to find the exact entry to erase.
            bool operator==( const Link& other ) const
            {
                return slot == other.slot && vertex == other.vertex;
            }

            index_t slot;
            index_t vertex;
        };

        // Declared ahead so that Impl::Slot can point to it; the definition needs Impl to be
        // complete, because it calls add_link and remove_link.
        template < typename T >
        class UniqueVertexLinks;
    } // namespace

    // State shared by the identifier and every component's links attribute: each attribute holds a
    // raw pointer to it and edits uniques directly.
    class VertexIdentifier::Impl
    {
    public:
        struct Slot
        {
            ComponentID id;
            // Copy of type_rank for the component's type, so that sorting and per-type filters
            // need no string comparison.
            local_index_t rank;
            // Shared with the mesh's vertex attribute manager; through it the identifier reads a
            // mesh vertex's unique vertex and changes its link.
            std::shared_ptr< UniqueVertexLinks< index_t > > links;
        };

        // Null when the component was never registered; the returned pointer points into slots, so
        // it is invalidated when a later registration makes the vector reallocate.
        const Slot* find_slot( const ComponentID& component_id ) const
        {
            const auto found = slot_of.find( component_id );
            return found == slot_of.end() ? nullptr : &slots[found->second];
        }

        // The throwing form of find_slot; the caller's name goes into the message.
        const Slot& slot( const ComponentID& component_id, absl::string_view tag ) const
        {
            const auto* found = find_slot( component_id );
            if( !found )
            {
                throw LumivarException{ "[VertexIdentifier::", tag, "] The model has no ",
                    component_id.string() };
            }
            return *found;
        }

        // The slot of the vertex's component, checked to hold the vertex.
        const Slot& vertex_slot(
            const ComponentMeshVertex& component_mesh_vertex, absl::string_view tag ) const;

        // Unique vertices are numbered densely from 0, so any index below the count exists; NO_ID
        // and every larger index give false.
        bool has_unique_vertex( index_t unique_vertex ) const
        {
            return unique_vertex < uniques.size();
        }

        // Lists are kept sorted by component rank, slot, then vertex.
        bool before( const Link& a, const Link& b ) const
        {
            // Example: a Corner link (rank 3) sorts after every Block link (rank 0), whatever
            // their slots; two links of the same slot sort by mesh vertex.
            return std::make_tuple( slots[a.slot].rank, a.slot, a.vertex )
                < std::make_tuple( slots[b.slot].rank, b.slot, b.vertex );
        }

        void add_link( index_t unique_vertex, const Link& link )
        {
            auto& list = uniques[unique_vertex];
            // upper_bound keeps the list sorted. A (slot, vertex) pair is in at most one list, at
            // most once, because its attribute holds a single value and every change removes the
            // old link before adding the new one.
            const auto position = std::upper_bound( list.begin(), list.end(), link,
                [this]( const Link& a, const Link& b ) { return before( a, b ); } );
            list.insert( position, link );
        }

        void remove_link( index_t unique_vertex, const Link& link )
        {
            auto& list = uniques[unique_vertex];
            // Linear search; a link that is not in the list is ignored.
            const auto found = std::find( list.begin(), list.end(), link );
            if( found != list.end() )
            {
                list.erase( found );
            }
        }

        ComponentMeshVertex component_mesh_vertex( const Link& link ) const
        {
            // Turns a stored link back into the public pair by looking up its slot's component.
            return { slots[link.slot].id, link.vertex };
        }

    public:
        // Indexed by slot number, in registration order; entries are never removed.
        std::vector< Slot > slots;
        absl::flat_hash_map< ComponentID, index_t > slot_of;
        // One link list per unique vertex, holding up to two links without a heap allocation.
        std::vector< absl::InlinedVector< Link, 2 > > uniques;
    };

    namespace
    {
        // The unique vertex of each vertex of one component's mesh, kept in that mesh's
        // vertex attribute manager. The manager calls it on every change of the vertices,
        // and it carries the change over to the unique vertices' lists. It is read-only to
        // everyone but the identifier; copies of it (clone, extract) are plain attributes
        // detached from the model.
        template < typename T >
        class UniqueVertexLinks : public ReadOnlyAttribute< T >
        {
            // Only index_t is allowed, since each stored value is used as an index into uniques.
            static_assert( std::is_same< T, index_t >::value, "Links are unique vertices" );

        public:
            // default_value_ fills the vertices added by resize and extract; register_component
            // passes NO_ID, so new vertices start unlinked.
            UniqueVertexLinks( T default_value, AttributeFlags properties )
                : ReadOnlyAttribute< T >( properties ), default_value_( default_value )
            {
            }

            void attach( VertexIdentifier::Impl& identifier, index_t slot )
            {
                // Must run before any link is set, because set_link and relink call through
                // identifier_.
                identifier_ = &identifier;
                slot_ = slot;
            }

            index_t nb_elements() const
            {
                // The number of mesh vertices the attribute covers; vertex_slot checks indices
                // against it.
                return static_cast< index_t >( values_.size() );
            }

            // Changes one link and the lists it belongs to.
            void set_link( index_t vertex, index_t unique_vertex )
            {
                // Example: moving vertex 4 of slot 2 from unique vertex 7 to 9 removes {2, 4} from
                // list 7, stores 9, then inserts {2, 4} into list 9 at its sorted place. NO_ID on
                // either side skips that list, and an unchanged value returns at once.
                const auto old = values_[vertex];
                if( old == unique_vertex )
                {
                    return;
                }
                if( old != NO_ID )
                {
                    identifier_->remove_link( old, { slot_, vertex } );
                }
                values_[vertex] = unique_vertex;
                if( unique_vertex != NO_ID )
                {
                    identifier_->add_link( unique_vertex, { slot_, vertex } );
                }
            }

            const T& value( index_t element ) const override
            {
                // No range check here; the identifier reads a value only after vertex_slot has
                // checked the index.
                return values_[element];
            }

            float float_value( index_t element ) const override
            {
                return static_cast< float >( values_[element] );
            }

            float float_item_value( index_t element, local_index_t /*item*/ ) const override
            {
                return float_value( element );
            }

            bool has_float_form() const override
            {
                return true;
            }

            local_index_t nb_float_items() const override
            {
                return 1;
            }

            absl::string_view type() const override
            {
                // Reports the type_info name of index_t, or an empty view when there is none.
                const char* name = typeid( T ).name();
                return name ? absl::string_view{ name } : absl::string_view{};
            }

            std::shared_ptr< AttributeBase > clone() const override
            {
                // The copy is a plain VariableAttribute holding the same values; it is not
                // attached to the identifier, so editing it changes no list.
                return detached_copy( values_ );
            }

            void copy( const AttributeBase& /*attribute*/, index_t /*nb_elements*/ ) override
            {
                // Refuses bulk copies, so links change only through set_link or the element hooks,
                // both of which keep the lists in step.
                throw LumivarException{ "[VertexIdentifier] Unique vertex links are set "
                                        "through the model's builder, not copied" };
            }

            std::shared_ptr< AttributeBase > extract(
                absl::Span< const index_t > old2new, index_t nb_elements ) const override
            {
                check_extract_mapping( old2new, values_.size(), nb_elements );
                // Example: old values {a, b, c} with old2new {2, NO_ID, 0} and three new elements
                // give {c, NO_ID, a}; unmapped targets keep the default.
                std::vector< T > values( nb_elements, default_value_ );
                for( index_t i = 0; i < old2new.size(); i++ )
                {
                    if( old2new[i] != NO_ID )
                    {
                        values[old2new[i]] = values_[i];
                    }
                }
                return detached_copy( values );
            }

            void resize( index_t size ) override
            {
                // Growing adds unlinked vertices and touches no list. Shrinking goes through
                // relink, so that the dropped vertices leave their lists: shrinking from 5 to 3
                // removes the links of vertices 3 and 4.
                if( size >= values_.size() )
                {
                    values_.resize( size, default_value_ );
                    return;
                }
                std::vector< T > values( values_.begin(), values_.begin() + size );
                relink( std::move( values ) );
            }

            void reserve( index_t capacity ) override
            {
                // Only ever grows the capacity.
                if( capacity > values_.capacity() )
                {
                    values_.reserve( capacity );
                }
            }

            void delete_elements( const std::vector< bool >& to_delete ) override
            {
                // Works on a copy, so that relink still sees the old values and can remove every
                // old link before the renumbered ones are added.
                auto values = values_;
                delete_vector_elements( to_delete, values );
                relink( std::move( values ) );
            }

            void permute_elements( absl::Span< const index_t > permutation ) override
            {
                // Same pattern as deletion: the permuted copy replaces the values, and relink
                // files each vertex under its new index.
                auto values = values_;
                permute_vector_elements( values, permutation );
                relink( std::move( values ) );
            }

            // A vertex made from others stands for a new point: it starts unlinked.
            void interpolate_value(
                const AttributeWeightedSum& /*interpolation*/, index_t to_element ) override
            {
                // set_link also removes any link the target vertex had before.
                set_link( to_element, NO_ID );
            }

            void copy_value( index_t from_element, index_t to_element ) override
            {
                // The target joins the source's unique vertex, so both then appear in that list;
                // an unlinked source unlinks the target.
                set_link( to_element, values_[from_element] );
            }

        private:
            std::shared_ptr< AttributeBase > detached_copy( const std::vector< T >& values ) const
            {
                // Same default and flags as this attribute, filled value by value.
                auto attribute = std::make_shared< VariableAttribute< T > >(
                    default_value_, this->properties() );
                attribute->resize( static_cast< index_t >( values.size() ) );
                for( index_t i = 0; i < values.size(); i++ )
                {
                    attribute->set_value( i, values[i] );
                }
                return attribute;
            }

            // Replaces every link of the mesh at once (vertices renumbered or removed).
            void relink( std::vector< T > values )
            {
                // Every old link is removed before any new one is added, because after a
                // renumbering an index can stand for a different vertex. The cost grows with the
                // mesh's vertex count, not with the number of changes.
                for( index_t v = 0; v < values_.size(); v++ )
                {
                    if( values_[v] != NO_ID )
                    {
                        identifier_->remove_link( values_[v], { slot_, v } );
                    }
                }
                values_ = std::move( values );
                for( index_t v = 0; v < values_.size(); v++ )
                {
                    if( values_[v] != NO_ID )
                    {
                        identifier_->add_link( values_[v], { slot_, v } );
                    }
                }
            }

        private:
            T default_value_;
            std::vector< T > values_;
            VertexIdentifier::Impl* identifier_{ nullptr };
            // NO_ID until attach is called.
            index_t slot_{ NO_ID };
        };
    } // namespace

    auto VertexIdentifier::Impl::vertex_slot( const ComponentMeshVertex& component_mesh_vertex,
        absl::string_view tag ) const -> const Slot&
    {
        const auto& found = slot( component_mesh_vertex.component_id, tag );
        // Example: a component whose mesh has 10 vertices accepts vertices 0 to 9; vertex 10
        // throws, with both numbers in the message.
        if( component_mesh_vertex.vertex >= found.links->nb_elements() )
        {
            throw LumivarException{ "[VertexIdentifier::", tag, "] Vertex ",
                component_mesh_vertex.vertex, " is beyond the mesh of ",
                component_mesh_vertex.component_id.string(), " (", found.links->nb_elements(),
                " vertices)" };
        }
        return found;
    }

    // Impl lives behind a unique_ptr, so moving the identifier leaves its address unchanged, and
    // the attributes' pointers to it stay valid.
    VertexIdentifier::VertexIdentifier() : impl_{ std::make_unique< Impl >() } {}

    VertexIdentifier::~VertexIdentifier() = default;

    VertexIdentifier::VertexIdentifier( VertexIdentifier&& other ) noexcept = default;

    VertexIdentifier& VertexIdentifier::operator=( VertexIdentifier&& other ) noexcept = default;

    index_t VertexIdentifier::nb_unique_vertices() const
    {
        return static_cast< index_t >( impl_->uniques.size() );
    }

    index_t VertexIdentifier::unique_vertex(
        const ComponentMeshVertex& component_mesh_vertex ) const
    {
        // Throws for an unknown component or an out-of-range vertex; returns NO_ID for a vertex
        // that is not linked yet.
        const auto& slot = impl_->vertex_slot( component_mesh_vertex, "unique_vertex" );
        return slot.links->value( component_mesh_vertex.vertex );
    }

    std::vector< ComponentMeshVertex > VertexIdentifier::component_mesh_vertices(
        index_t unique_vertex ) const
    {
        std::vector< ComponentMeshVertex > result;
        if( !impl_->has_unique_vertex( unique_vertex ) )
        {
            return result;
        }
        const auto& list = impl_->uniques[unique_vertex];
        result.reserve( list.size() );
        // The list is already sorted, so the result comes in rank order, from blocks to corners,
        // then by slot and vertex.
        for( const auto& link : list )
        {
            result.push_back( impl_->component_mesh_vertex( link ) );
        }
        return result;
    }

    std::vector< ComponentMeshVertex > VertexIdentifier::component_mesh_vertices(
        index_t unique_vertex, const ComponentType& type ) const
    {
        std::vector< ComponentMeshVertex > result;
        const auto rank = type_rank( type );
        // An unknown type name gives an empty result rather than an error; the matches keep list
        // order, so they come grouped by slot.
        if( !impl_->has_unique_vertex( unique_vertex ) || rank == NO_RANK )
        {
            return result;
        }
        for( const auto& link : impl_->uniques[unique_vertex] )
        {
            if( impl_->slots[link.slot].rank == rank )
            {
                result.push_back( impl_->component_mesh_vertex( link ) );
            }
        }
        return result;
    }

    std::vector< index_t > VertexIdentifier::component_mesh_vertices(
        index_t unique_vertex, const ComponentID& component_id ) const
    {
        std::vector< index_t > result;
        // Uses slot_of directly rather than slot, so an unregistered component gives an empty
        // result instead of throwing.
        const auto found = impl_->slot_of.find( component_id );
        if( !impl_->has_unique_vertex( unique_vertex ) || found == impl_->slot_of.end() )
        {
            return result;
        }
        for( const auto& link : impl_->uniques[unique_vertex] )
        {
            if( link.slot == found->second )
            {
                // Only mesh indices are returned; there is more than one when several vertices of
                // the same mesh share this unique vertex.
                result.push_back( link.vertex );
            }
        }
        return result;
    }

    bool VertexIdentifier::has_component_mesh_vertices(
        index_t unique_vertex, const ComponentType& type ) const
    {
        const auto rank = type_rank( type );
        if( !impl_->has_unique_vertex( unique_vertex ) || rank == NO_RANK )
        {
            return false;
        }
        const auto& list = impl_->uniques[unique_vertex];
        // Stops at the first link whose component has the requested rank.
        return std::any_of( list.begin(), list.end(),
            [this, rank]( const Link& link ) { return impl_->slots[link.slot].rank == rank; } );
    }

    bool VertexIdentifier::has_component_mesh_vertices(
        index_t unique_vertex, const ComponentID& component_id ) const
    {
        const auto found = impl_->slot_of.find( component_id );
        if( !impl_->has_unique_vertex( unique_vertex ) || found == impl_->slot_of.end() )
        {
            return false;
        }
        const auto& list = impl_->uniques[unique_vertex];
        const auto slot = found->second;
        return std::any_of(
            list.begin(), list.end(), [slot]( const Link& link ) { return link.slot == slot; } );
    }

    void VertexIdentifier::register_component(
        const ComponentID& component_id, const VertexSet& mesh )
    {
        const auto rank = type_rank( component_id.type() );
        // Only the four ranked types can be registered.
        if( rank == NO_RANK )
        {
            throw LumivarException{ "[VertexIdentifier] Unknown component type ",
                component_id.type().get() };
        }
        // Registering the same component twice throws, so each component has exactly one slot.
        if( impl_->slot_of.contains( component_id ) )
        {
            throw LumivarException{ "[VertexIdentifier] ", component_id.string(),
                " is already registered" };
        }
        auto& manager = mesh.vertex_attribute_manager();
        // Links made for another model mean nothing here.
        manager.delete_attribute( attribute_name );
        // NO_ID as the default means every existing mesh vertex starts unlinked, and so do
        // vertices added later.
        auto links = manager.find_or_create_attribute< UniqueVertexLinks, index_t >(
            attribute_name, NO_ID, AttributeFlags{ true, false } );
        // The next index in slots, so slots[slot] is this component's entry after the push_back
        // below.
        const auto slot = static_cast< index_t >( impl_->slots.size() );
        links->attach( *impl_, slot );
        impl_->slots.push_back( { component_id, rank, std::move( links ) } );
        impl_->slot_of.emplace( component_id, slot );
    }

    index_t VertexIdentifier::create_unique_vertices( index_t nb )
    {
        const auto first = nb_unique_vertices();
        // Keeps first + nb below NO_ID, so that no unique vertex gets the NO_ID value; it is
        // written as a subtraction so that the sum cannot overflow. With 10 existing vertices, nb
        // may be at most NO_ID - 11.
        if( nb > NO_ID - 1 - first )
        {
            throw LumivarException{ "[VertexIdentifier::create_unique_vertices] Too many "
                                    "unique vertices" };
        }
        // The new lists start empty. Example: with 4 existing and nb 3, the new vertices are 4, 5
        // and 6, and 4 is returned; nb 0 changes nothing and returns the current count.
        impl_->uniques.resize( first + nb );
        return first;
    }

    void VertexIdentifier::set_unique_vertex(
        const ComponentMeshVertex& component_mesh_vertex, index_t unique_vertex )
    {
        const auto& slot = impl_->vertex_slot( component_mesh_vertex, "set_unique_vertex" );
        // The unique vertex must already exist, created by create_unique_vertices.
        if( !impl_->has_unique_vertex( unique_vertex ) )
        {
            throw LumivarException{ "[VertexIdentifier::set_unique_vertex] Unique vertex ",
                unique_vertex, " does not exist (", nb_unique_vertices(), " unique vertices)" };
        }
        // A vertex that is already linked moves to the new unique vertex and leaves its old list.
        slot.links->set_link( component_mesh_vertex.vertex, unique_vertex );
    }

    void VertexIdentifier::unset_unique_vertex( const ComponentMeshVertex& component_mesh_vertex )
    {
        const auto& slot = impl_->vertex_slot( component_mesh_vertex, "unset_unique_vertex" );
        // Unlinking a vertex that is not linked does nothing, since set_link returns early.
        slot.links->set_link( component_mesh_vertex.vertex, NO_ID );
    }
} // namespace ostrel
