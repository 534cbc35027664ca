/*
 * Reads the lock states anew at each call, in the one way chosen at build time; where there is
 * none, or it fails, the result keeps its defaults with `known` false.
 */
#include "widgets/KeyboardLocks.h"

#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(TAVROLIN_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

namespace widgets {

KeyboardLocks keyboardLocks() {
    KeyboardLocks locks;
#if defined(Q_OS_WIN)
    locks.known = true;
    // The lowest bit is the toggle state; the highest would tell whether the key is held down.
    locks.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    locks.numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
#elif defined(TAVROLIN_HAVE_X11) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return locks;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return locks;
    // Indicators by name rather than by bit: the bit of each lock depends on the keymap.
    static const Atom capsAtom = XInternAtom(display, "Caps Lock", False);
    static const Atom numAtom = XInternAtom(display, "Num Lock", False);
    Bool caps = False;
    Bool num = False;
    // A keymap without such an indicator leaves the state False. One lock found is enough for
    // `known`; the other then reads as off.
    const bool capsRead = XkbGetNamedIndicator(display, capsAtom, nullptr, &caps, nullptr, nullptr);
    const bool numRead = XkbGetNamedIndicator(display, numAtom, nullptr, &num, nullptr, nullptr);
    locks.known = capsRead || numRead;
    locks.capsLock = caps;
    locks.numLock = num;
#endif
    return locks;
}

} // namespace widgets
