#include "widgets/EtchedRule.h"

#include <QPainter>

namespace widgets {

EtchedRule::EtchedRule(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(2);
}

void EtchedRule::paintEvent(QPaintEvent*) {
    // The palette's shadow and highlight of raised edges: grey over white in a light palette, and
    // no white line in a dark one.
    QPainter p(this);
    p.fillRect(0, 0, width(), 1, palette().color(QPalette::Dark));
    p.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
}

} // namespace widgets
