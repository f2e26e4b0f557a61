#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "frame_field/detail/parameterization_attributes.h"
#include "frame_field/frame_field_parameterization.h"
#include "lumivar/basic/attribute.h"
#include "lumivar/basic/attribute_manager.h"
#include "lumivar/basic/common.h"
#include "lumivar/geometry/point.h"
#include "lumivar/mesh/edged_curve.h"
#include "lumivar/mesh/hybrid_solid.h"
#include "lumivar/mesh/point_set.h"
#include "lumivar/mesh/polygonal_surface.h"
#include "lumivar/mesh/vertex_set.h"
#include "lumivar/model/block.h"
#include "lumivar/model/line.h"
#include "lumivar/model/surface.h"

namespace ostrel
{
    namespace detail
    {
        // A fingerprint of what the extractions give, to tell bit for bit that it has not
        // changed: 64-bit FNV-1a over the raw bytes of every value added, in the order added
        // (counts first, so that a shift between lists shows).
        class ExtractionHash
        {
        public:
            template < typename T >
            void add( const T& value )
            {
                static_assert( std::is_arithmetic< T >::value, "numbers only" );
                unsigned char bytes[sizeof( T )];
                std::memcpy( bytes, &value, sizeof( T ) );
                for( const auto byte : bytes )
                {
                    hash_ = ( hash_ ^ byte ) * 1099511628211ull;
                }
            }

            template < index_t dimension >
            void add( const Point< dimension >& point )
            {
                for( const auto coordinate : point.values() )
                {
                    add( coordinate );
                }
            }

            std::uint64_t value() const
            {
                return hash_;
            }

        private:
            std::uint64_t hash_{ 14695981039346656037ull };
        };

        // Vertex count, points and the element each vertex comes from, in vertex order.
        template < typename Mesh >
        void add_extracted_vertices( ExtractionHash& hash, const Mesh& mesh )
        {
            hash.add( mesh.nb_vertices() );
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                hash.add( mesh.point( v ) );
            }
            const auto elements =
                mesh.vertex_attribute_manager().template find_attribute< index_t >(
                    FrameFieldParameterization::mesh_element_attribute_name );
            for( index_t v = 0; v < mesh.nb_vertices(); v++ )
            {
                hash.add( elements->value( v ) );
            }
        }

        inline void add_extracted_mesh( ExtractionHash& hash, const PointSet3D& mesh )
        {
            add_extracted_vertices( hash, mesh );
        }

        // Element count, then per element its vertex count and its vertices.
        template < typename Count, typename Vertex >
        void add_elements(
            ExtractionHash& hash, index_t nb_elements, Count nb_vertices, Vertex vertex )
        {
            hash.add( nb_elements );
            for( index_t e = 0; e < nb_elements; e++ )
            {
                hash.add( nb_vertices( e ) );
                for( local_index_t k = 0; k < nb_vertices( e ); k++ )
                {
                    hash.add( vertex( e, k ) );
                }
            }
        }

        // Edges all have two vertices: no count per edge.
        inline void add_extracted_mesh( ExtractionHash& hash, const EdgedCurve3D& mesh )
        {
            add_extracted_vertices( hash, mesh );
            hash.add( mesh.nb_edges() );
            for( index_t e = 0; e < mesh.nb_edges(); e++ )
            {
                hash.add( mesh.edge_vertex( { e, 0 } ) );
                hash.add( mesh.edge_vertex( { e, 1 } ) );
            }
        }

        inline void add_extracted_mesh( ExtractionHash& hash, const PolygonalSurface3D& mesh )
        {
            add_extracted_vertices( hash, mesh );
            add_elements(
                hash, mesh.nb_polygons(),
                [&mesh]( index_t p ) { return mesh.nb_polygon_vertices( p ); },
                [&mesh]( index_t p, local_index_t k ) {
                    return mesh.polygon_vertex( { p, k } );
                } );
        }

        inline void add_extracted_mesh( ExtractionHash& hash, const HybridSolid3D& mesh )
        {
            add_extracted_vertices( hash, mesh );
            add_elements(
                hash, mesh.nb_polyhedra(),
                [&mesh]( index_t p ) { return mesh.nb_polyhedron_vertices( p ); },
                [&mesh]( index_t p, local_index_t k ) {
                    return mesh.polyhedron_vertex( { p, k } );
                } );
        }

        // The meshes of one extraction, in the order of the components' range.
        template < typename Components, typename Meshes >
        void add_extracted_meshes(
            ExtractionHash& hash, const Components& components, const Meshes& meshes )
        {
            hash.add( meshes.size() );
            for( const auto& component : components )
            {
                add_extracted_mesh( hash, *meshes.at( component.id() ) );
            }
        }

        // Where a component's corner parameters are stored: the attribute manager of its
        // mesh's elements, and how many elements there are.
        inline std::pair< AttributeManager&, index_t > corner_storage( const Block3D& block )
        {
            const auto& mesh = block.get_mesh();
            return { mesh.polyhedron_attribute_manager(), mesh.nb_polyhedra() };
        }

        inline std::pair< AttributeManager&, index_t > corner_storage( const Surface3D& surface )
        {
            const auto& mesh = surface.get_mesh();
            return { mesh.polygon_attribute_manager(), mesh.nb_polygons() };
        }

        inline std::pair< AttributeManager&, index_t > corner_storage( const Line3D& line )
        {
            const auto& mesh = line.mesh();
            return { mesh.edge_attribute_manager(), mesh.nb_edges() };
        }

        // The corner parameters stored on the components' meshes (the cell searches rewrite
        // them), in range order then element order; dimension 3 for Blocks, 2 for Surfaces,
        // 1 for Lines.
        template < index_t dimension, typename Components >
        void add_corners( ExtractionHash& hash, const Components& components )
        {
            for( const auto& component : components )
            {
                const auto storage = corner_storage( component );
                const auto corners = storage.first.template find_attribute<
                    typename ParameterizationAttributes< dimension >::Corners >(
                    parameterization_corners_attribute_name );
                hash.add( storage.second );
                for( index_t e = 0; e < storage.second; e++ )
                {
                    for( const auto& corner : corners->value( e ) )
                    {
                        hash.add( corner );
                    }
                }
            }
        }
    } // namespace detail
} // namespace ostrel
