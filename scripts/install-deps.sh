#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the data scripts need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang lld
  # llvm-symbolizer: sanitizer reports name functions, and leak suppressions match by them
  llvm
  libsdl2-dev libepoxy-dev libopenal-dev
  libvorbis-dev libogg-dev libtheora-dev
  libfreetype-dev libpng-dev libjpeg62-turbo-dev libwebp-dev
  libbox2d-dev libpugixml-dev libtinyxml-dev libboost-dev nlohmann-json3-dev
  libfontconfig-dev fonts-dejavu-core fonts-liberation
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxcb1-dev libxrandr-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0 xdotool
  # the X fonts that SDL's message box draws its text with
  xfonts-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
