#pragma once

#include <QDialog>
#include <QKeySequence>

class QKeySequenceEdit;
class QLabel;
class QPushButton;

namespace selection {

/// The window that records the key combination of the selection command: the next combination
/// pressed in txtShortcut is taken (one combination, not a sequence of them); cmdDefault puts
/// back Shift+Pause, cmdNone takes none. cmdOK accepts, cmdCancel and Escape leave it as it was.
class frmShortcut : public QDialog {
    Q_OBJECT
public:
    explicit frmShortcut(const QKeySequence& current, QWidget* parent = nullptr);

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
