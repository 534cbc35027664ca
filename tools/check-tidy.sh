#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on the C++ files a change touches and fails on
# any finding. Which files:
#   tools/check-tidy.sh          those changed since the merge base with main; on main itself
#                                (CI after a landing), those changed since the last commit of
#                                main that is more than six hours old: a session's commits,
#                                and so all that the landing brings, are younger
#   tools/check-tidy.sh BASE     those changed since commit BASE
#   tools/check-tidy.sh --all    every file (about twenty minutes of one core)
# A changed header is checked through the .cpp of its name beside it, when there is one; the
# project's headers are checked as part of each file checked. Takes the compile commands of
# build/ (or $BUILD_DIR), building there first when they are missing (CI runs it after
# tools/test.sh has built there).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
build=${BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || BUILD_DIR=$build ./tools/build.sh

if [ "${1:-}" = --all ]; then
    changed=$(git ls-files '*.cpp' '*.h')
else
    base=${1:-}
    if [ -z "$base" ]; then
        base=$(git merge-base HEAD main 2>/dev/null || true)
        if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
            base=$(git rev-list -1 --first-parent --before='6 hours ago' HEAD || true)
        fi
    fi
    if [ -z "$base" ]; then
        changed=$(git ls-files '*.cpp' '*.h') # a first commit: everything is new
    else
        changed=$(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
    fi
fi

# The .cpp files to check: those changed and those beside a changed header, if they are built.
mapfile -t built < <(python3 -c 'import json, sys
for e in json.load(open(sys.argv[1])): print(e["file"])' "$build/compile_commands.json" | sort -u)
files=()
for f in $changed; do
    cpp=${f%.h}
    cpp=${cpp%.cpp}.cpp
    [ -f "$cpp" ] || continue
    path=$PWD/$cpp
    if printf '%s\n' "${built[@]}" | grep -qxF "$path" && ! printf '%s\n' "${files[@]}" | grep -qxF "$path"; then
        files+=("$path")
    fi
done
if [ ${#files[@]} -eq 0 ]; then
    echo "clang-tidy: no built C++ file changed."
    exit 0
fi
echo "clang-tidy: ${#files[@]} file(s)."
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet 2>/dev/null
echo "clang-tidy: no finding."
