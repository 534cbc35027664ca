#!/usr/bin/env bash
# Builds the Debian package tavrolin_VERSION-1_ARCH.deb in build-deb/ (or $BUILD_DIR): a release
# build for /usr with Debian's hardening flags, without tests and benchmarks, packed by cpack and
# checked by lintian, which fails the script on an error. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
build=${BUILD_DIR:-build-deb}

# The flags Debian builds its own packages with, bindnow included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTAVROLIN_BUILD_TESTS=OFF -DTAVROLIN_BUILD_BENCH=OFF "$@"
cmake --build "$build" --parallel
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/*.deb)
dpkg-deb -I "$deb"
if command -v lintian > /dev/null; then
    lintian --fail-on error --info "$deb"
fi
echo "$deb"
