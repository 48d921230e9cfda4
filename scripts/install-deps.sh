#!/usr/bin/env bash
# Installs the Debian 12 packages the game and its tests need, only those that are missing.
#   --arm64  also the cross compiler, the arm64 development packages (Debian multiarch),
#            qemu-user-static, and Bullet's Debian source unpacked in build/deps/bullet, for the
#            ARM64 build and its emulated tests (scripts/test-arm64.sh).
set -euo pipefail

arm64=0
for arg in "$@"; do
  case "$arg" in
    --arm64) arm64=1 ;;
    *) echo "usage: $0 [--arm64]" >&2; exit 2 ;;
  esac
done

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libbullet-dev librecast-dev libopenal-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libcpp-httplib-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-core fonts-dejavu-core
  libegl-mesa0 libgl1-mesa-dri libgles-dev libegl-dev
  libpng-dev libhiredis-dev redis-server espeak-ng clang-format fonts-noto-color-emoji
)

# The libraries the game links, for the arm64 side of the multiarch system; the cross compiler
# and the emulator run on this machine. Bullet is not among them: Debian compiled its arm64 copy
# with fused multiply-add, so the arm64 build compiles Bullet's source itself.
arm64_libraries=(
  libsdl2-dev librecast-dev libopenal-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  libcurl4-openssl-dev libsqlite3-dev libcpp-httplib-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-mesa0 libgl1-mesa-dri libgles-dev libegl-dev
  libpng-dev libhiredis-dev
)
if [ "$arm64" -eq 1 ]; then
  packages+=(crossbuild-essential-arm64 qemu-user-static dpkg-dev)
  for p in "${arm64_libraries[@]}"; do packages+=("$p:arm64"); done
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

need_root() {
  if [ ${#sudo_cmd[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
    echo "need root or sudo to $1" >&2
    exit 1
  fi
}
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  need_root "install: ${missing[*]}"
  if [ "$arm64" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Bullet's source at the version whose x86-64 library the native build links, so both builds run
# the same physics code (cmake/BulletFromSource.cmake).
if [ "$arm64" -eq 1 ]; then
  dest="$(cd "$(dirname "$0")/.." && pwd)/build/deps/bullet"
  if [ ! -f "$dest/src/btBulletDynamicsAll.cpp" ]; then
    version=$(dpkg-query -W -f='${Version}\n' libbullet-dev | head -n 1)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    if ! (cd "$work" && apt-get source -qq --download-only "bullet=$version" >/dev/null 2>&1); then
      echo "Adding Debian's source archive (deb-src) to fetch Bullet's source"
      need_root "add a deb-src entry"
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/taxi-debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
      "${sudo_cmd[@]}" apt-get update -qq
      (cd "$work" && apt-get source -qq --download-only "bullet=$version")
    fi
    mkdir -p "$(dirname "$dest")"
    rm -rf "$dest"
    dpkg-source --no-check -x "$work"/bullet_*.dsc "$dest" >/dev/null
    echo "Bullet $version source in $dest"
  fi
fi
