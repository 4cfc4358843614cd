// Where a password may go, and how PLAIN carries it: no socket, nothing sent anywhere.

#include "room/irc/irclogin.h"

#include <QtTest>

class TestIrcLogin : public QObject
{
    Q_OBJECT

private slots:
    void maySendPassword_data();
    void maySendPassword();
    void plainChunks_data();
    void plainChunks();
};

// With TLS a named host is allowed wherever it is. Without it only this machine is: the 127 range,
// ::1 and the name localhost in any mix of case.
void TestIrcLogin::maySendPassword_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("plain to 127.0.0.1") << "127.0.0.1" << false << true;
    QTest::newRow("plain to 127.1.2.3") << "127.1.2.3" << false << true;
    QTest::newRow("plain to ::1") << "::1" << false << true;
    QTest::newRow("plain to localhost") << "LocalHost" << false << true;
    QTest::newRow("plain to a public name") << "irc.example.net" << false << false;
    QTest::newRow("plain to a public address") << "192.0.2.7" << false << false;
    QTest::newRow("plain to a private address") << "10.0.0.1" << false << false;
    // The name has to match as a whole; starting with "localhost" is not enough.
    QTest::newRow("plain to a name that looks local") << "localhost.example.net" << false << false;
    // Not in the loopback range, so it is refused like any other address.
    QTest::newRow("plain to 0.0.0.0") << "0.0.0.0" << false << false;
    QTest::newRow("tls to a public name") << "irc.example.net" << true << true;
    QTest::newRow("tls to loopback") << "127.0.0.1" << true << true;
    QTest::newRow("plain to nothing") << "" << false << false;
}

void TestIrcLogin::maySendPassword()
{
    QFETCH(QString, host);
    QFETCH(bool, tls);
    QFETCH(bool, allowed);
    QCOMPARE(IrcLogin::maySendPassword(host, tls), allowed);
}

void TestIrcLogin::plainChunks_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<int>>("sizes");

    // The message is account, NUL, account, NUL, password: 5+1+5+1+6 = 18 bytes, which base64
    // turns into 24 characters.
    QTest::newRow("short") << "alice" << "secret" << QList<int>{24};
    // 299 bytes of message are 400 of base64: a "+" says nothing follows.
    QTest::newRow("exactly one piece") << "a" << QString(295, u'x') << QList<int>{400, 1};
    // 404 bytes make 540 characters of base64, cut into 400 and 140. The last piece is not full,
    // so no "+" follows.
    QTest::newRow("two pieces") << "a" << QString(400, u'x') << QList<int>{400, 140};
    // Both NULs stay when the password is empty: 3+1+3+1 = 8 bytes, padded to 12 characters.
    QTest::newRow("empty password") << "bob" << "" << QList<int>{12};
}

void TestIrcLogin::plainChunks()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QList<int>, sizes);

    const IrcLogin login{account, password};
    const QList<QByteArray> chunks = login.plainChunks();
    QList<int> got;
    QByteArray joined;
    for (const QByteArray &chunk : chunks) {
        got.append(int(chunk.size()));
        // A lone "+" is the end marker. It is also a base64 digit, so joining it would add to the
        // data; a real piece cannot look like it, as its length is a multiple of four.
        if (chunk != "+")
            joined += chunk;
    }
    QCOMPARE(got, sizes);
    // '\0' as a character adds a real NUL byte, where the string "\0" would add nothing.
    QCOMPARE(QByteArray::fromBase64(joined),
             account.toUtf8() + '\0' + account.toUtf8() + '\0' + password.toUtf8());
}

QTEST_APPLESS_MAIN(TestIrcLogin)
#include "tst_irclogin.moc"
