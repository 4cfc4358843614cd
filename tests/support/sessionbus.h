#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTemporaryDir;

// A D-Bus session bus of its own for one test: `dbus-daemon --session` as a child process on a
// socket in a temporary folder, stopped with the object.
//
// @code
//   SessionBus bus;
//   QVERIFY2(bus.start(), qPrintable(bus.errorString()));
//   qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8()); // before the bus is first used
//   QDBusConnection listener = QDBusConnection::connectToBus(bus.address(), "listener");
// @endcode
class SessionBus : public QObject
{
    Q_OBJECT
public:
    explicit SessionBus(QObject *parent = nullptr);
    ~SessionBus() override; // stop()

    // services false: a bus that starts no desktop service on demand (no keyring, no notifications
    // unless a test runs them), as on a desktop that has none.
    bool start(bool services = true);
    void stop();
    QString address() const { return m_address; }
    QString errorString() const { return m_error; }

private:
    QProcess *m_daemon = nullptr;
    QTemporaryDir *m_configDir = nullptr;
    QString m_address;
    QString m_error;
};
