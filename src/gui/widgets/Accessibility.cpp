#include "widgets/Accessibility.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace widgets {

namespace {

QString captionOf(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return QString();
}

void name(QWidget* w) {
    if (!w->accessibleName().isEmpty())
        return;
    QString text = w->toolTip();
    if (text.isEmpty())
        text = captionOf(w);
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        text = w->objectName();
    if (!text.isEmpty())
        w->setAccessibleName(text);
}

} // namespace

void nameForAccessibility(QWidget* window) {
    name(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        name(w);
}

} // namespace widgets
