#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture: the window, started with a letter typed in
# Latin letters as its file (tavrolin FILE), after F5 has converted it.
#   tools/make-screenshot.sh [BUILD_DIR] [OUT.png]
# The window runs under a private X server: the project's screenshot tool when SCREENSHOT names
# it (or a "screenshot" command is on PATH; it takes OUT.png SECONDS COMMAND...), else an Xvfb of
# its own on DISPLAY_NUMBER (160 unless set) and ImageMagick's import.
# Needs xvfb, xdotool and imagemagick (tools/setup-debian.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(realpath -m "${2:-docs/screenshot.png}")
program=$(realpath "$build/bin/tavrolin")
[ -x "$program" ] || { echo "no $program: build first (tools/start.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the program with the shipped tables beside it, and a fresh home: the window of a
# first start, with nothing of the user who runs this.
cp "$program" "$work/tavrolin"
cp resources/Symbols.ini "$work/Symbols.ini"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$work/letter.txt" << 'LETTER'
Privet, Masha!

Pishu tebe iz Tveri. Doehali horosho, hotja poezd opozdal na chas.
Zavtra idjom v muzej, a v subbotu -- na Volgu.
Kak u tebja dela? Napishi, kogda budet vremja.

Obnimaju,
Sasha
LETTER
# Started with the letter, the window opens it; the splash stays two seconds; F5 converts.
session="$work/session.sh"
cat > "$session" << SESSION
#!/usr/bin/env bash
"$work/tavrolin" "$work/letter.txt" &
app=\$!
trap 'kill \$app 2> /dev/null' TERM EXIT
sleep 5
xdotool search --sync --onlyvisible --name Tavrolin windowfocus --sync 2> /dev/null || true
xdotool key F5
wait
SESSION
chmod +x "$session"

tool=${SCREENSHOT:-$(command -v screenshot || true)}
if [ -n "$tool" ] && [ -x "$tool" ]; then
    "$tool" "$work/shot.png" 8 "$session"
else
    display=:${DISPLAY_NUMBER:-160}
    Xvfb "$display" -screen 0 1280x800x24 > /dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
    sleep 1
    DISPLAY=$display "$session" &
    session_pid=$!
    sleep 8
    DISPLAY=$display import -window root "$work/shot.png"
    kill "$session_pid" 2> /dev/null || true
    wait "$session_pid" 2> /dev/null || true
fi
# The window alone, without the empty screen around it.
convert "$work/shot.png" -trim +repage "$out"
echo "saved $out"
