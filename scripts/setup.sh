#!/usr/bin/env bash
# Installs every package the build and the tests need, on Debian 12. Idempotent.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libqrcodegencpp-dev libyaml-cpp-dev uuid-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb xdotool x11-utils fonts-dejavu-core
  imagemagick zbar-tools python3
  osslsigncode openssl libssl-dev nsis
)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  sudo_ apt-get update -q
  sudo_ apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Sources of the QR library for the Windows build (Debian packages it for Linux only).
deps="$(cd "$(dirname "$0")/.." && pwd)/build/deps"
mkdir -p "$deps"
source_lists() {
  local src_list=/etc/apt/sources.list.d/quillmar-deb-src.sources
  if [ ! -f "$src_list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo_ tee "$src_list" >/dev/null
    sudo_ apt-get update -q
  fi
}
if [ ! -f "$deps/qrcodegen/cpp/qrcodegen.cpp" ]; then
  source_lists
  tmp="$(mktemp -d)"
  (cd "$tmp" && apt-get source --download-only --tar-only qr-code-generator >/dev/null)
  rm -rf "$deps/qrcodegen" && mkdir -p "$deps/qrcodegen"
  tar -xzf "$tmp"/qr-code-generator_*.orig.tar.gz -C "$deps/qrcodegen" --strip-components=1
  rm -rf "$tmp"
fi

# Sources of the YAML library for the Windows build, the same way.
if [ ! -f "$deps/yaml-cpp/src/parse.cpp" ]; then
  source_lists
  tmp="$(mktemp -d)"
  (cd "$tmp" && apt-get source --download-only --tar-only yaml-cpp >/dev/null)
  rm -rf "$deps/yaml-cpp" && mkdir -p "$deps/yaml-cpp"
  tar -xf "$tmp"/yaml-cpp_*.orig.tar.* -C "$deps/yaml-cpp" --strip-components=1
  rm -rf "$tmp"
fi

# Complete UI Automation headers for the Windows build (mingw-w64's are incomplete).
if [ ! -f "$deps/uia/include/uiautomationclient.h" ]; then
  tmp="$(mktemp -d)"
  (cd "$tmp" && apt-get download libwine-dev >/dev/null && dpkg-deb -x libwine-dev_*.deb x)
  mkdir -p "$deps/uia/include"
  cp "$tmp"/x/usr/include/wine/wine/windows/uiautomation{client,core,coreapi}.h "$deps/uia/include/" 2>/dev/null || true
  rm -rf "$tmp"
fi
echo "setup: all packages present"
