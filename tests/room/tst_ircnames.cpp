/*
 * Checks the rules for names on IRC: which nicknames are valid, which alternatives are offered,
 * and how IrcServerFeatures applies the ISUPPORT tokens of a server to name prefixes, case folding
 * and modes. A features object starts with defaults, takes tokens through parse() and is then
 * queried. Its state lasts from one parse() to the next, so the order of tokens and calls matters.
 * Each test, and each table row, starts with a fresh object.
 */
#include "room/irc/ircserverfeatures.h"
#include "room/irc/nickname.h"

#include <QtTest>

class TestIrcNames : public QObject
{
    Q_OBJECT
private slots:
    void nicknameValidity_data();
    void nicknameValidity();
    void alternatives();
    void nameEntries_data();
    void nameEntries();
    void caseMapping_data();
    void caseMapping();
    void unknownCaseMappingIsNamed();
    void modes();
};

void TestIrcNames::nicknameValidity_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("valid");

    QTest::newRow("letters") << "alice" << true;
    // Digits and dashes are refused only in first place, as "1abc" and "-abc" show below.
    QTest::newRow("digits and dash after the first") << "a1-2" << true;
    // These symbols are valid anywhere, the first place included.
    QTest::newRow("specials") << "[x]\\`_^{|}" << true;
    QTest::newRow("30 characters") << QString(30, u'a') << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading digit") << "1abc" << false;
    QTest::newRow("leading dash") << "-abc" << false;
    QTest::newRow("space") << "al ice" << false;
    QTest::newRow("31 characters") << QString(31, u'a') << false;
    QTest::newRow("CR") << "alice\r" << false;
    QTest::newRow("LF and a command") << "alice\nQUIT" << false;
    // The length 5 keeps the NUL and what follows; without it the string would be "al", which is
    // valid.
    QTest::newRow("NUL") << QString::fromLatin1("al\0ce", 5) << false;
    QTest::newRow("channel prefix") << "#alice" << false;
    QTest::newRow("colon") << ":alice" << false;
    QTest::newRow("bang") << "a!b" << false;
    QTest::newRow("non-ascii letter") << QStringLiteral("\u00e9mile") << false;
}

void TestIrcNames::nicknameValidity()
{
    QFETCH(QString, nick);
    QTEST(Nickname::isValid(nick), "valid");
}

void TestIrcNames::alternatives()
{
    // Attempt 0 is the name itself, 1 adds an underscore, and from 2 on the attempt's number is
    // added.
    QCOMPARE(Nickname::alternative("Player", 0), QString("Player"));
    QCOMPARE(Nickname::alternative("Player", 1), QString("Player_"));
    QCOMPARE(Nickname::alternative("Player", 2), QString("Player2"));
    QCOMPARE(Nickname::alternative("Player", Nickname::kAlternatives),
             QString("Player") + QString::number(Nickname::kAlternatives));
    // Attempts 0 to kAlternatives, both included, must give kAlternatives + 1 different names; a
    // repeated one would waste an attempt on a name already tried.
    QStringList tried;
    for (int attempt = 0; attempt <= Nickname::kAlternatives; ++attempt)
        tried.append(Nickname::alternative("Player", attempt));
    tried.removeDuplicates();
    QCOMPARE(tried.size(), Nickname::kAlternatives + 1);
    for (const QString &nick : tried)
        QVERIFY(Nickname::isValid(nick));
}

void TestIrcNames::nameEntries_data()
{
    QTest::addColumn<QStringList>("isupport");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("prefixes");
    QTest::addColumn<QString>("nick");

    QTest::newRow("default op") << QStringList() << "@alice" << "@" << "alice";
    QTest::newRow("default voice") << QStringList() << "+bob" << "+" << "bob";
    QTest::newRow("plain") << QStringList() << "carol" << "" << "carol";
    // Without a PREFIX token only '@' and '+' of these symbols are known, so '~' stays part of the
    // nick.
    QTest::newRow("default does not know ~") << QStringList() << "~dave" << "" << "~dave";
    // Modes and symbols are paired by position: q with ~, a with &, o with @, h with % and v with
    // +.
    QTest::newRow("server prefix ~&@%+") << QStringList{"PREFIX=(qaohv)~&@%+"} << "~dave" << "~" << "dave";
    QTest::newRow("multi-prefix") << QStringList{"PREFIX=(qaohv)~&@%+"} << "&@%+erin" << "&@%+" << "erin";
    // Everything from the '!' on is cut off, leaving the bare nick.
    QTest::newRow("userhost-in-names") << QStringList() << "@frank!f@host.example" << "@" << "frank";
    // An empty value is valid and means that there are no prefixes, so '@' stays in the nick. A
    // malformed value, as in the next row, leaves the default in force instead.
    QTest::newRow("no prefixes at all") << QStringList{"PREFIX="} << "@gina" << "" << "@gina";
    QTest::newRow("malformed PREFIX keeps default") << QStringList{"PREFIX=(ov)@"} << "@hal" << "@" << "hal";
    // Found by fuzzing: a repeated symbol gave one status two ranks, and a member's statuses
    // could no longer be told apart.
    QTest::newRow("PREFIX with a symbol twice keeps default") << QStringList{"PREFIX=(qo)@@"} << "@jo" << "@" << "jo";
    // Had any of this token been taken, '~' would have been split off; the whole "~kai" shows that
    // it was dropped entirely.
    QTest::newRow("PREFIX with a mode twice keeps default") << QStringList{"PREFIX=(oo)~@"} << "~kai" << "" << "~kai";
    QTest::newRow("-PREFIX restores default") << QStringList{"PREFIX=(y)!", "-PREFIX"} << "@ian" << "@" << "ian";
    // With nothing but symbols the nick comes out empty, so callers have to expect that.
    QTest::newRow("nick only symbols") << QStringList() << "@+" << "@+" << "";
}

