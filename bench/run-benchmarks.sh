#!/usr/bin/env bash
# Builds Tavrolin, runs the run's benchmarks (bench_run: floors, cases, ratios, linearity) and
# compares tavrolin-convert as a whole process with bench/floor_process on 60 MB of input (the
# converter reads at most 64 MiB per input, as Open does),
# with peak memory. The inputs are generated in a temporary folder and removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/build.sh
build=${BUILD_DIR:-build}

echo "== bench_run"
"$build/bench/bench_run" --benchmark_min_time=0.5 "$@"

echo "== bench_settings (the standard table in a section full of other keys)"
"$build/bench/bench_settings"
if [ -x "$build/bench/bench_textbox" ]; then
    echo "== bench_textbox (long runs without break opportunities; the caret's blink)"
    "$build/bench/bench_textbox"
fi
echo
echo "== bench_live (keystroke to painted result, conversion as you type)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_live" --benchmark_min_time=0.5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The converter reads the settings store only to see whether a table is stored; keep it away
# from the user's own.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
bytes=${TAVROLIN_PROCESS_BYTES:-60000000}
"$build/bench/make_sample" latin "$bytes" >"$work/latin.txt"
"$build/bench/make_sample" russian "$bytes" >"$work/russian.txt"

# Best of three: seconds and peak resident kilobytes of one command.
measure() {
    local best_s="" best_kb=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err"
        read -r s kb <"$work/time"
        if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
        if [ -z "$best_kb" ] || [ "$kb" -gt "$best_kb" ]; then best_kb=$kb; fi
    done
    echo "$best_s $best_kb"
}

echo
echo "== whole process, $bytes bytes of input (best of 3 runs; peak RSS the largest)"
printf '%-28s %10s %10s %12s %14s\n' case seconds "x floor" "peak MB" "B/char extra"
for kind in latin russian; do
    direction=$([ "$kind" = latin ] && echo lr || echo rl)
    chars=$(python3 -c "import sys; print(len(open(sys.argv[1], encoding='utf-8').read()))" "$work/$kind.txt")
    read -r fs fkb < <(measure "$build/bench/floor_process" "$work/$kind.txt")
    read -r cs ckb < <(measure "$build/bin/tavrolin-convert" --default-table --direction "$direction" "$work/$kind.txt")
    : >"$work/empty.txt"
    read -r _ bkb < <(measure "$build/bin/tavrolin-convert" --default-table --direction "$direction" "$work/empty.txt")
    printf '%-28s %10s %10s %12s\n' "floor_process $kind" "$fs" "" "$((fkb / 1024))"
    # Memory beyond the source: peak minus the empty run's peak minus the source text itself
    # (two bytes per character), per source character.
    extra=$(awk "BEGIN{printf \"%.2f\", (($ckb - $bkb) * 1024 - 2 * $chars) / $chars}")
    ratio=$(awk "BEGIN{printf \"%.2f\", $fs / $cs}")
    printf '%-28s %10s %10s %12s %14s\n' "tavrolin-convert $direction" "$cs" "$ratio" "$((ckb / 1024))" "$extra"
done
