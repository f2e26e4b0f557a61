#pragma once

#include <array>

#include <absl/container/inlined_vector.h>

#include "lumivar/basic/common.h"

namespace ostrel
{
    // Records naming a vertex, an edge or a facet inside one element. Local indices are
    // given as index_t for convenience and stored as local_index_t: they must stay below 255.

    // Local vertex 0 or 1 of an edge.
    struct EdgeVertex
    {
        EdgeVertex() = default;
        EdgeVertex( index_t edge, index_t vertex )
            : edge_id( edge ), vertex_id( static_cast< local_index_t >( vertex ) )
        {
        }

        bool operator==( const EdgeVertex& other ) const
        {
            return edge_id == other.edge_id && vertex_id == other.vertex_id;
        }

        bool operator!=( const EdgeVertex& other ) const
        {
            return !( *this == other );
        }

        index_t edge_id{ NO_ID };
        local_index_t vertex_id{ NO_LID };
    };

    // Local vertex of a polygon.
    struct PolygonVertex
    {
        PolygonVertex() = default;
        PolygonVertex( index_t polygon, index_t vertex )
            : polygon_id( polygon ), vertex_id( static_cast< local_index_t >( vertex ) )
        {
        }

        bool operator==( const PolygonVertex& other ) const
        {
            return polygon_id == other.polygon_id && vertex_id == other.vertex_id;
        }

        bool operator!=( const PolygonVertex& other ) const
        {
            return !( *this == other );
        }

        index_t polygon_id{ NO_ID };
        local_index_t vertex_id{ NO_LID };
    };

    // Local edge e of a polygon of n vertices joins its local vertices e and (e + 1) mod n.
    struct PolygonEdge
    {
        PolygonEdge() = default;
        PolygonEdge( index_t polygon, index_t edge )
            : polygon_id( polygon ), edge_id( static_cast< local_index_t >( edge ) )
        {
        }

        bool operator==( const PolygonEdge& other ) const
        {
            return polygon_id == other.polygon_id && edge_id == other.edge_id;
        }

        bool operator!=( const PolygonEdge& other ) const
        {
            return !( *this == other );
        }

        index_t polygon_id{ NO_ID };
        local_index_t edge_id{ NO_LID };
    };

    // Local vertex of a polyhedron.
    struct PolyhedronVertex
    {
        PolyhedronVertex() = default;
        PolyhedronVertex( index_t polyhedron, index_t vertex )
            : polyhedron_id( polyhedron ), vertex_id( static_cast< local_index_t >( vertex ) )
        {
        }

        bool operator==( const PolyhedronVertex& other ) const
        {
            return polyhedron_id == other.polyhedron_id && vertex_id == other.vertex_id;
        }

        bool operator!=( const PolyhedronVertex& other ) const
        {
            return !( *this == other );
        }

        index_t polyhedron_id{ NO_ID };
        local_index_t vertex_id{ NO_LID };
    };

    // Local facet of a polyhedron.
    struct PolyhedronFacet
    {
        PolyhedronFacet() = default;
        PolyhedronFacet( index_t polyhedron, index_t facet )
            : polyhedron_id( polyhedron ), facet_id( static_cast< local_index_t >( facet ) )
        {
        }

        bool operator==( const PolyhedronFacet& other ) const
        {
            return polyhedron_id == other.polyhedron_id && facet_id == other.facet_id;
        }

        bool operator!=( const PolyhedronFacet& other ) const
        {
            return !( *this == other );
        }

        index_t polyhedron_id{ NO_ID };
        local_index_t facet_id{ NO_LID };
    };

    // Vertex k of a polyhedron facet, in the facet's vertex order.
    struct PolyhedronFacetVertex
    {
        PolyhedronFacetVertex() = default;
        PolyhedronFacetVertex( const PolyhedronFacet& facet, index_t vertex )
            : polyhedron_facet( facet ), vertex_id( static_cast< local_index_t >( vertex ) )
        {
        }

        bool operator==( const PolyhedronFacetVertex& other ) const
        {
            return polyhedron_facet == other.polyhedron_facet && vertex_id == other.vertex_id;
        }

        bool operator!=( const PolyhedronFacetVertex& other ) const
        {
            return !( *this == other );
        }

        PolyhedronFacet polyhedron_facet;
        local_index_t vertex_id{ NO_LID };
    };

    // Edge e of a polyhedron facet of n vertices: from facet vertex e to facet vertex
    // (e + 1) mod n.
    struct PolyhedronFacetEdge
    {
        PolyhedronFacetEdge() = default;
        PolyhedronFacetEdge( const PolyhedronFacet& facet, index_t edge )
            : polyhedron_facet( facet ), edge_id( static_cast< local_index_t >( edge ) )
        {
        }

        bool operator==( const PolyhedronFacetEdge& other ) const
        {
            return polyhedron_facet == other.polyhedron_facet && edge_id == other.edge_id;
        }

        bool operator!=( const PolyhedronFacetEdge& other ) const
        {
            return !( *this == other );
        }

        PolyhedronFacet polyhedron_facet;
        local_index_t edge_id{ NO_LID };
    };

    // Lists returned by value; sized so that the usual elements need no heap block.
    using EdgesAroundVertex = absl::InlinedVector< EdgeVertex, 4 >;
    using PolygonVertices = absl::InlinedVector< index_t, 4 >;
    using PolygonsAroundVertex = absl::InlinedVector< PolygonVertex, 10 >;
    using PolyhedronVertices = absl::InlinedVector< index_t, 8 >;
    using PolyhedronFacetVertices = absl::InlinedVector< index_t, 4 >;
    using PolyhedronFacetsVertices = absl::InlinedVector< PolyhedronFacetVertices, 6 >;
    using PolyhedronEdgesVertices = absl::InlinedVector< std::array< index_t, 2 >, 12 >;
    using PolyhedraAroundVertex = absl::InlinedVector< PolyhedronVertex, 24 >;
} // namespace ostrel