void TestIrcNames::nameEntries()
{
    QFETCH(QStringList, isupport);
    QFETCH(QString, entry);
    IrcServerFeatures features;
    features.parse(isupport);
    const IrcServerFeatures::NameEntry e = features.splitNameEntry(entry);
    QTEST(e.prefixes, "prefixes");
    QTEST(e.nick, "nick");
}

void TestIrcNames::caseMapping_data()
{
    QTest::addColumn<QString>("casemapping");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("rfc1459 letters") << "rfc1459" << "Alice" << "aLICE" << true;
    QTest::newRow("rfc1459 brackets") << "rfc1459" << "[a]\\" << "{a}|" << true;
    QTest::newRow("rfc1459 caret") << "rfc1459" << "a^" << "a~" << true;
    QTest::newRow("strict caret") << "strict-rfc1459" << "a^" << "a~" << false;
    QTest::newRow("strict brackets") << "strict-rfc1459" << "[a]" << "{a}" << true;
    QTest::newRow("ascii brackets") << "ascii" << "[a]" << "{a}" << false;
    QTest::newRow("ascii letters") << "ascii" << "ALICE" << "alice" << true;
    QTest::newRow("non-ascii is not folded") << "ascii" << QStringLiteral("\u00c9") << QStringLiteral("\u00e9") << false;
    QTest::newRow("channels") << "rfc1459" << "#Checkers" << "#checkers" << true;
    // Values not known here are taken as ascii: nothing is folded that some mapping keeps apart.
    QTest::newRow("unknown: brackets kept apart") << "rfc7613" << "[a]" << "{a}" << false;
    QTest::newRow("unknown: caret kept apart") << "x-new" << "a^" << "a~" << false;
    QTest::newRow("unknown: letters still folded") << "x-new" << "ALICE" << "alice" << true;
    QTest::newRow("empty value") << "" << "[a]" << "{a}" << false;
}

void TestIrcNames::caseMapping()
{
    QFETCH(QString, casemapping);
    QFETCH(QString, a);
    QFETCH(QString, b);
    IrcServerFeatures features;
    // An empty table value makes the token "CASEMAPPING=", which is handled like an unknown name.
    features.parse({"CASEMAPPING=" + casemapping});
    QTEST(features.sameNick(a, b), "same");
}

void TestIrcNames::unknownCaseMappingIsNamed()
{
    // One object goes through all the steps, so each check also shows that the previous token's
    // effect has been replaced.
    IrcServerFeatures features;
    QVERIFY(features.unknownCaseMapping().isEmpty());
    features.parse({"CASEMAPPING=rfc7613"});
    QCOMPARE(features.unknownCaseMapping(), QStringLiteral("rfc7613"));
    QCOMPARE(features.caseMapping(), IrcServerFeatures::CaseMapping::Ascii);
    features.parse({"CASEMAPPING=strict-rfc1459"});
    QVERIFY(features.unknownCaseMapping().isEmpty());
    QCOMPARE(features.caseMapping(), IrcServerFeatures::CaseMapping::StrictRfc1459);
    features.parse({"CASEMAPPING="});
    // Even the empty value is reported with some text, since an empty result already means that
    // the mapping is known.
    QVERIFY(!features.unknownCaseMapping().isEmpty());
    features.parse({"-CASEMAPPING"});
    QVERIFY(features.unknownCaseMapping().isEmpty());
    // Taking the token back restores rfc1459, the default, and not the ascii used for unknown
    // names.
    QCOMPARE(features.caseMapping(), IrcServerFeatures::CaseMapping::Rfc1459);
}

void TestIrcNames::modes()
{
    IrcServerFeatures features;
    features.parse({"PREFIX=(qaohv)~&@%+", "CHANMODES=beI,k,l,imnpst"});
    QCOMPARE(features.prefixSymbol('o'), QChar('@'));
    // k is a channel mode without a symbol in PREFIX, so the result is a null QChar.
    QVERIFY(features.prefixSymbol('k').isNull());
    // The second argument is true when the mode is set and false when it is unset. Prefix modes
    // such as o take a parameter although CHANMODES does not list them.
    QVERIFY(features.modeTakesParameter('o', false));
    QVERIFY(features.modeTakesParameter('b', false));
    QVERIFY(features.modeTakesParameter('k', false));
    QVERIFY(features.modeTakesParameter('l', true));
    QVERIFY(!features.modeTakesParameter('l', false));
    QVERIFY(!features.modeTakesParameter('n', true));
    // A symbol is put in by rank, not at the end: '@' goes before '+'. Removing it, as in the next
    // line, leaves the order of the others alone.
    QCOMPARE(features.withPrefix("+", '@', true), QString("@+"));
    QCOMPARE(features.withPrefix("~@+", '@', false), QString("~+"));
    QCOMPARE(features.withPrefix("", '~', true), QString("~"));
}

QTEST_APPLESS_MAIN(TestIrcNames)
#include "tst_ircnames.moc"
