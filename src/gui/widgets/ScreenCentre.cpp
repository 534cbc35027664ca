/*
 * Centres a window by its frame, or leaves it in place when there is no screen.
 */
#include "widgets/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace widgets {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // For a top-level window move() takes the frame's corner.
    window->move(frame.topLeft());
}

} // namespace widgets
