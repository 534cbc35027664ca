#!/usr/bin/env bash
# Installs what building and running the programs needs, builds the programs tavrolin and
# tavrolin-convert (no tests, no benchmarks), and starts tavrolin.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP=run ./tools/build.sh -DTAVROLIN_BUILD_TESTS=OFF -DTAVROLIN_BUILD_BENCH=OFF
exec ./build/bin/tavrolin "$@"
