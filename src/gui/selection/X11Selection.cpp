/*
 * Grabs the shortcut on the root window, reads the PRIMARY selection and types the paste keys
 * through XTest, all over Qt's own xcb connection. Because the connection is shared, grabbed keys,
 * clipboard requests and keyboard map changes arrive in nativeEventFilter, which passes on what it
 * notices as queued calls. paste records the focused window in m_pasteTarget, and the filter
 * compares later clipboard requests with it to tell the target's fetch from another program's.
 * m_grabs lists the grabs that stand, so ungrab releases exactly those, and m_keys lets the
 * shortcut be grabbed anew after the map changes.
 */
#include "selection/X11Selection.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace selection {

namespace {

// Keysyms (X11/keysymdef.h) of the keys the command sends and of the keys a shortcut may use.
constexpr std::uint32_t KeysymControlL = 0xffe3;
constexpr std::uint32_t KeysymV = 0x0076;
constexpr std::uint32_t KeysymDelete = 0xffff;

struct KeyName {
    Qt::Key key;
    std::uint32_t keysym;
};
constexpr KeyName SpecialKeys[] = {
    {Qt::Key_Pause, 0xff13},  {Qt::Key_ScrollLock, 0xff14}, {Qt::Key_Print, 0xff61},
    {Qt::Key_Insert, 0xff63}, {Qt::Key_Delete, 0xffff},     {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},    {Qt::Key_PageUp, 0xff55},     {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Left, 0xff51},   {Qt::Key_Up, 0xff52},         {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},   {Qt::Key_Tab, 0xff09},        {Qt::Key_Return, 0xff0d},
    {Qt::Key_Enter, 0xff8d},  {Qt::Key_Escape, 0xff1b},     {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Menu, 0xff67},   {Qt::Key_Space, 0x0020},
};

/// The keysym of a Qt key; 0 for a key without one here.
std::uint32_t keysymOf(Qt::Key key) {
    // F1 to F35 run on without gaps in both numberings: F12 gives 0xffbe + 11 = 0xffc9.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + std::uint32_t(key - Qt::Key_F1);
    // Letters are looked up by their lower-case keysyms: Qt::Key_A, 0x41, gives 0x61.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint32_t(key - Qt::Key_A) + 'a';
    for (const KeyName& k : SpecialKeys)
        if (k.key == key)
            return k.keysym;
    // Digits and punctuation: printable ASCII has the same values as keysyms. Letters and the
    // space have been handled above.
    if (key > 0x20 && key < 0x7f)
        return std::uint32_t(key);
    return 0;
}

// Alt is taken as Mod1 and Meta as Mod4, the usual X11 layout; Ctrl+Alt gives 0x04 | 0x08 = 0x0c.
// Other Qt modifiers, such as the keypad's, add nothing.
std::uint16_t modifierMask(Qt::KeyboardModifiers modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Caps Lock and Num Lock change the state of a key press without changing the shortcut.
constexpr std::uint16_t IgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

} // namespace

// The connection stays Qt's and is not closed by this class. The root is that of the first screen
// in the setup.
std::unique_ptr<X11Selection> X11Selection::create() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return nullptr;
    return std::unique_ptr<X11Selection>(new X11Selection(connection, screen->root));
}

X11Selection::X11Selection(xcb_connection_t* connection, std::uint32_t root)
    : m_connection(connection), m_root(root), m_symbols(xcb_key_symbols_alloc(connection)) {
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    m_xtest = xtest != nullptr && xtest->present;
    m_clipboardAtom = atom("CLIPBOARD");
    m_targetsAtom = atom("TARGETS");
    m_multipleAtom = atom("MULTIPLE");
    m_timestampAtom = atom("TIMESTAMP");
    // The server gives each client its own high bits and leaves the masked low bits for the client
    // to number its resources. With a mask of 0x001fffff, windows 0x03a00007 and 0x03a00012 both
    // reduce to 0x03a00000, so sameClient holds for them.
    m_clientBits = ~xcb_get_setup(connection)->resource_id_mask;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Selection::~X11Selection() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    ungrab();
    xcb_key_symbols_free(m_symbols);
}

// Waits for the server's reply, so the constructor asks once per name and keeps the values. A
// failed request gives XCB_ATOM_NONE.
std::uint32_t X11Selection::atom(const char* name) const {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const std::uint32_t value = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Works from the recorded keycodes, not from m_keys, so it releases the right keys even after the
// keyboard map has changed. The flush is needed because xcb only buffers the requests.
void X11Selection::ungrab() {
    for (const Grab& g : std::as_const(m_grabs))
        xcb_ungrab_key(m_connection, g.keycode, m_root, g.modifiers);
    m_grabs.clear();
    xcb_flush(m_connection);
}

// Either every keycode and lock state of the shortcut is grabbed or none is; a refusal leaves the
// earlier shortcut released as well.
bool X11Selection::setShortcut(const QKeySequence& keys) {
    ungrab();
    m_keys = keys;
    if (keys.isEmpty())
        return true;
    const QKeyCombination combination = keys[0];
    const std::uint32_t keysym = keysymOf(combination.key());
    if (keysym == 0)
        return false;
    const std::uint16_t modifiers = modifierMask(combination.keyboardModifiers());
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (keycodes == nullptr)
        return false;
    bool refused = false;
    // One keysym may sit on several keys; the list ends with XCB_NO_SYMBOL. A grab matches the
    // modifier state exactly, so each key is grabbed four times: Shift+Pause takes the masks 0x01,
    // 0x03, 0x11 and 0x13.
    for (const xcb_keycode_t* k = keycodes; *k != XCB_NO_SYMBOL && !refused; ++k) {
        for (const std::uint16_t locks : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK),
                                          std::uint16_t(XCB_MOD_MASK_2), IgnoredModifiers}) {
            const std::uint16_t mask = modifiers | locks;
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, mask, *k,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                // BadAccess: another program has grabbed this combination.
                std::free(error);
                refused = true;
                break;
            }
            m_grabs.append({*k, mask});
        }
    }
    std::free(keycodes);
    if (refused || m_grabs.isEmpty()) {
        ungrab();
        return false;
    }
    return true;
}

