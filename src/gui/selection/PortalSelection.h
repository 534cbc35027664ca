#pragma once

#include "selection/SelectionPlatform.h"

#include <QDBusObjectPath>
#include <QVariantMap>

namespace selection {

/// The selection command on Wayland: the shortcut through the XDG desktop portal's
/// GlobalShortcuts, where the desktop offers it (else the desktop's own shortcut settings run
/// `tavrolin --convert-selection`). No program may type into another there: the result goes on
/// the clipboard, and the command tells the user so.
class PortalSelection final : public SelectionPlatform {
    Q_OBJECT
public:
    PortalSelection();

    /// The portal binds the shortcut asynchronously and lets the user change it: true when the
    /// request was sent, false when the desktop has no GlobalShortcuts portal.
    bool setShortcut(const QKeySequence& keys) override;
    void whenKeysReleased(std::function<void()> then) override { then(); }
    QString selectedText() override;
    bool canPaste() const override { return false; }
    bool pasteReplacesSelection() override { return true; }
    void paste(bool) override {}
    bool clipboardHasOwner() const override;
    bool tellsClipboardFetched() const override { return false; }

    /// The shortcut as the portal's preferred_trigger spells it ("SHIFT+Pause"); empty when
    /// it cannot be spelled.
    static QString triggerOf(const QKeySequence& keys);

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);

private:
    void bind();

    QKeySequence m_keys;
    QString m_session;
    bool m_creating = false;
};

} // namespace selection
