#!/usr/bin/env bash
# Installs what building, running and testing Tavrolin needs on Debian 12, when it is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libgl-dev libxkbcommon-dev libx11-dev
    libbenchmark-dev wamerican
    clang libclang-rt-14-dev clang-format clang-tidy
    xvfb xauth xdotool xclip x11-utils imagemagick
    desktop-file-utils appstream
    groff-base man-db
    dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