// The reply holds one bit per keycode, so a nonzero byte means that some key is down. A failed
// query counts as released, so a wait on it can end.
bool X11Selection::keysDown() const {
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr);
    if (reply == nullptr)
        return false;
    bool down = false;
    for (const std::uint8_t byte : reply->keys)
        down = down || byte != 0;
    std::free(reply);
    return down;
}

void X11Selection::whenKeysReleased(std::function<void()> then) {
    m_keyRelease.start(std::move(then));
}

std::uint32_t X11Selection::focusWindow() const {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    std::uint32_t window = reply != nullptr ? reply->focus : std::uint32_t(XCB_NONE);
    std::free(reply);
    // None, the pointer's window and the root tell no program.
    if (window == std::uint32_t(XCB_INPUT_FOCUS_POINTER_ROOT) || window == m_root)
        window = XCB_NONE;
    return window;
}

bool X11Selection::sameClient(std::uint32_t a, std::uint32_t b) const {
    // The bits outside the resource mask name the connection that made a window.
    return (a & m_clientBits) == (b & m_clientBits);
}

bool X11Selection::selectionInFocus() const {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, XCB_ATOM_PRIMARY), nullptr);
    const std::uint32_t owner = reply != nullptr ? reply->owner : std::uint32_t(XCB_NONE);
    std::free(reply);
    // The selection must belong to the program that has the keyboard, not be one left by a
    // program used before it. Where the focus tells no program, the owner is taken.
    const std::uint32_t focus = focusWindow();
    return owner != XCB_NONE && (focus == XCB_NONE || sameClient(owner, focus));
}

QString X11Selection::selectedText() {
    if (!selectionInFocus())
        return {};
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

// Looks at the PRIMARY selection as it stands at the call, so the answer is of use only while the
// selected text is still held. No data counts as replacing.
bool X11Selection::pasteReplacesSelection() {
    // Tk offers its own targets for every selection; its text widget's paste on X11 inserts
    // beside the selection instead of over it.
    const QMimeData* primary = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    return primary == nullptr || !primary->formats().contains(QLatin1String("TK_WINDOW"));
}

// Sends the keycode alone, with no modifier for a symbol on a shifted level, and leaves the flush
// to paste. A symbol missing from the keyboard map is silently left out.
void X11Selection::sendKey(std::uint32_t keysym, bool press) {
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (keycodes == nullptr)
        return;
    if (keycodes[0] != XCB_NO_SYMBOL)
        xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycodes[0],
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(keycodes);
}

void X11Selection::paste(bool deleteFirst) {
    if (!m_xtest)
        return;
    // Taken before the keys go out, so the filter knows the target by the time its request comes
    // in.
    m_pasteTarget = focusWindow();
    if (deleteFirst) {
        sendKey(KeysymDelete, true);
        sendKey(KeysymDelete, false);
    }
    sendKey(KeysymControlL, true);
    sendKey(KeysymV, true);
    sendKey(KeysymV, false);
    sendKey(KeysymControlL, false);
    xcb_flush(m_connection);
}

bool X11Selection::clipboardHasOwner() const {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboardAtom), nullptr);
    const bool owned = reply != nullptr && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

bool X11Selection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != m_root)
            return false;
        // The lock bits and, above 0xff, the mouse buttons are dropped: Ctrl with Num Lock on
        // arrives as 0x14 and compares as 0x04.
        const std::uint16_t state = key->state & ~IgnoredModifiers & 0xff;
        for (const Grab& g : std::as_const(m_grabs)) {
            if (g.keycode == key->detail && (g.modifiers & ~IgnoredModifiers) == state) {
                if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                    QMetaObject::invokeMethod(this, &SelectionPlatform::shortcutPressed,
                                              Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }
    // A request for TARGETS or TIMESTAMP asks about the clipboard without taking its text, so it
    // is no fetch.
    case XCB_SELECTION_REQUEST: {
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        // Qt answers the request right after this filter; the fetch is told after that. Only the
        // program the keys went to counts: a clipboard manager fetches every new content too.
        if (request->selection == m_clipboardAtom && request->target != m_targetsAtom &&
            request->target != m_multipleAtom && request->target != m_timestampAtom &&
            (m_pasteTarget == XCB_NONE || sameClient(request->requestor, m_pasteTarget)))
            QMetaObject::invokeMethod(this, &SelectionPlatform::clipboardFetched, Qt::QueuedConnection);
        return false;
    }
    case XCB_MAPPING_NOTIFY:
        // Another keyboard map: the keys' codes may have moved, and the grab with them.
        xcb_refresh_keyboard_mapping(m_symbols, static_cast<xcb_mapping_notify_event_t*>(message));
        // setShortcut waits for server replies, so it is queued to run outside the filter. It
        // needs the symbols refreshed just above to find the new keycodes.
        if (!m_grabs.isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { setShortcut(m_keys); }, Qt::QueuedConnection);
        return false;
    default:
        return false;
    }
}

} // namespace selection
