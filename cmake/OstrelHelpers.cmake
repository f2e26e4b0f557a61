# Helpers shared by every target of the project.
include(GenerateExportHeader)

option(OSTREL_WERROR "Treat compiler warnings as errors" OFF)

if(OSTREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are set per target, never globally, so that third-party code is not affected.
function(ostrel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(OSTREL_SANITIZE)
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
#   SOURCES <files...> [PUBLIC <deps...>] [PRIVATE <deps...>])
#
# A shared library with hidden default visibility, a generated export header (included from
# the repository root like every other header) and its own warnings.
function(ostrel_add_library target)
  cmake_parse_arguments(ARG "" "ALIAS;EXPORT_HEADER;EXPORT_MACRO" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_ALIAS OR NOT ARG_EXPORT_HEADER OR NOT ARG_EXPORT_MACRO OR NOT ARG_SOURCES)
    message(FATAL_ERROR "ostrel_add_library(${target}): ALIAS, EXPORT_HEADER, EXPORT_MACRO and SOURCES are required")
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  add_library(${ARG_ALIAS} ALIAS ${target})
  string(MAKE_C_IDENTIFIER "${target}" base_name)
  generate_export_header(${target}
    BASE_NAME ${base_name}
    EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
    EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/${ARG_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}>)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${target} PROPERTIES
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
