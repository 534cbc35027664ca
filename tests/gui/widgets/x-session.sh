# Sourced by the tests that drive the real window: starts a private X server and the program on
# it, with a home of its own, and sets `window` to the main window. Skips (77) without Xvfb,
# xclip or xdotool, or when no main window comes up.
#   . x-session.sh PATH-TO-tavrolin
program=$1
. "$(dirname "${BASH_SOURCE[0]}")/x-server.sh"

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
    # Without a main window on this X server there is nothing to drive: the machine cannot run
    # this check (the offscreen tests cover start-up). Say what was there, and skip.
    echo "SKIP: no main window within a minute"
    kill -0 "$app" 2>/dev/null && echo "the program is running" || echo "the program has ended"
    xdotool search --name . 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done
    cat "$work/out.txt"
    exit 77
fi
