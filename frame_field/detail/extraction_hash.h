#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
        // A fingerprint of what the extractions give, to tell that two implementations agree
        // bit for bit: 64-bit FNV-1a over the raw bytes of every value added, in the order
        // added (counts first, so that a shift between lists shows).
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
            const auto elements = mesh.vertex_attribute_manager().template find_attribute< index_t >(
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
            hash.add( mesh.nb_polygons() );
            for( index_t p = 0; p < mesh.nb_polygons(); p++ )
            {
                hash.add( mesh.nb_polygon_vertices( p ) );
                for( local_index_t k = 0; k < mesh.nb_polygon_vertices( p ); k++ )
                {
                    hash.add( mesh.polygon_vertex( { p, k } ) );
                }
            }
        }

        inline void add_extracted_mesh( ExtractionHash& hash, const HybridSolid3D& mesh )
        {
            add_extracted_vertices( hash, mesh );
            hash.add( mesh.nb_polyhedra() );
            for( index_t p = 0; p < mesh.nb_polyhedra(); p++ )
            {
                hash.add( mesh.nb_polyhedron_vertices( p ) );
                for( local_index_t k = 0; k < mesh.nb_polyhedron_vertices( p ); k++ )
                {
                    hash.add( mesh.polyhedron_vertex( { p, k } ) );
                }
            }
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

        template < typename Corners >
        void add_element_corners( ExtractionHash& hash,
            const AttributeManager& manager,
            index_t nb_elements )
        {
            const auto corners =
                manager.find_attribute< Corners >( parameterization_corners_attribute_name );
            hash.add( nb_elements );
            for( index_t e = 0; e < nb_elements; e++ )
            {
                for( const auto& corner : corners->value( e ) )
                {
                    hash.add( corner );
                }
            }
        }

        // The corner parameters stored on the components' meshes (the cell searches rewrite
        // them), in range order then element order.
        template < typename Blocks >
        void add_block_corners( ExtractionHash& hash, const Blocks& blocks )
        {
            for( const auto& block : blocks )
            {
                const auto& mesh = block.get_mesh();
                add_element_corners< ParameterizationAttributes< 3 >::Corners >(
                    hash, mesh.polyhedron_attribute_manager(), mesh.nb_polyhedra() );
            }
        }

        template < typename Surfaces >
        void add_surface_corners( ExtractionHash& hash, const Surfaces& surfaces )
        {
            for( const auto& surface : surfaces )
            {
                const auto& mesh = surface.get_mesh();
                add_element_corners< ParameterizationAttributes< 2 >::Corners >(
                    hash, mesh.polygon_attribute_manager(), mesh.nb_polygons() );
            }
        }

        template < typename Lines >
        void add_line_corners( ExtractionHash& hash, const Lines& lines )
        {
            for( const auto& line : lines )
            {
                const auto& mesh = line.mesh();
                add_element_corners< ParameterizationAttributes< 1 >::Corners >(
                    hash, mesh.edge_attribute_manager(), mesh.nb_edges() );
            }
        }
    } // namespace detail
} // namespace ostrel
