// The server's refusals of our messages: which numerics are one, whom they name, and what the
// user reads about them.

#include "room/irc/ircmessage.h"
#include "room/irc/ircsendrefusal.h"

#include <QtTest>

class TestIrcSendRefusal : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
};

void TestIrcSendRefusal::refusals_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isRefusal");
    QTest::addColumn<Irc::SendRefusal>("reason");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sentenceHas");

    using R = Irc::SendRefusal;
    QTest::newRow("404 no CTCP (inspircd)")
        << QByteArray(":srv 404 me #Room :You cannot send CTCPs to this channel whilst the +C (noctcp) mode is set.")
        << true << R::RoomRefuses << "#Room" << "noctcp";
    QTest::newRow("492 no CTCP") << QByteArray(":srv 492 me #Room :Cannot send CTCP") << true << R::RoomRefusesCtcp
                                 << "#Room" << "blocks game data";
    QTest::newRow("489 secure only") << QByteArray(":srv 489 me #Room :Cannot send") << true << R::RoomRefuses
                                     << "#Room" << "Cannot send";
    QTest::newRow("716 caller-ID") << QByteArray(":srv 716 me bob :is in +g mode (server-side ignore.)") << true
                                   << R::CallerId << "bob" << "caller-ID";
    QTest::newRow("477 registered only") << QByteArray(":srv 477 me bob :You need to be identified") << true
                                         << R::LoggedInOnly << "bob" << "logged in";
    QTest::newRow("486 registered only") << QByteArray(":srv 486 me bob :You must log in") << true
                                         << R::LoggedInOnly << "bob" << "logged in";
    QTest::newRow("531 refuses") << QByteArray(":srv 531 me bob :You are not permitted") << true
                                 << R::MemberRefuses << "bob" << "not permitted";
    QTest::newRow("401 gone") << QByteArray(":srv 401 me bob :No such nick") << true << R::NoSuchMember << "bob"
                              << "no longer";
    QTest::newRow("717 notify is no refusal") << QByteArray(":srv 717 me bob :has been informed") << false
                                              << R::RoomRefuses << "" << "";
    QTest::newRow("482 is no refusal of a message") << QByteArray(":srv 482 me #Room :You're not operator")
                                                    << false << R::RoomRefuses << "" << "";
    QTest::newRow("404 without target") << QByteArray(":srv 404 me") << false << R::RoomRefuses << "" << "";
}

void TestIrcSendRefusal::refusals()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isRefusal);
    QFETCH(Irc::SendRefusal, reason);
    QFETCH(QString, target);
    QFETCH(QString, sentenceHas);

    const IrcParseResult parsed = parseIrcLine(line);
    QCOMPARE(parsed.status, IrcParseStatus::Ok);
    const std::optional<IrcSendRefusal> refusal = IrcSendRefusal::fromNumeric(parsed.message);
    QCOMPARE(refusal.has_value(), isRefusal);
    if (!refusal)
        return;
    QCOMPARE(refusal->reason, reason);
    QCOMPARE(refusal->target, target);
    QVERIFY2(refusal->sentence().contains(sentenceHas), qPrintable(refusal->sentence()));
    QVERIFY(refusal->sentence().contains(target));
}

QTEST_APPLESS_MAIN(TestIrcSendRefusal)
#include "tst_ircsendrefusal.moc"
