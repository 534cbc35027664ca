#!/usr/bin/env bash
# Builds Tavrolin, runs the run's benchmarks (bench_run: floors, cases, ratios, linearity) and
# the slice converters' (bench_codec), then measures tavrolin-convert as a whole process, side by
# side with bench/floor_process, cat and (when installed: Debian's icu-devtools) ICU's uconv on
# 10 MB of prose (Latin to Cyrillic also with --dictionary), and by size from 1 MB up, with peak memory. The inputs are generated in a
# temporary folder and removed afterwards.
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
echo "== bench_codec"
"$build/bench/bench_codec" --benchmark_min_time=0.5
echo "== bench_sniff (the encoding decision and decoding, per MB)"
"$build/bench/bench_sniff" --benchmark_min_time=0.5
echo "== bench_wordcapitals (capitals by word on one word of 10^5 to 10^7 capitals, per MB)"
"$build/bench/bench_wordcapitals" --benchmark_min_time=0.5
echo "== bench_badinput (huge and hostile Symbols.ini files and documents)"
"$build/bench/bench_badinput"
echo "== table_memory (the heap of a compiled additional table, per pair)"
"$build/bench/table_memory"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The converter reads the settings store only to see whether a table is stored; keep it away
# from the user's own.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
convert="$build/bin/tavrolin-convert --default-table"
ptime=bench/ptime.py
runs=${TAVROLIN_PROCESS_RUNS:-5}
# Inputs without an extension: plain text, which streams (".txt" would be read whole).
"$build/bench/make_sample" latin 10000000 >"$work/latin10"
"$build/bench/make_sample" russian 10000000 >"$work/russian10"

echo
echo "== whole process on 10 MB of prose (median of $runs runs; peak RSS the largest)"
printf '%-44s %9s %9s %9s\n' command seconds "peak MiB" "x cat"
row() { # name, then ptime's arguments
    local name=$1
    shift
    read -r s kb < <("$ptime" "$runs" "$@")
    printf '%-44s %9s %9s %9s\n' "$name" "$s" "$((kb / 1024))" "$(awk "BEGIN{printf \"%.1f\", $s / $cat_s}")"
    last_s=$s
}
for kind in latin russian; do
    direction=$([ "$kind" = latin ] && echo lr || echo rl)
    read -r cat_s cat_kb < <("$ptime" "$runs" -- cat "$work/${kind}10")
    printf '%-44s %9s %9s %9s\n' "cat $kind" "$cat_s" "$((cat_kb / 1024))" 1.0
    row "floor_process $kind" -- "$build/bench/floor_process" "$work/${kind}10"
    row "tavrolin-convert -d $direction" -- $convert -d "$direction" "$work/${kind}10"
    ours=$last_s
    row "tavrolin-convert -d $direction, standard input" --in "$work/${kind}10" -- $convert -d "$direction"
    row "tavrolin-convert -d $direction --report FILE" -- $convert -d "$direction" -r "$work/report" "$work/${kind}10"
    rm -f "$work/report"
    if command -v taskset >/dev/null; then
        # One core, as `taskset -c N` gives it (the last this shell may use): the program then
        # starts no thread. Its "x cat" is against cat on the same core.
        core=$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')
        read -r pinned_cat_s _ < <("$ptime" "$runs" -- taskset -c "$core" cat "$work/${kind}10")
        read -r s kb < <("$ptime" "$runs" -- taskset -c "$core" $convert -d "$direction" "$work/${kind}10")
        printf '%-44s %9s %9s %9s\n' "tavrolin-convert -d $direction, one core" "$s" "$((kb / 1024))" \
            "$(awk "BEGIN{printf \"%.1f\", $s / $pinned_cat_s}")"
    fi
    if command -v uconv >/dev/null; then
        transform=$([ "$kind" = latin ] && echo Latin-Russian/BGN || echo Russian-Latin/BGN)
        row "uconv -x $transform" -- uconv -x "$transform" "$work/${kind}10"
        echo "   tavrolin-convert is $(awk "BEGIN{printf \"%.1f\", $last_s / $ours}") times as fast as uconv"
        uconv_s=$last_s
    fi
    if [ "$kind" = latin ] && $convert -D </dev/null >/dev/null 2>&1; then
        row "tavrolin-convert -d lr --dictionary" -- $convert -d lr -D "$work/latin10"
        [ -n "${uconv_s:-}" ] &&
            echo "   with --dictionary it is $(awk "BEGIN{printf \"%.1f\", $uconv_s / $last_s}") times as fast as uconv"
    fi
done

# Cost and peak memory by size, standard input from a file and through a pipe. Sizes in MB;
# TAVROLIN_PROCESS_SIZES="1 100 1000" adds the gigabyte (it needs 3 GB of room in the temporary
# folder).
echo
echo "== Latin to Cyrillic by size (median of 3; report off unless said)"
printf '%-34s %9s %9s %12s\n' case seconds "peak MiB" "ns per byte"
for mb in ${TAVROLIN_PROCESS_SIZES:-1 100}; do
    "$build/bench/make_sample" latin "$((mb * 1000000))" >"$work/in"
    for how in file pipe; do
        if [ "$how" = file ]; then
            read -r s kb < <("$ptime" 3 -- $convert "$work/in")
        else
            read -r s kb < <("$ptime" 3 -- sh -c "cat '$work/in' | $convert")
        fi
        printf '%-34s %9s %9s %12s\n' "$mb MB, $how" "$s" "$((kb / 1024))" \
            "$(awk "BEGIN{printf \"%.2f\", $s * 1000 / $mb}")"
    done
    read -r s kb < <("$ptime" 1 -- $convert -r /dev/null "$work/in")
    printf '%-34s %9s %9s %12s\n' "$mb MB, --report /dev/null" "$s" "$((kb / 1024))" \
        "$(awk "BEGIN{printf \"%.2f\", $s * 1000 / $mb}")"
    rm -f "$work/in"
done
