#pragma once

#include <QString>

namespace selection {

/// Shows `text` in a desktop notification titled "Tavrolin" (org.freedesktop.Notifications over
/// the session bus), for when the program has no icon in the notification area. Returns at once,
/// or with `waitSent` once the service has taken it (at most a second: for a program about to
/// end); where no notification service runs, nothing is shown.
void notifyDesktop(const QString& text, bool waitSent = false);

} // namespace selection
