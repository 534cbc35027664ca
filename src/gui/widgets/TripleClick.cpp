#include "widgets/TripleClick.h"

#include <QApplication>
#include <QMouseEvent>

namespace widgets {

void TripleClick::doubleClicked(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        m_doubleClickAt = event.position().toPoint();
        m_sinceDoubleClick.start();
    }
}

bool TripleClick::isThird(const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    if (event.button() != Qt::LeftButton || !m_sinceDoubleClick.isValid() ||
        m_sinceDoubleClick.elapsed() >= QApplication::doubleClickInterval() ||
        (at - m_doubleClickAt).manhattanLength() >= QApplication::startDragDistance())
        return false;
    m_sinceDoubleClick.invalidate();
    return true;
}

} // namespace widgets
