# Helpers shared by every target of the project.
include(GenerateExportHeader)
include(GNUInstallDirs)

option(OSTREL_WERROR "Treat compiler warnings as errors" OFF)

set(OSTREL_GNU_LIKE OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
  set(OSTREL_GNU_LIKE ON)
endif()

if(OSTREL_SANITIZE)
  if(NOT OSTREL_GNU_LIKE)
    message(FATAL_ERROR "OSTREL_SANITIZE needs GCC or Clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are set per target, never globally, so that third-party code is not affected.
function(ostrel_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(OSTREL_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  if(NOT OSTREL_GNU_LIKE)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(OSTREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow analysis gives false positives on instrumented code (inside absl, Eigen and
    # the standard algorithms); the uninstrumented build keeps these warnings.
    target_compile_options(${target} PRIVATE
      -Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# ostrel_add_library(<target>
#   ALIAS <namespace::name>
#   EXPORT_HEADER <header path from the repository root, e.g. lumivar/basic/lumivar_basic_export.h>
#   EXPORT_MACRO <macro name, e.g. LUMIVAR_BASIC_API>
#   [INTERNAL <namespace::name>]
#   HEADERS <public headers, from the current folder>
#   SOURCES <files...> [PUBLIC <deps...>] [PRIVATE <deps...>])
#
# A shared library with hidden default visibility, a generated export header (included from
# the repository root like every other header), its own warnings, and its public headers
# installed with it. Only what the export macro marks is exported.
#
# With INTERNAL, the sources are compiled once into an object library of that alias, which
# the shared library is made of and which tests and measurements link to reach what the
# shared library does not export. Nothing links both.
function(ostrel_add_library target)
  cmake_parse_arguments(ARG "" "ALIAS;EXPORT_HEADER;EXPORT_MACRO;INTERNAL" "HEADERS;SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_ALIAS OR NOT ARG_EXPORT_HEADER OR NOT ARG_EXPORT_MACRO OR NOT ARG_SOURCES OR NOT ARG_HEADERS)
    message(FATAL_ERROR "ostrel_add_library(${target}): ALIAS, EXPORT_HEADER, EXPORT_MACRO, HEADERS and SOURCES are required")
  endif()
  string(MAKE_C_IDENTIFIER "${target}" base_name)
  set(include_directories
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}>)

  if(ARG_INTERNAL)
    set(objects ${target}_internal)
    add_library(${objects} OBJECT ${ARG_SOURCES})
    add_library(${ARG_INTERNAL} ALIAS ${objects})
    # The objects are the shared library's own code: its export macro exports.
    target_compile_definitions(${objects} PRIVATE ${base_name}_EXPORTS)
    target_include_directories(${objects} PUBLIC ${include_directories})
    # Whoever links the objects links everything they call.
    target_link_libraries(${objects} PUBLIC ${ARG_PUBLIC} ${ARG_PRIVATE})
    set_target_properties(${objects} PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    ostrel_set_warnings(${objects})
    add_library(${target} SHARED $<TARGET_OBJECTS:${objects}>)
  else()
    add_library(${target} SHARED ${ARG_SOURCES})
  endif()
  add_library(${ARG_ALIAS} ALIAS ${target})

  generate_export_header(${target}
    BASE_NAME ${base_name}
    EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
    EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/${ARG_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC ${include_directories})
  target_sources(${target}
    PUBLIC FILE_SET HEADERS
      BASE_DIRS ${PROJECT_SOURCE_DIR}
      FILES ${ARG_HEADERS}
    PUBLIC FILE_SET export_header TYPE HEADERS
      BASE_DIRS ${PROJECT_BINARY_DIR}
      FILES ${PROJECT_BINARY_DIR}/${ARG_EXPORT_HEADER})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})

  # The export name drops the namespace that the alias carries: Ostrel::frame_field is the
  # target Ostrel-Fenric_frame_field, exported as frame_field in the Ostrel:: set.
  string(REPLACE "::" ";" alias_parts "${ARG_ALIAS}")
  list(GET alias_parts 1 export_name)
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  ostrel_set_warnings(${target})
endfunction()

# ostrel_add_test(<name> SOURCES <files...> DEPS <targets...>)
#
# One GoogleTest executable, registered as one ctest test.
function(ostrel_add_test name)
  if(NOT OSTREL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  ostrel_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  # Idle OpenMP threads sleep instead of spinning, so that tests running side by side do not
  # starve each other.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "OMP_WAIT_POLICY=PASSIVE")
endfunction()

# ostrel_add_benchmark(<name> SOURCES <files...> DEPS <targets...>)
function(ostrel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  ostrel_set_warnings(${name})
endfunction()

# The Python modules are built into one folder, so that tests and scripts import them all
# (a module finds the surface types of another through pybind11's shared registry).
set(OSTREL_PYTHON_MODULE_DIR ${CMAKE_BINARY_DIR}/python)

# ostrel_add_python_module(<target> SOURCES <files...> DEPS <targets...>)
#
# A Python extension module, built into the modules' folder and installed into
# OSTREL_INSTALL_PYTHONDIR, from where it finds the installed shared libraries.
function(ostrel_add_python_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  pybind11_add_module(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  file(RELATIVE_PATH to_libraries
    ${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_PYTHONDIR}
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${OSTREL_PYTHON_MODULE_DIR}
    INSTALL_RPATH "$ORIGIN/${to_libraries}")
  ostrel_set_warnings(${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${OSTREL_INSTALL_PYTHONDIR} COMPONENT python)
endfunction()

# ostrel_add_python_test(<name> <tests folder>)
#
# Runs pytest on the interpreter the modules are built for, with the modules' folder on the
# path. Under the sanitizers the interpreter itself is not instrumented, so their run-times
# are preloaded; its own allocations at exit are not ours to report as leaks.
function(ostrel_add_python_test name folder)
  if(NOT OSTREL_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${folder})
  set(environment "PYTHONPATH=${OSTREL_PYTHON_MODULE_DIR}" "PYTHONDONTWRITEBYTECODE=1")
  if(OSTREL_SANITIZE)
    foreach(runtime asan ubsan)
      execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${runtime}.so
        OUTPUT_VARIABLE ${runtime}_library
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    endforeach()
    list(APPEND environment
      "LD_PRELOAD=${asan_library}:${ubsan_library}"
      "ASAN_OPTIONS=detect_leaks=0"
      "PYTHONMALLOC=malloc")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
