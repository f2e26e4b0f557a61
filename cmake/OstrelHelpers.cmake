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

# While the major version is 0, a minor version may break the interface: the shared libraries'
# soname carries both numbers, and the package's version file accepts only the same minor.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(OSTREL_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(OSTREL_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(OSTREL_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(OSTREL_VERSION_COMPATIBILITY SameMajorVersion)
endif()

# Warnings and floating-point semantics are set per target, never globally, so that
# third-party code is not affected. Every target of the project goes through here.
#
# Contraction is off: whether a * b + c is rounded once or twice must not change a result.
# GCC fuses across expressions in C++ whatever the -std, and Clang within one, on any target
# with FMA such as -march=native; Clang's constant folding fuses on every target. Degenerate
# facets and box tests compare such results exactly.
function(ostrel_set_compile_options target)
  if(MSVC)
    # /fp:precise contracts only with /fp:contract from Visual Studio 2022 on; older
    # versions may contract under /arch:AVX2, where only /fp:strict stops it.
    if(MSVC_VERSION LESS 1930)
      target_compile_options(${target} PRIVATE /fp:strict)
    else()
      target_compile_options(${target} PRIVATE /fp:precise)
    endif()
    target_compile_options(${target} PRIVATE /W4)
    if(OSTREL_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  if(NOT OSTREL_GNU_LIKE)
    return()
  endif()
  target_compile_options(${target} PRIVATE -ffp-contract=off -Wall -Wextra -Wpedantic)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 reports its own AVX-512 intrinsics as uninitialised wherever they are inlined.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/gcc_intrinsics_warnings.h")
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
#   EXPORT_MACRO <macro name ending with _API, e.g. LUMIVAR_BASIC_API>
#   [INTERNAL <namespace::name>]
#   HEADERS <public headers, from the current folder>
#   SOURCES <files...> [PUBLIC <deps...>] [PRIVATE <deps...>])
#
# A shared library with hidden default visibility, a generated export header (included from
# the repository root like every other header), its own compile options, and its public
# headers installed with it. Only what the export macro marks is exported. The header also
# defines the export macro's name with _NO_EXPORT in place of _API: classes nested in an
# exported class share its visibility unless they are declared with it.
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
  if(NOT ARG_EXPORT_MACRO MATCHES "_API$")
    message(FATAL_ERROR "ostrel_add_library(${target}): EXPORT_MACRO must end with _API")
  endif()
  string(REGEX REPLACE "_API$" "_NO_EXPORT" no_export_macro "${ARG_EXPORT_MACRO}")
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
    ostrel_set_compile_options(${objects})
    add_library(${target} SHARED $<TARGET_OBJECTS:${objects}>)
  else()
    add_library(${target} SHARED ${ARG_SOURCES})
  endif()
  add_library(${ARG_ALIAS} ALIAS ${target})

  generate_export_header(${target}
    BASE_NAME ${base_name}
    EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
    NO_EXPORT_MACRO_NAME ${no_export_macro}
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
    SOVERSION ${OSTREL_SOVERSION}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  ostrel_set_compile_options(${target})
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
  ostrel_set_compile_options(${name})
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
  ostrel_set_compile_options(${name})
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
  ostrel_set_compile_options(${target})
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
    # GCC's run-times are libasan and libubsan; Clang's shared AddressSanitizer run-time
    # holds its UndefinedBehaviorSanitizer too.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      set(runtimes clang_rt.asan-${CMAKE_SYSTEM_PROCESSOR})
    else()
      set(runtimes asan ubsan)
    endif()
    set(preload)
    foreach(runtime IN LISTS runtimes)
      execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${runtime}.so
        OUTPUT_VARIABLE runtime_library
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND preload ${runtime_library})
    endforeach()
    list(JOIN preload ":" preload)
    list(APPEND environment
      "LD_PRELOAD=${preload}"
      "ASAN_OPTIONS=detect_leaks=0"
      "PYTHONMALLOC=malloc")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
