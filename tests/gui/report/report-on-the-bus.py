"""Reads the report window of the running program through AT-SPI; run by report-on-the-bus.sh."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

REPORT = 'Отчет о переводе'


def nodes(node):
    yield node
    for child in node:
        if child:
            yield from nodes(child)


def find(pred, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app and (app.name or '').lower().startswith('tavrolin'):
                for n in nodes(app):
                    if pred(n):
                        return n
        time.sleep(0.2)
    return None


def act(name):
    item = find(lambda n: n.getRoleName() == 'menu item' and n.name == name)
    if not item:
        sys.exit(f'FAIL: no menu item {name!r} on the bus')
    item.queryAction().doAction(0)


failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f'{what}: {got!r}, expected {expected!r}')


act('Show log of tranlate')
act('Translate the text')
view = find(lambda n: n.name == REPORT and n.getRoleName() == 'text')
if not view:
    sys.exit('FAIL: no report view on the bus')
try:
    text = view.queryText()
except NotImplementedError:
    sys.exit('FAIL: the report view has no text interface')
for _ in range(100):
    if 'Окончание: ' in text.getText(0, -1):
        break
    time.sleep(0.1)
whole = text.getText(0, -1)
check('states', view.getState().contains(pyatspi.STATE_MULTI_LINE), True)
check('read-only', view.getState().contains(pyatspi.STATE_EDITABLE), False)
check('characters', text.characterCount, len(whole))
check('its start', whole[:19], 'Отчет о переводе!\r\n')
check('its end', 'Окончание: ' in whole, True)
check('the first line', text.getTextAtOffset(3, pyatspi.TEXT_BOUNDARY_LINE_START), ('Отчет о переводе!\r\n', 0, 19))
check('the caret', text.caretOffset, 0)
text.addSelection(19, 25)
check('a selection made', (text.getNSelections(), text.getSelection(0)), (1, (19, 25)))
text.setCaretOffset(7)
check('the caret moved', (text.caretOffset, text.getNSelections()), (7, 0))

# The caret's moves by the keyboard are told on the bus.
moved = []
pyatspi.Registry.registerEventListener(
    lambda e: moved.append(e.detail1) if e.source.name == REPORT else None, 'object:text-caret-moved')
window = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', REPORT],
                        capture_output=True, text=True).stdout.split()
if window:
    subprocess.run(['xdotool', 'windowfocus', '--sync', window[0]])
    subprocess.run(['xdotool', 'key', 'Right', 'Right'])
GLib.timeout_add(3000, lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
check('the caret told', moved[-2:], [8, 9])

for f in failures:
    print('FAIL:', f)
if failures:
    sys.exit(1)
print(f'PASS: the report ({len(whole)} characters) read over the bus, with its caret and selection')
