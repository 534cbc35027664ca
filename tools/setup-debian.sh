#!/usr/bin/env bash
# Installs what Tavrolin needs on Debian 12, when it is missing.
#   setup-debian.sh run   what building and running the two programs needs (tools/start.sh)
#   setup-debian.sh       that and what the tests, the benchmarks and the package need
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libgl-dev libxkbcommon-dev libx11-dev libxcb1-dev libxcb-xtest0-dev libxcb-keysyms1-dev
    libhunspell-dev hunspell-ru hunspell-en-us
)
case "${1:-all}" in
    run) ;;
    all)
        packages+=(
            libbenchmark-dev wamerican icu-devtools
            clang libclang-rt-14-dev clang-format clang-tidy
            xvfb xauth xdotool xclip x11-utils imagemagick
            tk featherpad mousepad
            dbus-x11 at-spi2-core python3-pyatspi
            desktop-file-utils appstream
            groff-base man-db
            dpkg-dev lintian
            # The completion's shell; glibc's locale sources (the tests make ru_RU.UTF-8 with
            # localedef) and its messages in Russian, for the system's reasons in the user's language.
            bash-completion locales libc-l10n
        )
        ;;
    *)
        echo "usage: $0 [run|all]" >&2
        exit 2
        ;;
esac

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
