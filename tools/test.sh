#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite through CTest.
# Arguments go to cmake (CI passes -DTAVROLIN_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/build.sh -DTAVROLIN_BUILD_TESTS=ON -DTAVROLIN_BUILD_BENCH=ON "$@"
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
