#!/usr/bin/env bash
# Installs the Debian packages that building Ornivel needs, only those that are
# missing; runs apt-get update once before the first install. Works as root or
# through sudo. With --fuzz it also installs clang, its fuzzer runtime and the
# symbolizer that names the functions in a sanitizer's report.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libfreeimage-dev libxml2-dev libpcre2-dev libicu-dev zlib1g-dev libcurl4-openssl-dev libpng-dev
  libjpeg62-turbo-dev libgif-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-dejavu-core
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
