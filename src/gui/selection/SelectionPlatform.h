#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace selection {

/// What the selection command needs of the window system: a global shortcut, the selected text
/// of the focused program, and the paste keys sent to it. One implementation per window system
/// (X11, Wayland, Windows), chosen at run time by create(); nothing else of the program sees them.
class SelectionPlatform : public QObject {
    Q_OBJECT
public:
    /// The window system's own, or one that can do nothing (no shortcut, no selection) where
    /// none is known.
    static std::unique_ptr<SelectionPlatform> create();

    ~SelectionPlatform() override = default;

    /// Takes `keys` (its first combination) as the shortcut, giving up the one taken before; an
    /// empty sequence takes none. False when the window system refuses it (another program holds
    /// it, or it offers no global shortcuts): no shortcut is taken then.
    virtual bool setShortcut(const QKeySequence& keys) = 0;

    /// Calls `then` once no key is held down any more (the keys that started the command), or
    /// after at most a few seconds.
    virtual void whenKeysReleased(std::function<void()> then) = 0;

    /// The text the focused program has selected; empty when nothing is selected or it cannot be
    /// read.
    virtual QString selectedText() = 0;

    /// Whether this program may send keys to another (false on Wayland).
    virtual bool canPaste() const = 0;
    /// Whether the selection's program replaces the selection by what it pastes (Tk's text widget
    /// on X11 pastes beside it). Asked before the clipboard is changed.
    virtual bool pasteReplacesSelection() = 0;
    /// Sends the paste keys to the focused program: first the delete key when `deleteFirst`.
    virtual void paste(bool deleteFirst) = 0;

    /// Whether any program holds the clipboard (X11: an owner of CLIPBOARD), whatever it holds.
    virtual bool clipboardHasOwner() const = 0;
    /// Whether the window system tells when a program fetches the clipboard (clipboardFetched);
    /// where it does not, the command waits a fixed time after the paste keys.
    virtual bool tellsClipboardFetched() const = 0;

signals:
    /// The shortcut was pressed.
    void shortcutPressed();
    /// A program has asked for the clipboard's text (X11: a SelectionRequest served).
    void clipboardFetched();
};

} // namespace selection
