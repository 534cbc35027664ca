#!/usr/bin/env bash
# Redraws the icons, the toolbar images and the splash picture in resources/.
# Needs Qt 6 (Gui), the DejaVu fonts (fonts-dejavu-core) and ImageMagick for the Windows icon.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(dirname "$here")
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/draw-images" "$out"
convert "$out"/icons/tavrolin-16.png "$out"/icons/tavrolin-32.png "$out"/icons/tavrolin-48.png \
    "$out"/icons/tavrolin-256.png "$out"/windows/tavrolin.ico
