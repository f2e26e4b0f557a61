#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "lumivar/geometry/point.h"
#include "lumivar/geometry/vector.h"
#include "lumivar/mesh/triangulated_surface.h"
#include "lumivar/model/brep.h"

// The inputs of the demos, built in code with the modelling layer's builders.

// Turns by 'angle' radians about 'axis' (through the origin, right-hand rule), then moves
// by 'translation'.
struct RigidMotion
{
    ostrel::Point3D operator()( const ostrel::Point3D& point ) const;

    ostrel::Vector3D axis{ { 0., 0., 1. } };
    double angle{ 0. };
    ostrel::Vector3D translation;
};

using PointPlacement = std::function< ostrel::Point3D( const ostrel::Point3D& ) >;

// The box of nb_cells cubic cells of side cell_size, from the origin, as a model whose
// points are then placed by 'place':
// - one Block meshed by 6 tetrahedra per cell;
// - its 6 faces as Surfaces of 2 triangles per square (normals outward), lying on the
//   Block's boundary facets;
// - its 12 edges as Lines and its 8 corners as Corners;
// - every boundary relation, and one unique vertex per grid point.
ostrel::BRep create_box_model( const std::array< ostrel::index_t, 3 >& nb_cells,
    double cell_size,
    const PointPlacement& place );

// A rectangle of nb_x × nb_y square cells of side cell_size, two triangles per cell, whose
// inner vertices are moved at random by up to jitter × cell_size along each axis of the
// rectangle, then placed by 'place'.
std::unique_ptr< ostrel::TriangulatedSurface3D > create_jittered_patch( ostrel::index_t nb_x,
    ostrel::index_t nb_y,
    double cell_size,
    double jitter,
    std::uint32_t seed,
    const PointPlacement& place );

// The part of the unit sphere within cap_angle radians of its +z pole: nb_rings rings of
// nb_sectors vertices around the pole vertex.
std::unique_ptr< ostrel::TriangulatedSurface3D > create_sphere_cap(
    double cap_angle, ostrel::index_t nb_rings, ostrel::index_t nb_sectors );
