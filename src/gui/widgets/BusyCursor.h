#pragma once

#include <QApplication>

namespace widgets {

/// The busy cursor while a large text goes in or is read; nothing without a QApplication.
class BusyCursor {
public:
    explicit BusyCursor(bool on) : m_on(on && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (m_on)
            QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~BusyCursor() {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on;
};

} // namespace widgets
