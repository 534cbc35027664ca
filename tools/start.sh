#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrolin.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/build.sh
exec ./build/bin/tavrolin "$@"
