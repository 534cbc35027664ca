#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "selection/KeyReleaseWait.h"
#include "selection/SelectionPlatform.h"

#include <QAbstractNativeEventFilter>

namespace selection {

/// The selection command on Windows: the shortcut through RegisterHotKey (WM_HOTKEY seen by a
/// native event filter), the selection copied with Ctrl+C and the result pasted with Ctrl+V, both
/// sent with SendInput. Windows has no selection of its own beside the clipboard: the command
/// saves the clipboard before the copy and restores it after the paste.
class WindowsSelection final : public SelectionPlatform, private QAbstractNativeEventFilter {
public:
    WindowsSelection();
    ~WindowsSelection() override;

    bool setShortcut(const QKeySequence& keys) override;
    void whenKeysReleased(std::function<void()> then) override;
    QString selectedText() override;
    bool canPaste() const override { return true; }
    bool pasteReplacesSelection() override { return true; }
    void paste(bool deleteFirst) override;
    bool clipboardHasOwner() const override;
    bool tellsClipboardFetched() const override { return false; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void unregister();

    bool m_registered = false;
    KeyReleaseWait m_keyRelease;
};

} // namespace selection

#endif
