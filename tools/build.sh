#!/usr/bin/env bash
# Configures and builds Tavrolin into build/ (or $BUILD_DIR) after installing what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build" --parallel
