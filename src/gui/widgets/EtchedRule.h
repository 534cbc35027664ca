#pragma once

#include <QWidget>

namespace widgets {

/// The etched rule along the top of the main window's client area: a grey pixel row over a white
/// one. It lies over the toolbar and lets every mouse event through, so it is painted with the
/// window's background however the toolbar draws itself.
class EtchedRule : public QWidget {
    Q_OBJECT

public:
    explicit EtchedRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace widgets
