# What `cmake --install` puts under the prefix: the shared libraries, their public headers with
# the generated export headers, and the CMake package OstrelFenric, which a host project finds
# with find_package(OstrelFenric CONFIG REQUIRED) to link Ostrel::frame_field,
# Ostrel::scalar_function and Ostrel::surface. The Python modules install themselves
# (ostrel_add_python_module). COMPONENTS may name any of the three libraries.
include(CMakePackageConfigHelpers)

# Headers go to a folder of their own, included as in this tree ("frame_field/frame_field.h").
set(ostrel_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/ostrel_fenric)

# Installed libraries find the libraries they need beside them.
set(ostrel_installed_libraries
  Lumivar_basic Lumivar_geometry Lumivar_mesh Lumivar_model
  Ostrel-Molvar_modifier_model
  Ostrel-Fenric_frame_field Ostrel-Fenric_scalar_function Ostrel-Fenric_surface)
set_target_properties(${ostrel_installed_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

# The modelling layer and the libraries over it keep their own namespaces.
install(TARGETS Lumivar_basic Lumivar_geometry Lumivar_mesh Lumivar_model
  EXPORT LumivarTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${ostrel_include_dir}
  FILE_SET export_header DESTINATION ${ostrel_include_dir})
install(TARGETS Ostrel-Molvar_modifier_model
  Ostrel-Fenric_frame_field Ostrel-Fenric_scalar_function Ostrel-Fenric_surface
  EXPORT OstrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${ostrel_include_dir}
  FILE_SET export_header DESTINATION ${ostrel_include_dir})

install(TARGETS Ostrel_shared
  EXPORT OstrelTargets
  FILE_SET HEADERS DESTINATION ${ostrel_include_dir})

install(EXPORT LumivarTargets
  NAMESPACE Lumivar::
  DESTINATION ${OSTREL_INSTALL_CMAKEDIR})
install(EXPORT OstrelTargets
  NAMESPACE Ostrel::
  DESTINATION ${OSTREL_INSTALL_CMAKEDIR})

# Abseil's version file accepts only its own version (and its inline namespace is in the
# libraries' signatures): the host gets the one the libraries were built against.
if(absl_VERSION)
  set(OSTREL_ABSL_REQUEST "${absl_VERSION} EXACT")
else()
  set(OSTREL_ABSL_REQUEST "")
endif()
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/OstrelFenricConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OstrelFenricConfig.cmake
  INSTALL_DESTINATION ${OSTREL_INSTALL_CMAKEDIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/OstrelFenricConfigVersion.cmake
  COMPATIBILITY ${OSTREL_VERSION_COMPATIBILITY})
install(FILES
  ${PROJECT_BINARY_DIR}/OstrelFenricConfig.cmake
  ${PROJECT_BINARY_DIR}/OstrelFenricConfigVersion.cmake
  DESTINATION ${OSTREL_INSTALL_CMAKEDIR})
