#!/usr/bin/env bash
# Measures the word accuracy of Latin to Cyrillic with and without --dictionary on Russian prose
# that none of the program's statistics are built from: Debian's Russian manual pages
# (manpages-ru), their text without markup. The prose is written in five ways: the standard
# table (by the program's own Cyrillic to Latin), passport, translit, BGN/PCGN and chat
# (tools/write-latin.py); each is converted back with -d lr -t, with and without --dictionary,
# and its words are compared with the prose's, ignoring letter case.
#   tools/dictionary-accuracy.sh [BUILD_DIR]
# With PROSE=held-out, the prose is instead the documents of fortunes-ru and
# developers-reference-ru that the word statistics leave out (tools/make-russian-words.py), for
# measuring while tuning without looking at the manual pages.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
convert="$build/bin/tavrolin-convert -t"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config"

# The prose: every line of the manual pages' text with at least four Russian words and no
# Latin letter, so that each of its words is a Russian word to read back.
prose() {
    if [ "${PROSE:-}" = held-out ]; then
        tools/make-russian-words.py --held-out
        return
    fi
    for page in /usr/share/man/ru/man*/*.gz; do
        MANWIDTH=2000 man --nh --nj -E UTF-8 -l "$page" 2>/dev/null | col -bx || true
    done
}
prose | python3 -c '
import re, sys
seen = set()
for line in sys.stdin:
    line = " ".join(line.split())
    if re.search("[A-Za-z]", line) or len(re.findall("[а-яёА-ЯЁ]+", line)) < 4 or line in seen:
        continue
    seen.add(line)
    print(line)
' >"$work/russian"
echo "prose: $(wc -l <"$work/russian") lines, $(wc -w <"$work/russian") words"

$convert -d rl "$work/russian" >"$work/standard" 2>/dev/null
for way in passport translit bgn chat; do
    tools/write-latin.py "$way" <"$work/russian" >"$work/$way"
done

score() { # reference, result: percentage of the reference's Russian words given exactly
    python3 - "$1" "$2" <<'PY'
import re, sys
ref = open(sys.argv[1], encoding="utf-8").read().split()
out = open(sys.argv[2], encoding="utf-8").read().split()
strip = lambda w: w.strip(".,;:!?()[]«»\"'`-—…").lower()
words = right = 0
for r, o in zip(ref, out):
    if not re.search("[а-яё]", r.lower()):
        continue
    words += 1
    right += strip(r) == strip(o)
print(f"{100.0 * right / max(words, 1):.1f}")
PY
}
printf '%-10s %10s %10s\n' way table dictionary
for way in standard passport translit bgn chat; do
    $convert "$work/$way" >"$work/$way.table" 2>/dev/null
    $convert -D "$work/$way" >"$work/$way.dict" 2>/dev/null
    printf '%-10s %10s %10s\n' "$way" "$(score "$work/russian" "$work/$way.table")" \
        "$(score "$work/russian" "$work/$way.dict")"
done
if [ -n "${KEEP:-}" ]; then cp -r "$work" "$KEEP"; fi
