#!/usr/bin/env bash
# Sets up a fresh Debian machine, configures and builds the project, then runs the tests or
# the demo.
#
#   scripts/build.sh test    install what is missing, build, run every test (ctest)
#   scripts/build.sh demo    install what is missing, build, run the demo
#
# Environment: BUILD_DIR (default: build), BUILD_TYPE (default: RelWithDebInfo),
# CMAKE_ARGS (extra configure arguments), JOBS (default: the number of cores), CXX (the
# compiler of a new build folder; with clang++, Clang, its OpenMP and its sanitizer run-times
# are installed too).
set -euo pipefail

mode=${1:-}
if [[ "$mode" != "test" && "$mode" != "demo" ]]; then
  echo "usage: $0 test|demo" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
build_type=${BUILD_TYPE:-RelWithDebInfo}
jobs=${JOBS:-$(nproc)}

packages=(
  build-essential cmake ninja-build pkg-config
  libeigen3-dev libabsl-dev libtbb-dev libnanoflann-dev libspdlog-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pybind11-dev python3 python3-dev python3-pytest
)
compiler=${CXX:-c++}
if [[ "${CMAKE_ARGS:-}" =~ CMAKE_CXX_COMPILER=([^[:space:]]+) ]]; then
  compiler=${BASH_REMATCH[1]}
fi
if [[ "$(basename "$compiler")" == clang* ]]; then
  packages+=(clang libomp-dev libclang-rt-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# shellcheck disable=SC2086
cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="$build_type" \
  -DPython_EXECUTABLE=/usr/bin/python3 \
  ${CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$jobs"

# Idle OpenMP threads sleep instead of spinning: on a machine shared with other work, spinning
# threads make the solvers many times slower.
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}

if [[ "$mode" == "test" ]]; then
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"
else
  if [[ ! -x "$build_dir/bin/ostrel_demo" ]]; then
    echo "The demo is not built yet." >&2
    exit 1
  fi
  "$build_dir/bin/ostrel_demo"
fi
