/*
 * Checks that initializing the surface library leaves exactly one FenricSurface in the singleton
 * registry and readies the mesh library, and that a second call keeps that same instance.
 */
#include "surface/fenric_surface.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "lumivar/mesh/lumivar_mesh.h"

namespace
{
    TEST( FenricSurface, InitializeKeepsOneInstanceAndReadiesTheMeshLayer )
    {
        ostrel::FenricSurface::initialize();
        const auto* instance = ostrel::Singleton::instance( typeid( ostrel::FenricSurface ) );
        ASSERT_NE( dynamic_cast< const ostrel::FenricSurface* >( instance ), nullptr );
        EXPECT_NE( ostrel::Singleton::instance( typeid( ostrel::LumivarMesh ) ), nullptr );

        ostrel::FenricSurface::initialize();
        EXPECT_EQ( ostrel::Singleton::instance( typeid( ostrel::FenricSurface ) ), instance );
    }
} // namespace
