/*
 * Turns a system-wide hot key into a queued shortcutPressed and moves text out of and into the
 * focused program by faking Ctrl+C and Ctrl+V. setShortcut registers the key for the thread rather
 * than for a window, so its WM_HOTKEY is caught in the native event filter that the constructor
 * installs. selectedText overwrites the clipboard, so whatever must survive has to be saved before
 * it is called. Keys still held would combine with the faked ones, which is what whenKeysReleased
 * is there to prevent.
 */
#include "selection/WindowsSelection.h"

#ifdef Q_OS_WIN

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <utility>
#include <vector>

#include <windows.h>

namespace selection {

namespace {

constexpr int HotKeyId = 0x5441; // any id of this program's own
constexpr int CopyWaitMs = 500;

// Function keys are an offset from VK_F1: Qt::Key_F5 gives VK_F1 + 4. Letters and digits have the
// same codes in Qt and Windows. Zero marks a key that setShortcut refuses.
UINT virtualKeyOf(Qt::Key key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key);
    switch (key) {
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        return 0;
    }
}

// The codes start at 1, so a held mouse button counts as well. The high bit of GetAsyncKeyState
// says that the key is down now.
bool anyKeyDown() {
    for (int vk = 1; vk < 256; ++vk)
        if (vk != VK_NUMLOCK && vk != VK_CAPITAL && vk != VK_SCROLL && (GetAsyncKeyState(vk) & 0x8000))
            return true;
    return false;
}

// One SendInput call for the whole chord keeps the user's own key strokes from landing between its
// events.
void sendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [vk, press] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

} // namespace

WindowsSelection::WindowsSelection() : m_keyRelease(anyKeyDown) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowsSelection::~WindowsSelection() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    unregister();
}

void WindowsSelection::unregister() {
    if (m_registered)
        UnregisterHotKey(nullptr, HotKeyId);
    m_registered = false;
}

// The old hot key is given up first, so after a false return no shortcut is registered at all.
bool WindowsSelection::setShortcut(const QKeySequence& keys) {
    unregister();
    if (keys.isEmpty())
        return true;
    const QKeyCombination combination = keys[0];
    const UINT vk = virtualKeyOf(combination.key());
    if (vk == 0)
        return false;
    UINT modifiers = MOD_NOREPEAT;
    const Qt::KeyboardModifiers m = combination.keyboardModifiers();
    if (m & Qt::ShiftModifier)
        modifiers |= MOD_SHIFT;
    if (m & Qt::ControlModifier)
        modifiers |= MOD_CONTROL;
    if (m & Qt::AltModifier)
        modifiers |= MOD_ALT;
    if (m & Qt::MetaModifier)
        modifiers |= MOD_WIN;
    m_registered = RegisterHotKey(nullptr, HotKeyId, modifiers, vk) != 0;
    return m_registered;
}

bool WindowsSelection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY || msg->wParam != HotKeyId)
        return false;
    // Queued, so that the command, which may block in selectedText, starts after the filter has
    // returned.
    QMetaObject::invokeMethod(this, &SelectionPlatform::shortcutPressed, Qt::QueuedConnection);
    return true;
}

void WindowsSelection::whenKeysReleased(std::function<void()> then) {
    m_keyRelease.start(std::move(then));
}

QString WindowsSelection::selectedText() {
    // The program copies its selection itself; the clipboard's sequence number tells when.
    const DWORD before = GetClipboardSequenceNumber();
    sendKeys({{VK_CONTROL, true}, {'C', true}, {'C', false}, {VK_CONTROL, false}});
    QElapsedTimer waited;
    waited.start();
    while (GetClipboardSequenceNumber() == before && waited.elapsed() < CopyWaitMs)
        QThread::msleep(10);
    if (GetClipboardSequenceNumber() == before)
        return {}; // nothing selected: nothing was copied
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// The argument is unused: a paste here replaces the selection by itself.
void WindowsSelection::paste(bool) {
    sendKeys({{VK_CONTROL, true}, {'V', true}, {'V', false}, {VK_CONTROL, false}});
}

bool WindowsSelection::clipboardHasOwner() const {
    // Data may lie on the clipboard without an owner window, so the formats are counted as well.
    return GetClipboardOwner() != nullptr || CountClipboardFormats() > 0;
}

} // namespace selection

#endif
