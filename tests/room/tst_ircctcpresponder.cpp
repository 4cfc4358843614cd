// Automatic answers to CTCP requests, with a clock the test moves.

#include "room/irc/ircctcpresponder.h"

#include <QtTest>

class TestIrcCtcpResponder : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void rationed();
};

void TestIrcCtcpResponder::answers_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("request"); // the whole CTCP text
    QTest::addColumn<QString>("answer");  // empty: none

    const QString ping64 = QString(64, u'7');
    QTest::newRow("VERSION") << "bob" << "\x01VERSION\x01" << "\x01VERSION Tessarin checkers (Qt " QT_VERSION_STR ")\x01";
    QTest::newRow("PING") << "bob" << "\x01PING 1712 345\x01" << "\x01PING 1712 345\x01";
    QTest::newRow("PING without token") << "bob" << "\x01PING\x01" << "\x01PING\x01";
    QTest::newRow("PING of 64 characters") << "bob" << "\x01PING " + ping64 + "\x01" << "\x01PING " + ping64 + "\x01";
    QTest::newRow("PING of 65 characters") << "bob" << "\x01PING 7" + ping64 + "\x01" << "";
    QTest::newRow("PING with a control character") << "bob" << "\x01PING a\x02" "b\x01" << "";
    QTest::newRow("PING with DEL") << "bob" << "\x01PING a\x7F\x01" << "";
    QTest::newRow("PING with a non-ASCII letter") << "bob" << QStringLiteral("\x01PING \u00e9\x01") << "";
    QTest::newRow("CLIENTINFO") << "bob" << "\x01" "CLIENTINFO\x01" << "\x01" "CLIENTINFO ACTION CLIENTINFO DATA PING VERSION\x01";
    QTest::newRow("TIME is not answered") << "bob" << "\x01TIME\x01" << "";
    QTest::newRow("lower-case version is not answered") << "bob" << "\x01version\x01" << "";
    QTest::newRow("asker no NOTICE can reach") << "#chan" << "\x01VERSION\x01" << "";
}

void TestIrcCtcpResponder::answers()
{
    QFETCH(QString, nick);
    QFETCH(QString, request);
    QFETCH(QString, answer);
    const std::optional<Ctcp::Message> parsed = Ctcp::parse(request);
    QVERIFY(parsed);
    IrcCtcpResponder responder;
    QCOMPARE(responder.answer(nick, *parsed, 0, 1000).value_or(QString()), answer);
}

// One answer a second at most, and none while more than five of our own lines wait; requests
// that get no answer do not use up the ration.
void TestIrcCtcpResponder::rationed()
{
    const Ctcp::Message version{"VERSION", {}};
    const Ctcp::Message odd{"PING", "\x02"};
    const Ctcp::Message unknown{"TIME", {}};
    IrcCtcpResponder r;
    QVERIFY(!r.answer("bob", odd, 0, 5000));
    QVERIFY(!r.answer("bob", unknown, 0, 5000));
    QVERIFY(!r.answer("#x", version, 0, 5000));
    QVERIFY(r.answer("bob", version, 0, 5000));
    QVERIFY(!r.answer("bob", version, 0, 5999));
    QVERIFY(!r.answer("carl", version, 0, 5999)); // the ration is shared by all askers
    QVERIFY(r.answer("bob", version, 5, 6000));
    QVERIFY(!r.answer("bob", version, 6, 9000));  // our own lines wait
    QVERIFY(r.answer("bob", version, 5, 9000));
}

QTEST_APPLESS_MAIN(TestIrcCtcpResponder)
#include "tst_ircctcpresponder.moc"
