#include "selection/DesktopNotification.h"

#ifdef TAVROLIN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>
#endif

namespace selection {

void notifyDesktop(const QString& text) {
#ifdef TAVROLIN_HAVE_DBUS
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    call << QStringLiteral("Tavrolin") << uint(0) << QStringLiteral("tavrolin") << QStringLiteral("Tavrolin")
         << text << QStringList() << QVariantMap() << -1;
    QDBusConnection::sessionBus().asyncCall(call);
#else
    Q_UNUSED(text)
#endif
}

} // namespace selection
