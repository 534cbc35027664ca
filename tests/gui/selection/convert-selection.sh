#!/usr/bin/env bash
# The selection command against real editors of three toolkits (Tk's text widget, FeatherPad
# of Qt, Mousepad of GTK) on an X server of its own, driven as a user drives them: a line is
# typed and selected, then converted by Shift+Pause and by `tavrolin --convert-selection`.
# Each time the line must read converted, the editor must keep the focus and the clipboard must
# hold what it held before. Then: each editor's Undo takes the conversion back; an empty
# selection, one over 1 MB and one left in another program paste nothing; the shortcut changed
# in its window works at once and after a restart; with a notification area and the choice on,
# closing the window keeps the program running; `--hidden` shows no window; and a
# `--convert-selection` with no copy running does the work itself and ends once another program
# takes the clipboard.
# Skips (77) without Xvfb, xclip, xdotool or any of the editors.
#   convert-selection.sh PATH-TO-tavrolin
set -u
# xdotool types Cyrillic only in a UTF-8 locale; the program's captions are Russian (LANGUAGE=ru),
# for the menu's access key.
export LC_ALL=C.UTF-8
for tool in wish8.6 featherpad mousepad; do
    command -v "$tool" >/dev/null || echo "note: $tool is missing; its editor is left out"
done
# Web translit reads right only with the dictionary (hunspell-ru, in the setup's run set).
[ -f /usr/share/hunspell/ru_RU.dic ] || { echo "SKIP: no Russian dictionary (hunspell-ru)"; exit 77; }
command -v wish8.6 >/dev/null || command -v featherpad >/dev/null || command -v mousepad >/dev/null ||
    { echo "SKIP: no editor to drive"; exit 77; }
program=$1
# TAVROLIN_TEST_DISPLAY picks the display number (on a machine shared with other X servers).
x_display=${TAVROLIN_TEST_DISPLAY:-}
. "$(dirname "$0")/../widgets/x-server.sh"

# start_program [ARG]: starts the program and sets `window` to its main window (576 pixels wide;
# the title is in the captions' language). A message box of a first start (the empty
# Symbols.ini it created) is closed, as a user would.
start_program() {
    LANGUAGE=ru "$program" "$@" >>"$work/out.txt" 2>&1 &
    app=$!
    window=
    for _ in $(seq 600); do
        for w in $(xdotool search --all --onlyvisible --pid "$app" --name '^Tavrolin' 2>/dev/null); do
            if xdotool getwindowgeometry "$w" | grep -q 576x; then
                window=$w
            else
                xdotool windowfocus --sync "$w" 2>/dev/null && xdotool key Return
            fi
        done
        [ -n "$window" ] && [ "$(xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null | wc -l)" = 1 ] &&
            return 0
        sleep 0.1
    done
    return 1
}
if ! start_program; then
    echo "SKIP: no main window within a minute"
    cat "$work/out.txt"
    exit 77
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

editors=()
editor_pids=()
end_editors() {
    for p in "${editor_pids[@]}"; do kill "$p" 2>/dev/null; done
    cleanup
}
trap end_editors EXIT

