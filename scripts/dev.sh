#!/usr/bin/env bash
# Sets up, builds and runs Vantro on Debian 12.
#   scripts/dev.sh run    install what is missing, build, start Vantro
#   scripts/dev.sh test   install what is missing, build, run every test with ctest
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
run | test) ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    libqt6svg6 fonts-dejavu-core)
if [ "$mode" = test ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
        clang-format desktop-file-utils appstream xvfb xauth)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" </dev/null
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_BUILD_TESTS="$([ "$mode" = test ] && echo ON || echo OFF)"
cmake --build build -j "$jobs"

if [ "$mode" = run ]; then
    exec build/vantro
fi

cd build
ctest --output-on-failure -j "$jobs"
