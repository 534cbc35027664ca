#!/usr/bin/env bash
# Runs lintian on the package that check-package.sh left in OUT_DIR; fails on any error.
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
echo "PASS: lintian reports no errors"
