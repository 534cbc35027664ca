#!/usr/bin/env bash
# The report window read through the accessibility bus (AT-SPI), as a screen reader reads it: the
# real program under a private X server and session bus, a run with its report shown, then the
# report's text, caret and selection over the bus, and the caret's moves told on it. Skipped (77)
# without Xvfb, xclip, xdotool, dbus-launch, the AT-SPI bus or python3's pyatspi.
#   report-on-the-bus.sh PATH-TO-tavrolin
set -u
here=$(dirname "$0")
command -v dbus-launch >/dev/null || { echo "SKIP: dbus-launch is missing"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: the AT-SPI bus is missing"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is missing"; exit 77; }
eval "$(dbus-launch --sh-syntax)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
. "$here/../widgets/x-session.sh" "$1"
trap 'cleanup; kill "$DBUS_SESSION_BUS_PID" 2>/dev/null' EXIT
/usr/bin/python3 "$here/report-on-the-bus.py"
