// The sentences about the end of a session: every reason has one, and it names what it should.

#include "room/irc/ircend.h"
#include "room/irc/nickname.h"

#include <QMetaEnum>
#include <QtTest>

// The two tests split the work: the first runs over the whole enum with one set of fields and
// checks form and uniqueness, the second checks what chosen reasons name and leave out.
class TestIrcEnd : public QObject
{
    Q_OBJECT
private slots:
    void everyReasonHasASentence();
    void details_data();
    void details();
};

void TestIrcEnd::everyReasonHasASentence()
{
    const QMetaEnum reasons = QMetaEnum::fromType<Irc::EndReason>();
    // A floor against a meta-enum that comes back empty: with no keys the loop would not run and
    // the last comparison would hold as 0 == 0.
    QVERIFY(reasons.keyCount() > 30);
    QSet<QString> sentences;
    for (int i = 0; i < reasons.keyCount(); ++i) {
        IrcEnd end;
        end.reason = Irc::EndReason(reasons.value(i));
        end.host = "irc.test";
        end.port = 6697;
        end.channel = "#Room";
        end.nick = "Oper";
        end.text = "the words";
        end.pathStatus = RoomPathStatus::BadPort;
        const QString sentence = end.sentence();
        QVERIFY2(!sentence.isEmpty(), reasons.key(i));
        // None of the values set above contains a %, so one in the sentence is a placeholder that
        // got no argument.
        QVERIFY2(!sentence.contains(u'%') && !sentence.contains(u'\n'), qPrintable(sentence));
        // A sentence that closes with end.text may keep those words as they came, without a full
        // stop after them.
        QVERIFY2(sentence.endsWith(u'.') || sentence.endsWith("the words"), qPrintable(sentence));
        // The set drops duplicates, so two equal sentences leave it smaller than the key count.
        // The fields are the same for all reasons, so only the wording can tell them apart.
        sentences.insert(sentence);
        const bool asked = end.reason == Irc::EndReason::Left || end.reason == Irc::EndReason::Cancelled;
        QCOMPARE(end.wasAsked(), asked);
    }
    // No two reasons read alike.
    QCOMPARE(sentences.size(), reasons.keyCount());
}

void TestIrcEnd::details_data()
{
    QTest::addColumn<Irc::EndReason>("reason");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("notNamed");
    using R = Irc::EndReason;

    QTest::newRow("refused connection: host and port") << R::ConnectionRefused << "" << "" << QStringList{"irc.test", "6697"} << QStringList();
    QTest::newRow("kicked with a reason") << R::Kicked << "Oper" << "enough" << QStringList{"Oper", "#Room", "(enough)"} << QStringList();
    QTest::newRow("kicked without a reason") << R::Kicked << "Oper" << "" << QStringList{"Oper", "#Room"} << QStringList{"()"};
    QTest::newRow("removed with a reason") << R::Parted << "" << "Removed by Oper: enough" << QStringList{"&Room", "(Removed by Oper: enough)"} << QStringList();
    QTest::newRow("removed without a reason") << R::Parted << "" << "" << QStringList{"&Room"} << QStringList{"()"};
    QTest::newRow("ERROR with words") << R::ServerError << "" << "Closing Link" << QStringList{"irc.test", "Closing Link"} << QStringList();
    // The ban covers any colon in the sentence, so the port cannot follow the host as ":6697" here
    // either.
    QTest::newRow("ERROR without words") << R::ServerError << "" << "" << QStringList{"irc.test"} << QStringList{":"};
    QTest::newRow("certificate, first error") << R::CertificateRejected << "" << "self signed" << QStringList{"irc.test", "(self signed)"} << QStringList();
    // An opening bracket must be there and "()" must not, so other words have to fill the place of
    // the missing error.
    QTest::newRow("certificate, no error named") << R::CertificateRejected << "" << "" << QStringList{"irc.test", "("} << QStringList{"()"};
    QTest::newRow("TLS failed") << R::TlsFailed << "" << "handshake" << QStringList{"irc.test", "(handshake)"} << QStringList();
    // The alias looks like QString::arg markers. Filling the sentence with chained arg() calls
    // could replace them with the next value; the alias has to come out whole, beside the length
    // limit.
    QTest::newRow("alias with placeholders") << R::AliasInvalid << "%1%2" << ""
        << QStringList{"\u201C%1%2\u201D", QString::number(Nickname::kMaxLength)} << QStringList();
    QTest::newRow("nicks all taken") << R::NicksTaken << "anna" << "" << QStringList{"\u201C" "anna\u201D"} << QStringList();
    // Only the first character of the channel is named, with a space before it and the full stop
    // after it.
    QTest::newRow("room prefix") << R::NoSuchRoomPrefix << "" << "" << QStringList{" &."} << QStringList{"&Room"};
    QTest::newRow("join refused, server's words") << R::JoinRefused << "" << "Channel is closed" << QStringList{"&Room", "Channel is closed"} << QStringList();
    QTest::newRow("left") << R::Left << "" << "" << QStringList{"&Room"} << QStringList();
}

void TestIrcEnd::details()
{
    QFETCH(Irc::EndReason, reason);
    QFETCH(QString, nick);
    QFETCH(QString, text);
    QFETCH(QStringList, named);
    QFETCH(QStringList, notNamed);
    IrcEnd end;
    end.reason = reason;
    end.host = "irc.test";
    end.port = 6697;
    end.channel = "&Room";
    // The two kick rows look for "#Room". The others keep "&Room", which would no longer be found
    // if the & were escaped to "&amp;".
    if (reason == Irc::EndReason::Kicked)
        end.channel = "#Room";
    end.nick = nick;
    end.text = text;
    const QString sentence = end.sentence();
    for (const QString &n : named)
        QVERIFY2(sentence.contains(n), qPrintable(sentence + " lacks " + n));
    for (const QString &n : notNamed)
        QVERIFY2(!sentence.contains(n), qPrintable(sentence + " has " + n));
}

QTEST_APPLESS_MAIN(TestIrcEnd)
#include "tst_ircend.moc"
