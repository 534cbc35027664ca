#!/usr/bin/env bash
# Builds the Debian package from the already built tree, lists it, unpacks it into a temporary
# folder and runs the unpacked programs. Run by CTest as
#   check-package.sh CPACK_CONFIG OUT_DIR CHANGELOG VERSION HAS_GUI HAS_CONVERT
# and leaves the package in OUT_DIR for the lintian test. Exit 77 when a tool is missing.
set -euo pipefail
config=$1 out=$2 changelog=$3 version=$4 has_gui=$5 has_convert=$6

for tool in cpack dpkg-deb dpkg dpkg-shlibdeps dpkg-parsechangelog; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$config" -B "$out" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $out, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $deb"

# The package's version is the top entry of its changelog.
package_version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
[ "$package_version" = "$changelog_version" ] ||
    fail "package version $package_version, changelog's top entry $changelog_version: add a changelog entry"
[ "${package_version%-*}" = "$version" ] || fail "package version $package_version for project version $version"
for field in Section Priority Maintainer Depends Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done

listing=$(dpkg-deb -c "$deb")
echo "$listing"
expect=(
    ./usr/share/tavrolin/Symbols.ini
    ./usr/share/doc/tavrolin/copyright
    ./usr/share/doc/tavrolin/changelog.Debian.gz
)
if [ "$has_convert" = 1 ]; then
    expect+=(./usr/bin/tavrolin-convert ./usr/share/man/man1/tavrolin-convert.1.gz)
fi
if [ "$has_gui" = 1 ]; then
    expect+=(
        ./usr/bin/tavrolin
        ./usr/share/man/man1/tavrolin.1.gz
        ./usr/share/applications/io.github.kestrovar.Tavrolin.desktop
        ./usr/share/metainfo/io.github.kestrovar.Tavrolin.metainfo.xml
        ./usr/share/icons/hicolor/scalable/apps/io.github.kestrovar.Tavrolin.svg
    )
    for size in 16 32 48 256; do
        expect+=("./usr/share/icons/hicolor/${size}x${size}/apps/io.github.kestrovar.Tavrolin.png")
    done
fi
for path in "${expect[@]}"; do
    grep -q -F -x -e "$path" <(awk '{print $6}' <<< "$listing") || fail "$path is not in the package"
done
# Everything belongs to root and nothing is writable by others.
if awk '$2 != "root/root" || substr($1, 9, 1) == "w"' <<< "$listing" | grep -q .; then
    fail "files not owned by root or writable by others"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
# The unpacked programs must not find settings of the user who runs the test.
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share"
export LC_ALL=C.UTF-8
mkdir -p "$HOME"

if [ "$has_convert" = 1 ]; then
    convert=$root/usr/bin/tavrolin-convert
    # --version once the program offers it (its --help names it).
    help=$("$convert" --help 2>&1 || true)
    if grep -q -e '--version' <<< "$help"; then
        answer=$("$convert" --version) || fail "tavrolin-convert --version exited with $?"
        [[ $answer == *tavrolin-convert* && $answer == *"$version"* ]] ||
            fail "tavrolin-convert --version printed: $answer"
        echo "tavrolin-convert --version: $answer"
    else
        echo "note: this tavrolin-convert has no --version yet"
    fi
    result=$(printf 'S`esh'"'"' eschjo' | "$convert" --default-table 2> "$root/status") ||
        fail "conversion exited with $?: $(cat "$root/status")"
    [ "$result" = "Съешь ещё" ] || fail "conversion gave: $result"
    # The example tables as installed.
    result=$(printf '(c) 2026 -- Tavrolin...' |
        "$convert" --symbols "$root/usr/share/tavrolin/Symbols.ini" --direction 'Знаки' 2> "$root/status") ||
        fail "conversion with the example tables exited with $?: $(cat "$root/status")"
    [ "$result" = "© 2026 – Tavrolin…" ] || fail "conversion with the example tables gave: $result"
    # A new user, who cannot write the program's folder, gets them without --symbols, by a
    # table's Latin name; root may write anywhere, so it runs as nobody.
    as_user=()
    [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    chmod 755 "$root"
    result=$(printf 'ghbdtn' | "${as_user[@]}" "$convert" -d Raskladka 2>&1) ||
        fail "conversion by the shipped tables exited with $?: $result"
    [ "$result" = "привет" ] || fail "conversion by the shipped tables gave: $result"
    echo "conversions: ok"
fi

if [ "$has_gui" = 1 ]; then
    # Answers without a window system.
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tavrolin" --version) ||
        fail "tavrolin --version exited with $?"
    [ "$answer" = "tavrolin $version" ] || fail "tavrolin --version printed: $answer"
    echo "tavrolin --version: $answer"
fi
echo "PASS"
