#pragma once

#include "startup/UiLanguage.h"

#include <QDialog>
#include <QKeySequence>

class QKeySequenceEdit;
class QLabel;
class QPushButton;

namespace selection {

/// The window that records the key combination of the selection command: the next combination
/// pressed in txtShortcut is taken (one combination, not a sequence of them); cmdDefault puts
/// back Shift+Pause, cmdNone takes none. cmdOK accepts, cmdCancel and Escape leave it as it was.
/// Its texts are those of the string table (ids 144 to 148) in `language`.
class frmShortcut : public QDialog {
    Q_OBJECT
public:
    frmShortcut(const QKeySequence& current, startup::Language language, QWidget* parent = nullptr);

    /// The combination shown: empty for none.
    QKeySequence keys() const;

    QLabel* lblPrompt;
    QKeySequenceEdit* txtShortcut;
    QPushButton* cmdDefault;
    QPushButton* cmdNone;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace selection
