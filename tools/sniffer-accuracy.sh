#!/usr/bin/env bash
# Measures the encoding sniffer on Russian paragraphs it was not built from: the Russian Debian
# FAQ (package debian-faq-ru) and the Russian Debian Developer's Reference (developers-reference-ru).
# The letter-pair table itself comes from fortunes-ru (tools/make-russian-bigrams.py).
#   apt-get install debian-faq-ru developers-reference-ru
#   tools/sniffer-accuracy.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target sniff_accuracy >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zcat /usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz >"$work/faq.txt"
cp /usr/share/developers-reference/ru/_sources/*.rst.txt "$work/"
"$build/bench/sniff_accuracy" "$work"/*
