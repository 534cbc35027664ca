#pragma once

#include <QElapsedTimer>
#include <QPoint>

class QMouseEvent;

namespace widgets {

/// Tells a third click from a first: a press soon after a double click, at the same place.
class TripleClick {
public:
    /// After the base class has handled a double click.
    void doubleClicked(const QMouseEvent& event);
    /// Whether this press is the third click; it then starts afresh.
    bool isThird(const QMouseEvent& event);

private:
    QPoint m_doubleClickAt;
    QElapsedTimer m_sinceDoubleClick;
};

} // namespace widgets
