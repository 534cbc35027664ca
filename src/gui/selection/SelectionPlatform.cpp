/*
 * Picks the window system's implementation of the selection interface, partly by build options and
 * partly at run time, and supplies a do-nothing one as the last resort.
 */
#include "selection/SelectionPlatform.h"

#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include "selection/WindowsSelection.h"
#elif defined(TAVROLIN_HAVE_XCB)
#include "selection/X11Selection.h"
#endif
#if defined(TAVROLIN_HAVE_DBUS)
#include "selection/PortalSelection.h"
#endif

namespace selection {

namespace {

/// Where the window system is none of those known: no shortcut, no selection.
class NoSelection final : public SelectionPlatform {
public:
    bool setShortcut(const QKeySequence&) override { return true; } // nothing to take, nothing to say
    void whenKeysReleased(std::function<void()> then) override { then(); }
    // With an empty text SelectionCommand ends in readSelection(), before it would ask canPaste().
    QString selectedText() override { return {}; }
    bool canPaste() const override { return false; }
    bool pasteReplacesSelection() override { return true; }
    void paste(bool) override {}
    bool clipboardHasOwner() const override { return false; }
    bool tellsClipboardFetched() const override { return false; }
};

} // namespace

// Never returns null. Outside Windows the order matters: X11 is tried first, and only when its
// create() gives null does a platform name starting with "wayland" select the portal.
std::unique_ptr<SelectionPlatform> SelectionPlatform::create() {
#if defined(Q_OS_WIN)
    return std::make_unique<WindowsSelection>();
#else
#if defined(TAVROLIN_HAVE_XCB)
    if (auto x11 = X11Selection::create())
        return x11;
#endif
#if defined(TAVROLIN_HAVE_DBUS)
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<PortalSelection>();
#endif
    return std::make_unique<NoSelection>();
#endif
}

} // namespace selection
