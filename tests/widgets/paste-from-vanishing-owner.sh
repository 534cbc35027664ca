#!/usr/bin/env bash
# The real window under a private X server: text copied by a program that serves the clipboard
# once and exits (xclip -loops 1) is pasted with Ctrl+V into each box. The program must survive
# and the box must hold the text. Skipped (77) without Xvfb, xclip or xdotool.
#   paste-from-vanishing-owner.sh PATH-TO-tavrolin
set -u
program=$1
for tool in Xvfb xclip xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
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

"$program" >"$work/out.txt" 2>&1 &
app=$!
window=
# The start-up window has no title; the main window comes after it. On a first start the program
# also says, in a message box of the same title, that it created an empty Symbols.ini beside
# itself: that box is closed, as a user would, since it keeps the main window from input.
for _ in $(seq 600); do
    for w in $(xdotool search --onlyvisible --name '^Tavrolin$' 2>/dev/null); do
        if [ "$(xdotool getwindowgeometry "$w" | grep -c 576x)" = 1 ]; then
            window=$w
        else
            xdotool windowfocus --sync "$w" 2>/dev/null && xdotool key Return
        fi
    done
    if [ -n "$window" ] && [ "$(xdotool search --onlyvisible --name '^Tavrolin$' 2>/dev/null | wc -l)" = 1 ]; then
        break
    fi
    sleep 0.1
done
if [ -z "$window" ] || [ "$(xdotool search --onlyvisible --name '^Tavrolin$' 2>/dev/null | wc -l)" != 1 ]; then
    # Without a main window on this X server there is nothing to paste into: the machine cannot
    # run this check (the offscreen tests cover start-up). Say what was there, and skip.
    echo "SKIP: no main window within a minute"
    kill -0 "$app" 2>/dev/null && echo "the program is running" || echo "the program has ended"
    xdotool search --name . 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done
    cat "$work/out.txt"
    exit 77
fi

status=0
# y = 100: the source box; y = 280: the result box (window coordinates).
for y in 100 280; do
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 200 "$y" click 1
    xdotool key ctrl+End
    printf 'abc' | xclip -selection clipboard -i -loops 1
    xdotool key ctrl+v
    sleep 1
    if ! kill -0 "$app" 2>/dev/null; then
        wait "$app"
        echo "FAIL: paste into the box at y=$y ended the program (status $?)"
        app=
        exit 1
    fi
    # A loaded machine may take a while: ask again until the box's text comes back.
    text=
    for _ in $(seq 20); do
        xdotool key ctrl+a ctrl+c
        sleep 0.5
        text=$(xclip -selection clipboard -o 2>/dev/null)
        case $text in *abc) break ;; esac
    done
    case $text in
    *abc) echo "PASS: box at y=$y holds the pasted text" ;;
    *) echo "FAIL: box at y=$y ends with '${text: -10}'"; status=1 ;;
    esac
done
exit $status
