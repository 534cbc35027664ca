/*
 * Shows a small dialog in which the user records a key combination, puts back the default one or
 * clears it. Nothing is stored here; the choice is only handed out through keys. The edit could
 * take several combinations, so the event filter ends the recording after the first key that is
 * not a modifier, and keys cuts the result to one.
 */
#include "selection/frmShortcut.h"

#include "selection/ShortcutSetting.h"
#include "startup/StringTable.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace selection {

frmShortcut::frmShortcut(const QKeySequence& current, startup::Language language, QWidget* parent)
    : QDialog(parent) {
    auto text = [language](int id) { return startup::LoadResString(id, language); };
    setObjectName(QStringLiteral("frmShortcut"));
    setWindowTitle(text(144));
    lblPrompt = new QLabel(text(145), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    txtShortcut = new QKeySequenceEdit(current, this);
    txtShortcut->setObjectName(QStringLiteral("txtShortcut"));
    lblPrompt->setBuddy(txtShortcut);
    cmdDefault = new QPushButton(text(146), this);
    cmdDefault->setObjectName(QStringLiteral("cmdDefault"));
    cmdNone = new QPushButton(text(147), this);
    cmdNone->setObjectName(QStringLiteral("cmdNone"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(text(148), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDefault);
    buttons->addWidget(cmdNone);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(txtShortcut);
    layout->addLayout(buttons);

    txtShortcut->installEventFilter(this);
    connect(cmdDefault, &QPushButton::clicked, this,
            [this] { txtShortcut->setKeySequence(DefaultShortcut); });
    // An empty edit means no shortcut, which keys returns as an empty sequence.
    connect(cmdNone, &QPushButton::clicked, txtShortcut, &QKeySequenceEdit::clear);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmShortcut::eventFilter(QObject* watched, QEvent* event) {
    // One combination, not a sequence of up to four: once the edit has taken a key that is not
    // a modifier, the focus moves on, which ends the recording, and the next keys are the
    // window's own again (Return for OK).
    if (watched == txtShortcut && event->type() == QEvent::KeyPress) {
        // The focus call below is queued because the filter runs before the edit: moving the focus
        // at once would end the recording before the key is taken.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta &&
            key != Qt::Key_AltGr && key != Qt::Key_unknown)
            QMetaObject::invokeMethod(cmdOK, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    // Passed on, so the edit records the very key that was looked at.
    return QDialog::eventFilter(watched, event);
}

QKeySequence frmShortcut::keys() const {
    // The edit can hold more than one combination, for instance from the sequence given at
    // construction: Ctrl+K, Ctrl+C gives Ctrl+K.
    const QKeySequence keys = txtShortcut->keySequence();
    return keys.isEmpty() ? QKeySequence() : QKeySequence(keys[0]);
}

} // namespace selection
