#!/usr/bin/env bash
# Checks once that tavrolin-convert gives the same bytes for a large input through standard
# input (a pipe) as for the runs on its slices of about 1 MB split at line ends, one after the
# other. SIZE bytes (default 1,000,000,000) of Latin prose by bench/make_sample, in a temporary
# folder (it needs twice SIZE of room) that is removed afterwards. Prints the time and peak
# memory of the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bytes=${1:-1000000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config"
convert=("$build/bin/tavrolin-convert" --default-table)
"$build/bench/make_sample" latin "$bytes" >"$work/input"
mkdir "$work/slices"
split -C 1000000 -d -a 5 "$work/input" "$work/slices/slice"
slices=("$work"/slices/slice*)
echo "${#slices[@]} slices of at most 1,000,000 bytes, split at line ends"
whole=$(cat "$work/input" | "${convert[@]}" 2>/dev/null | sha256sum)
sliced=$(for p in "${slices[@]}"; do "${convert[@]}" "$p" 2>/dev/null; done | sha256sum)
echo "through standard input: $whole"
echo "by slices:              $sliced"
[ "$whole" = "$sliced" ] && echo "same bytes" || { echo "DIFFERENT"; exit 1; }
/usr/bin/time -f "whole run: %e s, peak %M KiB" sh -c "cat '$work/input' | ${convert[*]} >/dev/null 2>&1"
