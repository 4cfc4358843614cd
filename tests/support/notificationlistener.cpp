/*
 * Plays the receiving side of desktop notifications on D-Bus and keeps a record for tests to
 * inspect. Once registerService() has exported the slots, calls from the bus fill the public
 * lists. With holdAnswers set, replies to Notify() collect in m_held until releaseAnswers() sends
 * them.
 */
#include "notificationlistener.h"

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

NotificationListener::NotificationListener(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
}

NotificationListener::~NotificationListener()
{
    unregisterService();
}

bool NotificationListener::registerService()
{
    // The object goes up before the name, so a caller that sees the name finds the object behind
    // it.
    return m_connection.isConnected()
        && m_connection.registerObject(Path, this, QDBusConnection::ExportAllSlots)
        && m_connection.registerService(Service);
}

void NotificationListener::unregisterService()
{
    if (!m_connection.isConnected())
        return;
    m_connection.unregisterService(Service);
    m_connection.unregisterObject(Path);
}

void NotificationListener::releaseAnswers()
{
    // std::exchange empties m_held first, so a second call does not send an answer again.
    for (const QDBusMessage &answer : std::exchange(m_held, {}))
        m_connection.send(answer);
}

quint32 NotificationListener::Notify(const QString &app_name, quint32 replaces_id,
                                     const QString &app_icon, const QString &summary,
                                     const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int expire_timeout)
{
    Q_UNUSED(actions)
    Q_UNUSED(expire_timeout)
    // As the services do: a known id is replaced in place, anything else is a new notification.
    const quint32 id = standing.contains(replaces_id) ? replaces_id : ++m_lastId;
    // With 1 and 2 handed out and standing, replaces_id 2 keeps 2 and is not listed twice, while
    // an unknown 9 gives 3.
    if (!standing.contains(id))
        standing.append(id);
    notes.append({app_name, replaces_id, app_icon, summary, body, hints, id});
    if (holdAnswers) {
        // After this QtDBus ignores the return value, so the 0 below does not reach the caller;
        // the stored reply carries the id.
        setDelayedReply(true);
        m_held.append(message().createReply(QVariant::fromValue(id)));
        return 0;
    }
    return id;
}

void NotificationListener::CloseNotification(quint32 id)
{
    closed.append(id);
    standing.removeAll(id);
}

QStringList NotificationListener::GetCapabilities()
{
    return {QStringLiteral("body")};
}

QString NotificationListener::GetServerInformation(QString &vendor, QString &version,
                                                   QString &spec_version)
{
    vendor = QStringLiteral("Tessarin tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("notificationlistener");
}
