#!/usr/bin/env bash
# Builds the ten VST3 modules and installs them into ~/.vst3, or into the folder given.
#   scripts/build.sh [VST3_FOLDER]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"
destination="${1:-$HOME/.vst3}"

"$root/scripts/install-dependencies.sh"

export CCACHE_SLOPPINESS=time_macros
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCORVANE_VST3_INSTALL_DIR="$destination"
cmake --build "$build" --parallel "$(nproc)"
cmake --install "$build"

echo "Installed the Corvane VST3 modules into $destination"
