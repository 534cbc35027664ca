/*
 * Sends one Notify call over the session bus in builds with D-Bus, and does nothing in others.
 */
#include "selection/DesktopNotification.h"

#ifdef TAVROLIN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>
#endif

namespace selection {

void notifyDesktop(const QString& text, bool waitSent) {
#ifdef TAVROLIN_HAVE_DBUS
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    call << QStringLiteral("Tavrolin") << uint(0) << QStringLiteral("tavrolin") << QStringLiteral("Tavrolin")
         << text << QStringList() << QVariantMap() << -1;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 1000);
    // The call is asynchronous, so a program that ends right after it could exit before the
    // message is out. The wait ends with the reply or after the 1000 ms given to asyncCall().
    if (waitSent)
        pending.waitForFinished();
#else
    Q_UNUSED(text)
    Q_UNUSED(waitSent)
#endif
}

} // namespace selection
