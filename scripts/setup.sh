#!/usr/bin/env bash
# Installs the Debian packages the suite needs (only those missing) and
# builds it into build/. Sourced by ./run and ./test.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$top/build}")

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-serialport-dev libgl-dev
  libx11-dev libxi-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool trayer imagemagick
  rdate xinetd util-linux fonts-dejavu-core
  python3 python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-daemon openbox
  python3-vobject
  desktop-file-utils
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  libsodium-dev socat
  cups-daemon cups-client poppler-utils fonts-liberation2 libcups2-dev
  libglib2.0-dev libexpat1-dev libsecret-1-dev radicale vdirsyncer gnome-keyring dbus-bin openssl
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install --no-install-recommends ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
      echo "  $line" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  # sudo starts apt-get with a clean environment: the front end is passed
  # on its command line, so debconf never stops to ask.
  if ! "${sudo[@]}" apt-get update -qq ||
     ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
         apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "Could not install the missing Debian packages. Install them with:" >&2
    echo "  ${sudo[*]}${sudo:+ }$line" >&2
    return 1
  fi
}

# start_program NAME: runs a built program from the home folder, as the
# desktop's menu does, so the files it keeps in the folder it starts in
# (the launcher's key.bok) never land in the source tree.
start_program() {
  cd "$HOME"
  exec "$build/bin/$1"
}

build_suite() {
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" "$@"
}
