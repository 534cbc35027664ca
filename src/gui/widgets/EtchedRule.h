#pragma once

#include <QWidget>

namespace widgets {

/// The etched rule along the top of the main window's client area: a pixel row in the palette's
/// Dark colour over one in its Light colour (grey over white in a light palette). It lies over the toolbar
/// and lets every mouse event through, so it is painted with the window's background however the toolbar
/// draws itself.
class EtchedRule : public QWidget {
    Q_OBJECT

public:
    explicit EtchedRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace widgets
