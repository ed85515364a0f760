#!/usr/bin/env bash
# Builds everything (if needed) and runs every test; editors and hosts get a virtual display.
#   scripts/test.sh [extra ctest arguments]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-dependencies.sh"

export CCACHE_SLOPPINESS=time_macros
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
cmake --build "$build" --parallel "$(nproc)"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
