#pragma once

#include <QObject>
#include <QString>

class QProcess;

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

    bool start();
    void stop();
    QString address() const { return m_address; }
    QString errorString() const { return m_error; }

private:
    QProcess *m_daemon = nullptr;
    QString m_address;
    QString m_error;
};
