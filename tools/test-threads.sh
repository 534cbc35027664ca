#!/usr/bin/env bash
# Builds what runs threads with ThreadSanitizer into build-tsan/ and runs its tests there: the
# console program's worker threads (test_streamworkers works them hard; test_streaming runs the
# library and the program itself on files, pipes and standard input; test_dictionaryoption runs
# it with the dictionary, whose caches and speller the workers share; test_keepoption with the
# tokens decided, whose sorter and word lists they share). Only these targets are
# built, with the windows off. Any report of a data race, of a lock misused or of a thread leaked
# fails the test that made it. Arguments go to cmake (CI passes -DTAVROLIN_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
tests=(test_streamworkers test_streaming test_dictionaryoption test_keepoption)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTAVROLIN_TSAN=ON \
    -DTAVROLIN_BUILD_GUI=OFF -DTAVROLIN_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-tsan --parallel --target tavrolin-convert "${tests[@]}"
# Qt is not built with ThreadSanitizer: the futexes under its QMutex and QThread::wait are not
# seen, so what Qt's own threads do (QtTest's watchdog: wakes a condition, then is waited for)
# looked unordered. ignore_noninstrumented_modules leaves out the calls Qt's libraries make and
# keeps every call of this project's code, whose threads, locks and conditions are the standard
# library's. die_after_fork=0: QProcess forks the console program from the threaded test, and
# the child, which only runs Qt's code up to exec, would otherwise be stopped by the sanitizer.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 ignore_noninstrumented_modules=1"
export TAVROLIN_TEST_SCALE=${TAVROLIN_TEST_SCALE:-10}
ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" -R "^($(IFS='|'; echo "${tests[*]}"))\$"
