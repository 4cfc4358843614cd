#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One standing notification on the desktop, through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus: each show() replaces what the last one
// showed, and close() takes it away.
//
// Nothing here waits for the bus. The connection is made on a thread of its own the first time
// something is shown, and every call goes out asynchronously; what is asked meanwhile is kept
// (the newest text, or the close) and sent once the answer before it came. Without a session
// bus or without a notification service, nothing is shown and nothing fails.
//
// @code
//   auto *notifier = new DesktopNotifier({"Tessarin", "tessarin", "io.github.tessarin.Tessarin"}, this);
//   notifier->show(tr("Opal moved white 7"));
//   ...
//   notifier->close();
// @endcode
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    struct Sender
    {
        QString appName;
        QString iconName;     // an icon of the desktop's theme
        QString desktopEntry; // the desktop entry's name without ".desktop"
    };
    // Makes the connection to the bus; called once, on a thread of its own.
    using Connect = std::function<QDBusConnection()>;

    explicit DesktopNotifier(Sender sender, QObject *parent = nullptr);
    DesktopNotifier(Sender sender, Connect connect, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    void show(const QString &summary);
    void close();

private:
    struct Shared;
    enum class Bus { Untried, Connecting, Ready, Absent };
    // What to do once the bus is there or the Notify in flight is answered.
    enum class Next { Nothing, Show, Close };

    void startConnecting();
    void onConnected();
    void sendNotify(const QString &summary);
    void sendClose();
    void onNotifyAnswered(quint32 id);
    void runNext();

    Sender m_sender;
    Connect m_connect;
    std::shared_ptr<Shared> m_shared;
    std::optional<QDBusConnection> m_bus;
    Bus m_state = Bus::Untried;
    quint32 m_id = 0;        // the standing notification's id, as the service gave it
    bool m_inFlight = false; // a Notify has not been answered yet
    Next m_next = Next::Nothing;
    QString m_nextSummary; // for Next::Show: only the newest text is worth showing
};
