#pragma once

#include "selection/KeyReleaseWait.h"
#include "selection/SelectionPlatform.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>

namespace selection {

/// The selection command on X11: the shortcut grabbed on the root window and seen through a
/// native event filter, the PRIMARY selection of the focused program, and the paste keys sent
/// with XTest. Watches the SelectionRequests of the paste's target for the clipboard that this
/// program serves, to tell when it has fetched what it pastes.
class X11Selection final : public SelectionPlatform, private QAbstractNativeEventFilter {
public:
    /// Null unless the application runs on X11.
    static std::unique_ptr<X11Selection> create();
    ~X11Selection() override;

    bool setShortcut(const QKeySequence& keys) override;
    void whenKeysReleased(std::function<void()> then) override;
    QString selectedText() override;
    bool canPaste() const override { return m_xtest; }
    bool pasteReplacesSelection() override;
    void paste(bool deleteFirst) override;
    bool clipboardHasOwner() const override;
    bool tellsClipboardFetched() const override { return true; }

private:
    X11Selection(xcb_connection_t* connection, std::uint32_t root);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void ungrab();
    void sendKey(std::uint32_t keysym, bool press);
    std::uint32_t atom(const char* name) const;
    bool keysDown() const;
    /// Whether the PRIMARY selection is held by the program that has the keyboard focus.
    bool selectionInFocus() const;
    /// The window with the keyboard focus; XCB_NONE when the focus names no program's window.
    std::uint32_t focusWindow() const;
    /// Whether two windows were made by the same connection (the same program, as a rule).
    bool sameClient(std::uint32_t a, std::uint32_t b) const;

    struct Grab {
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };
    xcb_connection_t* m_connection;
    std::uint32_t m_root;
    xcb_key_symbols_t* m_symbols;
    bool m_xtest = false;
    std::uint32_t m_clipboardAtom;
    std::uint32_t m_targetsAtom;
    std::uint32_t m_multipleAtom;
    std::uint32_t m_timestampAtom;
    std::uint32_t m_clientBits;
    std::uint32_t m_pasteTarget = XCB_NONE; ///< the focus window the last paste keys went to
    QKeySequence m_keys;                    ///< the shortcut asked for
    QList<Grab> m_grabs;
    KeyReleaseWait m_keyRelease{[this] { return keysDown(); }};
};

} // namespace selection
