#!/usr/bin/env bash
# Checks what a user gets from `cmake --install`: installs a build into a temporary prefix,
# then checks that
# - the shared libraries export no internal symbol (scripts/check_exports.py), and their
#   sonames carry the package's major and minor version while the major version is 0;
# - every installed header compiles on its own;
# - find_package(OstrelFenric) finds the components it is asked for, setting
#   OstrelFenric_<component>_FOUND, and refuses an unknown one, naming it;
# - the host project examples/host configures with find_package(OstrelFenric), builds and
#   runs against the installed libraries only;
# - the installed Python modules import and flatten a surface.
#
#   scripts/check_install.sh <build folder> [<host build folder>]
set -euo pipefail

build_dir=$(cd "${1:?usage: $0 <build folder> [<host build folder>]}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
host_build=${2:-$work/host}
jobs=${JOBS:-$(nproc)}

cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"

echo "== exported symbols"
failed=0
include_dir=$prefix/include/ostrel_fenric
python3 "$root/scripts/check_exports.py" --headers "$include_dir" \
  "$prefix"/lib*/libLumivar_*.so "$prefix"/lib*/libOstrel-*.so || failed=1

echo "== sonames: major and minor version while the major version is 0"
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$prefix"/lib*/cmake/OstrelFenric/OstrelFenricConfigVersion.cmake)
major=${version%%.*}
minor=${version#*.}
minor=${minor%%.*}
expected=$major
if [[ "$major" == 0 ]]; then
  expected=$major.$minor
fi
for library in "$prefix"/lib*/libLumivar_*.so "$prefix"/lib*/libOstrel-*.so; do
  soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
  if [[ "$soname" != "$(basename "$library").$expected" ]]; then
    echo "FAILED: $(basename "$library") has the soname '$soname' for version $version"
    failed=1
  fi
done
echo "package version $version, soname version $expected"

echo "== every installed header compiles on its own"
find "$include_dir" -name '*.h' -printf '%P\n' | sort > "$work/headers"
compile_alone() {
  echo "#include \"$1\"" | c++ -std=c++17 -fsyntax-only -I"$include_dir" -x c++ -
}
export -f compile_alone
export include_dir
xargs -P "$jobs" -I{} bash -c 'compile_alone {} > /dev/null 2>&1 || echo {}' \
  < "$work/headers" > "$work/broken"
while read -r header; do
  echo "does not compile alone: $header"
  compile_alone "$header" 2>&1 | head -n 20 || true
  failed=1
done < "$work/broken"
echo "$(wc -l < "$work/headers") headers checked"

echo "== package components"
components=$work/components
mkdir -p "$components"
cat > "$components/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.23)
project(OstrelFenricComponents LANGUAGES CXX)
find_package(OstrelFenric CONFIG REQUIRED COMPONENTS ${COMPONENTS})
foreach(component IN LISTS COMPONENTS)
  if(NOT OstrelFenric_${component}_FOUND)
    message(FATAL_ERROR "OstrelFenric_${component}_FOUND is not set")
  endif()
endforeach()
CMAKE
find_components() {
  rm -rf "$components/build"
  cmake -S "$components" -B "$components/build" -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCOMPONENTS=$1" > "$components/log" 2>&1
}
for requested in "frame_field;scalar_function;surface" frame_field scalar_function surface; do
  if find_components "$requested"; then
    echo "ok:     COMPONENTS $requested found"
  else
    echo "FAILED: COMPONENTS $requested"
    cat "$components/log"
    failed=1
  fi
done
if find_components "surface;no_such_library"; then
  echo "FAILED: an unknown component was accepted"
  failed=1
elif grep -q "no_such_library" "$components/log"; then
  echo "ok:     an unknown component is refused by name"
else
  echo "FAILED: the refusal of an unknown component does not name it"
  cat "$components/log"
  failed=1
fi

echo "== host project against the installed package"
cmake -S "$root/examples/host" -B "$host_build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release > "$work/host-configure.log" || { cat "$work/host-configure.log"; exit 1; }
cmake --build "$host_build" --parallel "$jobs"
"$host_build/ostrel_host"

echo "== installed Python modules"
python_dir=$(find "$prefix" -name 'ostrel_fenric_py_surface*.so' -printf '%h\n' | head -n 1)
if [[ -z "$python_dir" ]]; then
  echo "the Python modules are not installed"
  exit 1
fi
PYTHONPATH=$python_dir python3 - <<'PYTHON'
import lumivar_py_mesh as mesh
import ostrel_fenric_py_surface as surface

surface.FenricSurface.initialize()
s = mesh.TriangulatedSurface3D.create()
for point in [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0.5)]:
    s.create_point(list(point))
s.create_triangle([0, 1, 2])
s.create_triangle([1, 3, 2])
s.compute_polygon_adjacencies()
surface.compute_LSCM_parameterization(s, "uv")
flat = surface.convert_surface3d_into_2d(s, "uv")
assert flat.nb_polygons() == 2, flat.nb_polygons()
print("ok:     Python: a surface flattened through the installed modules")
PYTHON

exit "$failed"