# wait_window NAME-REGEX: prints the first visible window of that name, waiting up to 30 s.
wait_window() {
    for _ in $(seq 300); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

if command -v wish8.6 >/dev/null; then
    cat >"$work/tk.tcl" <<'TCL'
package require Tk
wm title . tk-editor
text .t -undo 1
pack .t
focus .t
TCL
    wish8.6 "$work/tk.tcl" >/dev/null 2>&1 &
    editor_pids+=($!)
    w=$(wait_window '^tk-editor$') && editors+=("tk:$w") || fail "Tk's window did not come up"
fi
if command -v featherpad >/dev/null; then
    : >"$work/featherpad.txt"
    featherpad "$work/featherpad.txt" >/dev/null 2>&1 &
    editor_pids+=($!)
    w=$(wait_window 'featherpad.txt') && editors+=("featherpad:$w") || fail "FeatherPad did not come up"
fi
if command -v mousepad >/dev/null; then
    : >"$work/mousepad.txt"
    mousepad "$work/mousepad.txt" >/dev/null 2>&1 &
    editor_pids+=($!)
    w=$(wait_window 'mousepad.txt') && editors+=("mousepad:$w") || fail "Mousepad did not come up"
fi

# The editor's whole text, through the selection (the clipboard is not touched).
select_all() { xdotool key ctrl+Home ctrl+shift+End; }
editor_text() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    select_all
    sleep 0.2
    xclip -o -selection primary 2>/dev/null
}
# set_text WINDOW TEXT: replaces the editor's text, and leaves it selected.
set_text() {
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$1" 2>/dev/null
        select_all
        xdotool key Delete
        xdotool type --delay 8 "$2"
        [ "$(editor_text "$1")" = "$2" ] && return 0
    done
    return 1
}
# wait_text WINDOW EXPECTED: waits up to 10 s for the editor to read EXPECTED.
wait_text() {
    got=
    for _ in $(seq 20); do
        got=$(editor_text "$1")
        [ "$got" = "$2" ] && return 0
        sleep 0.3
    done
    return 1
}
# wait_clipboard EXPECTED: waits up to 5 s for the clipboard to hold EXPECTED.
wait_clipboard() {
    clip=
    for _ in $(seq 50); do
        clip=$(xclip -o -selection clipboard 2>/dev/null)
        [ "$clip" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_command RESULT HELD: waits up to 15 s for the command to end: the clipboard holds the
# result while the target pastes it, then HELD again. Reading the clipboard does not disturb it
# (only the target's fetch counts), while keys sent to the editor before the paste would.
wait_command() {
    local seen=
    for _ in $(seq 300); do
        clip=$(xclip -o -selection clipboard 2>/dev/null)
        if [ -z "$seen" ]; then
            [ "$clip" = "$1" ] && seen=1
        elif [ "$clip" = "$2" ]; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

translit='Privet, kak dela? Segodnya ya zhdu tebya doma.'
translit_out='Привет, как дела? Сегодня я жду тебя дома.'
layout='Ghbdtn? rfr ltkf&'
layout_out='Привет, как дела?'
# The Cyrillic sentence is the translit sentence's conversion, selected again: typing Cyrillic
# with xdotool remaps keys one by one, which some toolkits miss now and then.
cyrillic=$translit_out
cyrillic_out='Privet, kak dela? Segodnja ja zhdu tebja doma.'

# convert_case EDITOR-ENTRY TRIGGER SOURCE EXPECTED: one conversion, checked. The source is
# typed, unless the editor holds it already (then it is only selected).
n=0
convert_case() {
    local name=${1%%:*} win=${1#*:} trigger=$2 source=$3 expected=$4
    n=$((n + 1))
    printf 'held before %s' "$n" | xclip -selection clipboard
    if [ "$(editor_text "$win")" != "$source" ] && ! set_text "$win" "$source"; then
        fail "$name: could not type \"$source\""
        return
    fi
    focus=$(xdotool getwindowfocus)
    case $trigger in
    shortcut) xdotool key shift+Pause ;;
    command)
        if ! timeout 20 "$program" --convert-selection >"$work/command.txt" 2>&1; then
            fail "$name: tavrolin --convert-selection failed: $(cat "$work/command.txt")"
        fi
        ;;
    *) xdotool key "$trigger" ;;
    esac
    wait_command "$expected" "held before $n" || echo "note: $name, $trigger: the command's end was not seen"
    after_focus=$(xdotool getwindowfocus)
    [ "$after_focus" = "$focus" ] || fail "$name, $trigger: the focus moved from $focus to $after_focus"
    wait_text "$win" "$expected" || fail "$name, $trigger: \"$source\" reads \"$got\", not \"$expected\""
    wait_clipboard "held before $n" || fail "$name, $trigger: the clipboard holds \"$clip\" afterwards"
    [ -z "$app" ] || [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -le 1 ] ||
        fail "$name, $trigger: another window of ours came up"
}

for trigger in shortcut command; do
    for entry in "${editors[@]}"; do
        convert_case "$entry" "$trigger" "$translit" "$translit_out"
        convert_case "$entry" "$trigger" "$cyrillic" "$cyrillic_out"
        convert_case "$entry" "$trigger" "$layout" "$layout_out"
    done
done
first=${editors[0]}
first_win=${first#*:}

# The program's own Undo takes the conversion back: in one step, or in two in Tk, whose paste
# goes beside the selection, which is deleted first.
for entry in "${editors[@]}"; do
    name=${entry%%:*}
    win=${entry#*:}
    convert_case "$entry" shortcut "$layout" "$layout_out"
    xdotool windowfocus --sync "$win"
    xdotool key End
    if [ "$name" = tk ]; then xdotool key ctrl+z ctrl+z; else xdotool key ctrl+z; fi
    wait_text "$win" "$layout" || fail "$name: Undo gives \"$got\", not \"$layout\""
done

# An empty selection pastes nothing.
set_text "$first_win" "$translit"
xdotool key End
printf 'held before empty' | xclip -selection clipboard
xdotool key shift+Pause
sleep 1
[ "$(editor_text "$first_win")" = "$translit" ] || fail "an empty selection changed the text to \"$(editor_text "$first_win")\""

# Over 1 MB: refused, nothing pasted, the clipboard as it was (Tk reads the text from a file).
if command -v wish8.6 >/dev/null; then
    head -c 1100000 /dev/zero | tr '\0' 'a' | fold -w 100 >"$work/big.txt"
    cat >"$work/big.tcl" <<'TCL'
package require Tk
wm title . tk-big
text .t
pack .t
set f [open [lindex $argv 0]]
.t insert end [read $f]
close $f
.t tag add sel 1.0 end-1c
.t mark set insert 1.0
focus .t
TCL
    wish8.6 "$work/big.tcl" "$work/big.txt" >/dev/null 2>&1 &
    editor_pids+=($!)
    if big=$(wait_window '^tk-big$'); then
        xdotool windowfocus --sync "$big"
        xdotool key ctrl+Home ctrl+shift+End
        printf 'held before big' | xclip -selection clipboard
        xdotool key shift+Pause
        sleep 2
        [ "$(xclip -o -selection clipboard 2>/dev/null)" = "held before big" ] ||
            fail "over 1 MB: the clipboard changed"
        [ "$(xclip -o -selection primary 2>/dev/null | head -c 5)" = aaaaa ] || fail "over 1 MB: the text changed"
        xdotool windowclose "$big" 2>/dev/null
    else
        fail "Tk's second window did not come up"
    fi
fi

# A selection left in another program is not the focused program's: nothing is pasted.
if [ ${#editors[@]} -ge 2 ]; then
    second=${editors[1]}
    second_win=${second#*:}
    set_text "$second_win" "$translit"
    xdotool key End
    set_text "$first_win" "$layout"
    xdotool windowfocus --sync "$second_win"
    xdotool key shift+Pause
    sleep 1
    [ "$(editor_text "$second_win")" = "$translit" ] ||
        fail "another program's selection was pasted: \"$(editor_text "$second_win")\""
    [ "$(editor_text "$first_win")" = "$layout" ] || fail "the program that lost the focus was changed"
fi

# The shortcut changed in its window: at once, and after a restart. The item is the last of
# the Translation menu (Alt+П in Russian captions).
xdotool windowfocus --sync "$window"
xdotool key alt+Cyrillic_pe
sleep 0.5
xdotool key Up Return
if dialog=$(wait_window '^Перевод выделенного текста$'); then
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key ctrl+F12
    sleep 0.3
    xdotool key Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Перевод выделенного текста$' >/dev/null 2>&1 || break
        sleep 0.1
    done
    convert_case "$first" ctrl+F12 "$layout" "$layout_out"
    set_text "$first_win" "$layout"
    xdotool key shift+Pause
    sleep 1
    [ "$(editor_text "$first_win")" = "$layout" ] || fail "Shift+Pause still converts after the change"
else
    fail "the shortcut's window did not open"
fi
kill "$app"
wait "$app" 2>/dev/null
start_program || fail "the program did not start again: $(xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null |
    while read -r w; do xdotool getwindowname "$w"; done)"
convert_case "$first" ctrl+F12 "$layout" "$layout_out"

# With a notification area (a stand-in for one: Tk holding the tray's selection) and View →
# "keep running in the notification area when closed" switched on, closing the window keeps the
# program running, its shortcut working; another start brings the window back.
if command -v wish8.6 >/dev/null; then
    printf 'package require Tk\nwm withdraw .\nselection own -selection _NET_SYSTEM_TRAY_S0 .\n' >"$work/tray.tcl"
    wish8.6 "$work/tray.tcl" >/dev/null 2>&1 &
    editor_pids+=($!)
    sleep 1
    kill "$app"
    wait "$app" 2>/dev/null
    start_program || fail "the program did not start beside the tray"
    xdotool windowfocus --sync "$window"
    xdotool key alt+Cyrillic_i
    sleep 0.5
    xdotool key Up Return
    for _ in $(seq 50); do
        grep -q '^CloseToTray=1' "$XDG_CONFIG_HOME/Kestrovar soft/Tavrolin.conf" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^CloseToTray=1' "$XDG_CONFIG_HOME/Kestrovar soft/Tavrolin.conf" || fail "the tray's item did not switch on"
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+q
    for _ in $(seq 50); do
        [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" = 0 ] && break
        sleep 0.1
    done
    sleep 2.5 # the time a shutdown would take
    if kill -0 "$app" 2>/dev/null && [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" = 0 ]; then
        convert_case "$first" ctrl+F12 "$layout" "$layout_out"
        "$program" >/dev/null 2>&1 &
        second=$!
        wait_window '^Tavrolin ' >/dev/null || fail "another start did not bring the window back"
        # The refused start's message box: closed as a user would.
        for _ in $(seq 100); do
            box=$(xdotool search --all --onlyvisible --pid "$second" --name . 2>/dev/null | head -1)
            [ -n "$box" ] && { xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return; break; }
            sleep 0.1
        done
        wait "$second" 2>/dev/null
    else
        fail "closing the window with the tray on did not keep the program running, hidden"
    fi
fi

# --hidden: no window, and the shortcut works.
kill "$app"
wait "$app" 2>/dev/null
LANGUAGE=ru "$program" --hidden >>"$work/out.txt" 2>&1 &
app=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/tavrolin.lock.socket" ] && break; sleep 0.1; done
sleep 1
shown=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)
[ "$shown" = 0 ] || fail "--hidden shows $shown windows"
convert_case "$first" ctrl+F12 "$translit" "$translit_out"
kill "$app"
wait "$app" 2>/dev/null
app=

# No copy running: --convert-selection does the work itself, shows no window, and ends once
# another program takes the clipboard it restored.
printf 'held before alone' | xclip -selection clipboard
set_text "$first_win" "$layout"
"$program" --convert-selection >"$work/alone.txt" 2>&1 &
alone=$!
wait_command "$layout_out" "held before alone" || echo "note: alone: the command's end was not seen"
wait_text "$first_win" "$layout_out" || fail "alone: \"$layout\" reads \"$got\" ($(cat "$work/alone.txt"))"
wait_clipboard "held before alone" || fail "alone: the clipboard holds \"$clip\" afterwards"
[ "$(xdotool search --onlyvisible --pid "$alone" 2>/dev/null | wc -l)" = 0 ] || fail "alone: a window came up"
printf 'taken' | xclip -selection clipboard
for _ in $(seq 50); do kill -0 "$alone" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$alone" 2>/dev/null; then
    fail "alone: the command still runs after the clipboard was taken"
    kill "$alone"
fi

[ "$failures" = 0 ] && echo "PASS: $n conversions" || exit 1
