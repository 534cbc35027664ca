#!/usr/bin/env bash
# The real window under a private X server: text copied by a program that serves the clipboard
# once and exits (xclip -loops 1) is pasted with Ctrl+V into each box. The program must survive
# and the box must hold the text. Skipped (77) without Xvfb, xclip or xdotool.
#   paste-from-vanishing-owner.sh PATH-TO-tavrolin
set -u
. "$(dirname "$0")/x-session.sh" "$1"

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
