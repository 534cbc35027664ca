#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs it; any sanitizer report fails a test and so the script. The build keeps
# the debug checks (Q_ASSERT) but is optimised a little (-O1, as the sanitizers' authors advise),
# which makes it several times faster than -O0 with the same reports. The sanitizers still make
# the code several times slower, so the random and large cases are a tenth of their usual size
# (TAVROLIN_TEST_SCALE; each stays past every limit it tests); the fuzz corpora are replayed whole.
# Arguments go to cmake (CI passes -DTAVROLIN_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTAVROLIN_SANITIZE=ON \
    -DTAVROLIN_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-asan --parallel
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$PWD/tools/asan.supp
export TAVROLIN_TEST_SCALE=${TAVROLIN_TEST_SCALE:-10}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
