#pragma once

namespace widgets {

/// The Caps Lock and Num Lock states as the platform reports them.
struct KeyboardLocks {
    bool known = false; ///< false where the platform cannot tell (e.g. offscreen, Wayland)
    bool capsLock = false;
    bool numLock = false;
};

/// Asks the window system for the lock states: GetKeyState on Windows, the XKB indicators on X11.
KeyboardLocks keyboardLocks();

} // namespace widgets
