#!/usr/bin/env bash
# Builds Tavrolin with the windows off (TAVROLIN_BUILD_GUI=OFF: no src/gui, no src/app, no Qt Gui
# or Widgets) into build-nogui/, that is the core, the console program and their tests, and runs
# those tests: the core and the console program must build and pass without a window system.
# Arguments go to cmake (CI passes -DTAVROLIN_WERROR=ON). Built at -O1 without debug information,
# which compiles quickest; the random and large cases are a tenth of their usual size
# (TAVROLIN_TEST_SCALE), as the normal suite runs them at full size on the same code.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
cmake -S . -B build-nogui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
    -DTAVROLIN_BUILD_GUI=OFF -DTAVROLIN_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-nogui --parallel
export TAVROLIN_TEST_SCALE=${TAVROLIN_TEST_SCALE:-10}
ctest --test-dir build-nogui --output-on-failure --parallel "$(nproc)"
