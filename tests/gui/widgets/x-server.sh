# Sourced by the tests that drive real windows: starts a private X server, display :$x_display
# when that is set, else a free one, with a home of its own in `work`, and sets DISPLAY. Skips (77)
# without Xvfb, xclip or xdotool. On exit `cleanup` ends the program (`app`, when set) and the
# server, and removes `work`.
#   x_display=N (optional); . x-server.sh
for tool in Xvfb xclip xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
if [ -n "${x_display:-}" ]; then
    echo "$x_display" >"$work/display"
    Xvfb ":$x_display" -screen 0 1280x800x24 >/dev/null 2>&1 &
    sleep 0.5
else
    Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
fi
xvfb=$!
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
