#!/usr/bin/env bash
# Runs lintian on the package that check-package.sh left in OUT_DIR; fails on any error, and on
# any note, pedantic ones included, on the copyright file.
# Exit 77 when lintian is not installed.
set -euo pipefail
out=$1
if ! command -v lintian > /dev/null; then
    echo "SKIP: lintian is not installed"
    exit 77
fi
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no package in $out" >&2; exit 1; }
# --fail-on error: warnings are shown (and listed with their reasons in the README) but pass.
lintian --fail-on error --info "${debs[0]}"
# The copyright file is machine-readable and states the licence: not even a pedantic tag on it.
pedantic=$(lintian --pedantic "${debs[0]}" || true)
if grep -i copyright <<< "$pedantic"; then
    echo "FAIL: lintian --pedantic has a note on the copyright file" >&2
    exit 1
fi
echo "PASS: lintian reports no errors and nothing on the copyright file"
