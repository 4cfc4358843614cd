#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification service: it owns org.freedesktop.Notifications on a
// bus, records every Notify and CloseNotification, and answers Notify with a new id (or with the
// id it was asked to replace). Answers can be held back to show what a slow service does.
//
// @code
//   NotificationListener service(QDBusConnection::connectToBus(bus.address(), "service"));
//   QVERIFY(service.registerService());
//   ... the program shows a notification ...
//   QTRY_COMPARE(service.notes.size(), 1);
//   QCOMPARE(service.notes[0].summary, "Opal moved white 7");
// @endcode
class NotificationListener : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Note
    {
        QString appName;
        quint32 replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QVariantMap hints;
        quint32 id; // what the answer gave, or gives once released
    };

    explicit NotificationListener(const QDBusConnection &connection, QObject *parent = nullptr);
    ~NotificationListener() override;

    // Takes the service's name and object; false when the bus refuses.
    bool registerService();
    void unregisterService();

    QList<Note> notes;
    QList<quint32> closed; // ids asked to close, in order
    // Ids of notifications that stand now.
    QList<quint32> standing;

    // While held, Notify is answered only by releaseAnswers().
    bool holdAnswers = false;
    int heldAnswers() const { return int(m_held.size()); }
    void releaseAnswers();

public slots:
    quint32 Notify(const QString &app_name, quint32 replaces_id, const QString &app_icon,
                   const QString &summary, const QString &body, const QStringList &actions,
                   const QVariantMap &hints, int expire_timeout);
    void CloseNotification(quint32 id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &spec_version);

private:
    QDBusConnection m_connection;
    QList<QDBusMessage> m_held;
    quint32 m_lastId = 0;
};
