// Coming back after a lost link, over the session's seam: what may leave on each new connection,
// which ends are not tried again, and where the trying stops.

#include "room/irc/ircsession.h"
#include "room/irc/ircsessionseam.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using R = Irc::EndReason;

// A session on the seam, with every line it writes and every end it reports.
struct SeamSession
{
    SeamSession()
    {
        QObject::connect(&seam, &IrcSessionSeam::written, [this](const QByteArray &bytes) {
            for (const QByteArray &line : bytes.split('\n')) {
                if (!line.trimmed().isEmpty())
                    written << line.trimmed();
            }
        });
        QObject::connect(&session, &IrcSession::ended, [this](R reason) { ends << reason; });
        QObject::connect(&session, &IrcSession::paneLine, [this](const IrcPaneLine &line) {
            if (line.kind == IrcPaneLine::Kind::Error)
                errors << line.text;
        });
    }

    // The whole entry as anna, with bob in the room.
    bool enterRoom(const QString &path)
    {
        if (!session.enterRoom(path, "anna", {}))
            return false;
        for (const char *line : {":irc.test 001 anna :Welcome", ":irc.test 376 anna :End of MOTD",
                                 ":anna!~u@h JOIN #Room", ":irc.test 353 anna = #Room :anna @bob",
                                 ":irc.test 366 anna #Room :End of NAMES"})
            seam.receive(line);
        return session.isInRoom();
    }

    bool wrote(const QByteArray &start) const
    {
        return std::any_of(written.begin(), written.end(), [&](const QByteArray &l) { return l.startsWith(start); });
    }

    IrcSession session;
    IrcSessionSeam seam{session};
    QList<QByteArray> written;
    QList<R> ends;
    QStringList errors;
};

const IrcLogin kAccount{QStringLiteral("anna"), QStringLiteral("secret")};

} // namespace

class TestIrcReconnect : public QObject
{
    Q_OBJECT
private slots:
    void passwordLeavesOnlyOverASafeLink_data();
    void passwordLeavesOnlyOverASafeLink();
};

void TestIrcReconnect::passwordLeavesOnlyOverASafeLink_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("retry"); // the account is given in the room, and the link is lost
    QTest::addColumn<bool>("safe");

    QTest::newRow("entry, plain, another computer") << "//irc.example.net:6667/#Room" << false << false;
    QTest::newRow("entry, TLS, another computer") << "//irc.example.net/#Room" << false << true;
    QTest::newRow("entry, plain, loopback") << "//127.0.0.1/#Room" << false << true;
    QTest::newRow("entry, plain, localhost") << "//localhost:6667/#Room" << false << true;
    QTest::newRow("retry, plain, another computer") << "//irc.example.net:6667/#Room" << true << false;
    QTest::newRow("retry, TLS, another computer") << "//irc.example.net:+6697/#Room" << true << true;
}

// Over plain TCP to another computer no CAP and no AUTHENTICATE leave: not at the user's entry,
// and not at the retry after an account was given in a plain room.
void TestIrcReconnect::passwordLeavesOnlyOverASafeLink()
{
    QFETCH(QString, path);
    QFETCH(bool, retry);
    QFETCH(bool, safe);
    SeamSession s;
    if (!retry) {
        s.session.setLogin(kAccount);
        QCOMPARE(s.session.enterRoom(path, "anna", {}), safe);
        if (safe) {
            QVERIFY(s.wrote("CAP LS 302"));
        } else {
            QVERIFY2(s.written.isEmpty(), s.written.join(' ').constData());
            QCOMPARE(s.ends, QList<R>{R::LoginNeedsSecureLink});
            QVERIFY(s.session.roomPath().isEmpty());
        }
        return;
    }

    QVERIFY(s.enterRoom(path));
    s.session.setLogin(kAccount); // "/login" in the room
    s.written.clear();
    s.seam.receive("ERROR :Closing Link: anna (Ping timeout: 240 seconds)");
    QVERIFY(s.session.isWaitingToReconnect());
    if (safe) {
        QTRY_VERIFY_WITH_TIMEOUT(s.wrote("CAP LS 302"), 5000);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.ends, (QList<R>{R::ServerError, R::LoginNeedsSecureLink}), 5000);
    // Whatever a server would answer now, there is no link left to answer on.
    s.seam.receive(":irc.test CAP * LS :sasl");
    s.seam.receive(":irc.test CAP * ACK :sasl");
    s.seam.receive("AUTHENTICATE +");
    for (const QByteArray &line : s.written)
        QVERIFY2(!line.startsWith("CAP") && !line.startsWith("AUTHENTICATE") && !line.contains("c2VjcmV0"),
                 line.constData());
    QVERIFY(!s.session.isWaitingToReconnect());
    QCOMPARE(s.session.state(), qint16(ChatState::Disconnected));
}

QTEST_GUILESS_MAIN(TestIrcReconnect)

#include "tst_ircreconnect.moc"
