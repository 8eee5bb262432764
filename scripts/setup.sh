#!/usr/bin/env bash
# Installs the Debian packages the suite needs (only those missing) and
# builds it into build/. Sourced by ./run and ./test.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$top/build}")

# The Debian packages, one list per purpose. ./run installs run_packages;
# ./test and CI install test_packages as well.
#   run_packages   building the three programs and running them on a desktop,
#                  and the README's next steps: setcap (libcap2-bin) and
#                  cpack -G DEB, which needs file
#   test_packages  the tests, benchmarks, fuzz targets and packaging checks
# Names that exist on Debian 12 and 13 alike: clang and libclang-rt-dev are
# LLVM 14 on 12 and 19 on 13; libclang-rt holds the fuzzer runtime on both.
run_packages=(
  build-essential cmake ninja-build pkg-config git file libcap2-bin
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-serialport-dev libgl-dev
  libx11-dev libxi-dev
  libsodium-dev libcups2-dev libssl-dev libglib2.0-dev libexpat1-dev libsecret-1-dev
  fonts-dejavu-core fonts-liberation2
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool trayer imagemagick
  rdate xinetd util-linux
  python3 python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-daemon openbox
  python3-vobject python3-cryptography
  desktop-file-utils appstream lintian dpkg-dev man-db fakeroot
  chrony python3-dbusmock
  clang libclang-rt-dev
  socat sxhkd
  cups-daemon cups-client poppler-utils
  xdg-desktop-portal python3-dbus python3-gi dbus-bin libglib2.0-bin
  openssl
  radicale vdirsyncer gnome-keyring libsecret-tools
  libsm-dev libice-dev
  kwin-wayland xdg-desktop-portal-kde qtwayland5 plasma-wayland-protocols libwayland-dev libwayland-bin
  qt6-wayland xwayland
)

# Every build honours CMAKE_BUILD_PARALLEL_LEVEL (cmake --build, the presets)
# and, for the tests, CTEST_PARALLEL_LEVEL; both default to the core count.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}

# True when apt's package lists are missing or a day old: installing from
# them would fail ("Unable to locate package") or fetch withdrawn versions.
lists_stale() {
  local lists
  eval "$(apt-config shell lists Dir::State::lists/d)"
  [ -z "$(find "${lists:-/var/lib/apt/lists/}" -maxdepth 1 -name '*Packages*' -mmin -1440 2>/dev/null)" ]
}

# run_step LOG TEXT COMMAND...: one line for the step; the command's output
# goes to LOG, which is named if the step fails.
run_step() {
  local log=$1 text=$2
  shift 2
  echo "$text"
  if ! "$@" >>"$log" 2>&1; then
    echo "$text failed; the full log is $log" >&2
    return 1
  fi
}

# install_missing [run|test]: installs the packages of that purpose (test
# includes run) that are not installed yet.
install_missing() {
  local wanted=("${run_packages[@]}")
  [ "${1:-run}" = test ] && wanted+=("${test_packages[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local update=false
  lists_stale && update=true
  local line="apt-get install --no-install-recommends ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
      $update && echo "  apt-get update" >&2
      echo "  $line" >&2
      return 1
    fi
    sudo=(sudo)
    # Asked first, so a refusal is said with its reason, not hidden in a log.
    local refusal
    if ! refusal=$(sudo -v 2>&1); then
      refusal=$(printf '%s\n' "$refusal" | sed -e 's/^sudo: //' -e 's/  *This incident.*//' | grep . | tail -n 1)
      echo "sudo refused to install the missing Debian packages: ${refusal:-no reason given}" >&2
      echo "Missing: ${missing[*]}. As root, run:" >&2
      $update && echo "  apt-get update" >&2
      echo "  $line" >&2
      return 1
    fi
  fi
  local log
  log=$(mktemp --tmpdir kelmar-setup.XXXXXX.log)
  # sudo starts apt-get with a clean environment: the front end is passed
  # on its command line, so debconf never stops to ask.
  if { $update && ! run_step "$log" "Updating the package lists" "${sudo[@]}" apt-get update; } ||
     ! run_step "$log" "Installing ${#missing[@]} packages: ${missing[*]}" \
         "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
         apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "Could not install the missing Debian packages. Install them with:" >&2
    $update && echo "  ${sudo[*]}${sudo:+ }apt-get update" >&2
    echo "  ${sudo[*]}${sudo:+ }$line" >&2
    return 1
  fi
  rm -f "$log"
}

# start_program NAME: runs a built program from the home folder, as the
# desktop's menu does, so the files it keeps in the folder it starts in
# (the launcher's key.bok) never land in the source tree.
start_program() {
  cd "$HOME"
  exec "$build/bin/$1"
}

# build_suite [run|test] [cmake --build options]: configures build/ once
# (without the tests for run) and then leaves configuring to the build,
# which re-runs cmake only when a CMakeLists.txt changed: a build with
# nothing changed compiles and links nothing, so a capability granted with
# setcap stays on the programs.
build_suite() {
  local purpose=${1:-run}
  shift || true
  local testing=OFF
  [ "$purpose" = test ] && testing=ON
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # Ninja checks a built tree in a tenth of a second where make takes two,
    # so a second ./run starts at once. A tree made before keeps its generator.
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing >/dev/null
  elif [ $testing = ON ] && ! grep -qx 'BUILD_TESTING:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -B "$build" -DBUILD_TESTING=ON >/dev/null
  fi
  cmake --build "$build" "$@"
}
