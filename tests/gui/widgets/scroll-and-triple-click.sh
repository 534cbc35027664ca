#!/usr/bin/env bash
# The real window under a private X server: a text of 20,000 short lines that the program sets
# into the source box (pasted into the result box, then swapped over with F8, as Open sets a
# file's text). A triple click on its third line selects that line alone; the scroll bar's thumb
# dragged from the top to the middle of its track shows a line near the middle of the text.
# What a triple click selects is read back through the clipboard. Skipped (77) without Xvfb,
# xclip or xdotool. With SCREENSHOT=FILE.png (and ImageMagick's import) the screen is saved at
# the end, to look at.
#   scroll-and-triple-click.sh PATH-TO-tavrolin
set -u
. "$(dirname "$0")/x-session.sh" "$1"

# Window coordinates of the source box's first text line and of its scroll bar: its thumb
# stands at the top of the track, the track's middle is the box's middle.
text_x=60
first_line_y=61
line_height=13
bar_x=562
thumb_top_y=77
track_middle_y=115

lines=20000
seq -f 'line %g' 0 $((lines - 1)) >"$work/lines.txt"
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 200 280 click 1
xclip -selection clipboard -i "$work/lines.txt"
xdotool key ctrl+a ctrl+v
sleep 1
xdotool key F8
sleep 1
xdotool mousemove --window "$window" 200 100 click 1
xdotool key ctrl+Home
sleep 0.5

# The line under the mouse, selected by a triple click and copied.
selected_line() {
    local text=
    printf '' | xclip -selection clipboard -i
    xdotool mousemove --window "$window" "$text_x" "$1" click --repeat 3 --delay 60 1
    for _ in $(seq 20); do
        xdotool key ctrl+c
        sleep 0.3
        text=$(xclip -selection clipboard -o 2>/dev/null)
        [ -n "$text" ] && break
    done
    printf '%s' "$text"
}

status=0
third=$(selected_line $((first_line_y + 2 * line_height)))
if [ "$third" = "line 2" ]; then
    echo "PASS: a triple click on the third line selects it"
else
    echo "FAIL: a triple click on the third line selects '$(printf '%s' "$third" | head -c 60)' ($(printf '%s\n' "$third" | wc -l) lines)"
    status=1
fi

xdotool key ctrl+Home
sleep 0.3
xdotool mousemove --window "$window" "$bar_x" "$thumb_top_y" mousedown 1
for y in $(seq "$thumb_top_y" 4 "$track_middle_y") "$track_middle_y"; do
    xdotool mousemove --window "$window" "$bar_x" "$y"
    sleep 0.02
done
xdotool mouseup 1
sleep 0.5
shown=$(selected_line "$first_line_y")
number=${shown#line }
case $number in *[!0-9]* | '') number=-1 ;; esac
if [ "$number" -ge $((lines * 4 / 10)) ] && [ "$number" -le $((lines * 6 / 10)) ]; then
    echo "PASS: the thumb in the middle of the track shows line $number of $lines"
else
    echo "FAIL: the thumb in the middle of the track shows '$(printf '%s' "$shown" | head -c 60)'"
    status=1
fi
if [ -n "${SCREENSHOT:-}" ] && command -v import >/dev/null; then
    import -window root "$SCREENSHOT"
fi
exit $status
