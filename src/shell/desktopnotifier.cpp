#include "shell/desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMutex>
#include <QThread>
#include <QVariantMap>

#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
constexpr uchar NormalUrgency = 1;
constexpr int ServerDefaultTimeout = -1;

} // namespace

// Handed from the thread that connects to the notifier, which may be gone by then.
struct DesktopNotifier::Shared
{
    QMutex mutex;
    std::optional<QDBusConnection> bus;
};

DesktopNotifier::DesktopNotifier(Sender sender, QObject *parent)
    : DesktopNotifier(std::move(sender), [] { return QDBusConnection::sessionBus(); }, parent)
{
}

DesktopNotifier::DesktopNotifier(Sender sender, Connect connect, QObject *parent)
    : QObject(parent)
    , m_sender(std::move(sender))
    , m_connect(std::move(connect))
    , m_shared(std::make_shared<Shared>())
{
}

DesktopNotifier::~DesktopNotifier()
{
    // A notification about a game that is gone says nothing more.
    if (m_bus && m_id != 0)
        sendClose();
}

void DesktopNotifier::show(const QString &summary)
{
    if (m_state == Bus::Absent)
        return;
    if (m_state != Bus::Ready || m_inFlight) {
        m_next = Next::Show;
        m_nextSummary = summary;
        if (m_state == Bus::Untried)
            startConnecting();
        return;
    }
    sendNotify(summary);
}

void DesktopNotifier::close()
{
    if (m_inFlight) {
        m_next = Next::Close; // once the id of the one on its way is known
        return;
    }
    m_next = Next::Nothing; // a show still waiting for the bus is dropped
    if (m_state == Bus::Ready && m_id != 0)
        sendClose();
}

void DesktopNotifier::startConnecting()
{
    m_state = Bus::Connecting;
    // Connecting may wait: for a bus daemon that is slow to answer, or for one started on demand.
    QThread *thread = QThread::create([shared = m_shared, connect = m_connect] {
        QDBusConnection bus = connect();
        const QMutexLocker lock(&shared->mutex);
        shared->bus = bus;
    });
    connect(thread, &QThread::finished, this, &DesktopNotifier::onConnected);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void DesktopNotifier::onConnected()
{
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_bus = m_shared->bus;
    }
    if (!m_bus || !m_bus->isConnected()) {
        m_state = Bus::Absent;
        m_next = Next::Nothing;
        return;
    }
    m_state = Bus::Ready;
    runNext();
}

void DesktopNotifier::sendNotify(const QString &summary)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), m_sender.desktopEntry},
        {QStringLiteral("urgency"), QVariant::fromValue(NormalUrgency)},
    };
    call << m_sender.appName << m_id << m_sender.iconName << summary << QString() << QStringList()
         << hints << ServerDefaultTimeout;
    m_inFlight = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<quint32> reply = *w;
        // No service, or one that failed: nothing stands.
        onNotifyAnswered(reply.isValid() ? reply.value() : 0);
    });
}

void DesktopNotifier::sendClose()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << m_id;
    m_id = 0;
    // Nobody waits for the answer: the notification is gone, or was gone already.
    m_bus->asyncCall(call);
}

void DesktopNotifier::onNotifyAnswered(quint32 id)
{
    m_inFlight = false;
    m_id = id;
    runNext();
}

void DesktopNotifier::runNext()
{
    switch (std::exchange(m_next, Next::Nothing)) {
    case Next::Nothing:
        break;
    case Next::Show:
        sendNotify(m_nextSummary);
        break;
    case Next::Close:
        if (m_id != 0)
            sendClose();
        break;
    }
}
