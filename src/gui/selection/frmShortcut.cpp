#include "selection/frmShortcut.h"

#include "selection/ShortcutSetting.h"

#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace selection {

frmShortcut::frmShortcut(const QKeySequence& current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShortcut"));
    setWindowTitle(QStringLiteral("Перевод выделенного текста"));
    lblPrompt = new QLabel(QStringLiteral("Сочетание клавиш, которое переводит текст, выделенный в любой "
                                          "программе (нажмите его здесь):"),
                           this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    txtShortcut = new QKeySequenceEdit(current, this);
    txtShortcut->setObjectName(QStringLiteral("txtShortcut"));
    lblPrompt->setBuddy(txtShortcut);
    cmdDefault = new QPushButton(QStringLiteral("По умолчанию"), this);
    cmdDefault->setObjectName(QStringLiteral("cmdDefault"));
    cmdNone = new QPushButton(QStringLiteral("Нет"), this);
    cmdNone->setObjectName(QStringLiteral("cmdNone"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Return and Escape are keys to record: only the buttons end the window.
    cmdOK->setAutoDefault(false);
    cmdOK->setDefault(false);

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

    // One combination: the edit would otherwise go on recording up to four.
    connect(txtShortcut, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& keys) {
        if (keys.count() > 1)
            txtShortcut->setKeySequence(QKeySequence(keys[0]));
        else if (!keys.isEmpty())
            txtShortcut->clearFocus();
    });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { txtShortcut->setKeySequence(DefaultShortcut); });
    connect(cmdNone, &QPushButton::clicked, txtShortcut, &QKeySequenceEdit::clear);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QKeySequence frmShortcut::keys() const {
    const QKeySequence keys = txtShortcut->keySequence();
    return keys.isEmpty() ? QKeySequence() : QKeySequence(keys[0]);
}

} // namespace selection
