#!/usr/bin/env bash
# Configures and builds Tavrolin into build/ (or $BUILD_DIR) after installing what is missing:
# everything, tests and benchmarks included. With SETUP=run only what the two programs need is
# installed; the arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh "${SETUP:-all}"
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build" --parallel
