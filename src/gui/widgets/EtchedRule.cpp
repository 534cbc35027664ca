#include "widgets/EtchedRule.h"

#include <QPainter>

namespace widgets {

EtchedRule::EtchedRule(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(2);
}

void EtchedRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(0, 0, width(), 1, QColor(128, 128, 128));
    p.fillRect(0, 1, width(), 1, QColor(255, 255, 255));
}

} // namespace widgets
