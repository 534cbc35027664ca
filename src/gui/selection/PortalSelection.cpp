/*
 * Talks to the desktop portal over D-Bus to get a global shortcut, and reads the selection and
 * clipboard through Qt. The shortcut takes several asynchronous steps: setShortcut() asks for a
 * session, sessionCreated() receives its handle, and bind() sends the shortcut for that session.
 * From then on the portal's Activated signal arrives in activated(), which passes it on as
 * shortcutPressed(). The wanted keys and the session handle are kept in members between these
 * steps, so a later change of keys reuses the session.
 */
#include "selection/PortalSelection.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QMimeData>

namespace selection {

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ShortcutId = QStringLiteral("convert-selection");

/// The request object a portal call with `token` answers on.
QString requestPath(const QString& token) {
    // The portal builds this path from the caller's unique bus name without its colon and with
    // dots as underscores: ":1.42" with the token "tavrolin_session" gives
    // ".../request/1_42/tavrolin_session".
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QDBusMessage portalCall(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

} // namespace

/// One shortcut of BindShortcuts, (sa{sv}): its id with its description and the trigger it
/// would like.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Fields must go out in the order of the signature, the string before the map, and operator>> must
// read them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace selection

Q_DECLARE_METATYPE(selection::PortalShortcut)

namespace selection {

PortalSelection::PortalSelection() {
    // QtDBus can marshal a custom type only once it is registered, so both the struct and its list
    // are registered before bind() can put them into a message.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    QDBusConnection::sessionBus().connect(Service, Path, Interface, QStringLiteral("Activated"), this,
                                          SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

QString PortalSelection::triggerOf(const QKeySequence& keys) {
    if (keys.isEmpty())
        return {};
    // Only the first combination counts; later steps of a multi-step sequence are dropped.
    // Ctrl+Shift+A becomes "CTRL+SHIFT+a".
    const QKeyCombination combination = keys[0];
    QString trigger;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & Qt::AltModifier)
        trigger += QStringLiteral("ALT+");
    if (modifiers & Qt::ShiftModifier)
        trigger += QStringLiteral("SHIFT+");
    if (modifiers & Qt::MetaModifier)
        trigger += QStringLiteral("LOGO+");
    // The key by its XKB keysym name: letters in lower case ("a"), others as Qt spells them
    // ("F12", "Pause").
    QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    if (key.size() == 1)
        key = key.toLower();
    // A key without a name gives an empty trigger rather than modifiers alone, such as "CTRL+".
    return key.isEmpty() ? QString() : trigger + key;
}

bool PortalSelection::setShortcut(const QKeySequence& keys) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Without the portal on the bus, asking for no shortcut still succeeds, as there is nothing to
    // take.
    if (bus == nullptr || !bus->isServiceRegistered(Service))
        return keys.isEmpty();
    // Stored before the branches below because bind() reads it. A call made while the session is
    // still being created only replaces the keys, and sessionCreated() then binds the latest ones.
    m_keys = keys;
    if (!m_session.isEmpty()) {
        bind();
        return true;
    }
    if (m_creating)
        return true;
    m_creating = true;
    const QString token = QStringLiteral("tavrolin_session");
    // Subscribed before CreateSession is sent, so that a quick Response cannot be missed. The path
    // is known in advance because the token is chosen here.
    QDBusConnection::sessionBus().connect(Service, requestPath(token), RequestInterface,
                                          QStringLiteral("Response"), this,
                                          SLOT(sessionCreated(uint, QVariantMap)));
    QDBusMessage call = portalCall(QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), QStringLiteral("tavrolin")}};
    // The session handle comes with the Response signal, so the direct reply is not waited for.
    QDBusConnection::sessionBus().asyncCall(call);
    return true;
}

void PortalSelection::sessionCreated(uint response, const QVariantMap& results) {
    // Cleared on a refusal too, so that a later setShortcut() can ask for a session again.
    m_creating = false;
    if (response != 0)
        return;
    // A string in the portal's description, an object path in some of its versions.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    m_session =
        handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (!m_session.isEmpty())
        bind();
}

void PortalSelection::bind() {
    if (m_keys.isEmpty())
        return;
    const QList<PortalShortcut> shortcuts{
        {ShortcutId,
         {{QStringLiteral("description"), QStringLiteral("Перевести выделенный текст")},
          {QStringLiteral("preferred_trigger"), triggerOf(m_keys)}}}};
    QDBusMessage call = portalCall(QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("tavrolin_bind")}};
    QDBusConnection::sessionBus().asyncCall(call);
}

void PortalSelection::activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                const QVariantMap&) {
    // The subscription is not limited to one session or shortcut, so both are compared here.
    if (session.path() == m_session && id == ShortcutId)
        emit shortcutPressed();
}

QString PortalSelection::selectedText() {
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

bool PortalSelection::clipboardHasOwner() const {
    // Judged by content: a clipboard that offers no formats counts as having no owner.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && !data->formats().isEmpty();
}

} // namespace selection
