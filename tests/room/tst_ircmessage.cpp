/*
 * Checks the IRC wire format both ways: parseIrcLine on received bytes, composeIrcLine building a
 * line to send, and IrcLineBuffer cutting a byte stream into lines. Most tests are tables: a slot
 * ending in _data declares columns and rows, and Qt Test runs the slot of the same name once per
 * row. QFETCH and QTEST find a column by name at run time, so its name and type must agree in both
 * slots. Statuses travel through the tables as int. Each test builds its own objects, so no state
 * passes from one to another.
 */
#include "room/irc/irclinebuffer.h"
#include "room/irc/ircmessage.h"

#include <QtTest>

class TestIrcMessage : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseTags_data();
    void parseTags();
    void parseLimits_data();
    void parseLimits();
    void parseUndecodableBytes();
    void compose_data();
    void compose();
    void lineBuffer_data();
    void lineBuffer();
    void lineBufferDropsOverlongLines();
};

void TestIrcMessage::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("params");

    const int ok = int(IrcParseStatus::Ok);
    // Rows with a status other than Ok fill the remaining columns with placeholders; parse()
    // returns before it would compare them.
    QTest::newRow("empty") << QByteArray() << int(IrcParseStatus::Empty) << "" << "" << "" << "" << QStringList();
    QTest::newRow("spaces") << QByteArray("   ") << int(IrcParseStatus::Empty) << "" << "" << "" << "" << QStringList();
    QTest::newRow("cmd") << QByteArray("PING") << ok << "" << "" << "" << "PING" << QStringList();
    QTest::newRow("lower-case cmd") << QByteArray("ping :x") << ok << "" << "" << "" << "PING" << QStringList{"x"};
    // Here the line ends with the prefix, so the command is missing. In the next row the prefix
    // itself is empty, because a space follows the colon, and that is reported first as BadPrefix.
    QTest::newRow(":pfx") << QByteArray(":pfx") << int(IrcParseStatus::MissingCommand) << "" << "" << "" << "" << QStringList();
    QTest::newRow(":") << QByteArray(": PING") << int(IrcParseStatus::BadPrefix) << "" << "" << "" << "" << QStringList();
    QTest::newRow(":!u@h cmd") << QByteArray(":!u@h PRIVMSG") << int(IrcParseStatus::BadPrefix) << "" << "" << "" << "" << QStringList();
    // A prefix with neither '!' nor '@' goes into nick as a whole, so a server name is found there
    // too, with user and host left empty.
    QTest::newRow("server prefix") << QByteArray(":irc.example.net 001 alice :Welcome to IRC")
                                   << ok << "irc.example.net" << "" << "" << "001" << QStringList{"alice", "Welcome to IRC"};
    QTest::newRow("full prefix") << QByteArray(":bob!~b@host.example PRIVMSG #Checkers :hi there")
                                 << ok << "bob" << "~b" << "host.example" << "PRIVMSG" << QStringList{"#Checkers", "hi there"};
    QTest::newRow("nick@host") << QByteArray(":bob@host QUIT") << ok << "bob" << "" << "host" << "QUIT" << QStringList();
    QTest::newRow("nick!user") << QByteArray(":bob!b QUIT") << ok << "bob" << "b" << "" << "QUIT" << QStringList();
    QTest::newRow("middles and trailing") << QByteArray(":s 353 me = #c :@op +voice plain")
                                          << ok << "s" << "" << "" << "353" << QStringList{"me", "=", "#c", "@op +voice plain"};
    // An empty trailing part still counts as a parameter: this gives two, "#c" and "", while "JOIN
    // #c   " below gives only one.
    QTest::newRow("empty trailing") << QByteArray(":s TOPIC #c :") << ok << "s" << "" << "" << "TOPIC" << QStringList{"#c", ""};
    // Only the first colon that begins a parameter is removed. Later colons, the double space and
    // the final space all belong to the text.
    QTest::newRow("trailing keeps colons and spaces") << QByteArray("PRIVMSG #c :a :b  c ")
                                                      << ok << "" << "" << "" << "PRIVMSG" << QStringList{"#c", "a :b  c "};
    QTest::newRow("colon inside middle") << QByteArray("MODE #c +k a:b") << ok << "" << "" << "" << "MODE" << QStringList{"#c", "+k", "a:b"};
    QTest::newRow("runs of spaces") << QByteArray("  :s   NOTICE   me   :x") << ok << "s" << "" << "" << "NOTICE" << QStringList{"me", "x"};
    QTest::newRow("trailing spaces after middles") << QByteArray("JOIN #c   ") << ok << "" << "" << "" << "JOIN" << QStringList{"#c"};
    // After fourteen parameters the rest of the line is the fifteenth even without a colon, so "15
    // 16" stays together, space included.
    QTest::newRow("fifteenth param takes the rest")
        << QByteArray("CMD 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16")
        << ok << "" << "" << "" << "CMD"
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15 16"};
    // A command is either letters or exactly three digits: two digits, four digits and the mix
    // "PR1VMSG" are all refused.
    QTest::newRow("two-digit numeric") << QByteArray(":s 01 x") << int(IrcParseStatus::BadCommand) << "" << "" << "" << "" << QStringList();
    QTest::newRow("four-digit numeric") << QByteArray(":s 0001 x") << int(IrcParseStatus::BadCommand) << "" << "" << "" << "" << QStringList();
    QTest::newRow("mixed command") << QByteArray("PR1VMSG x") << int(IrcParseStatus::BadCommand) << "" << "" << "" << "" << QStringList();
    // The length 15 has to be given, since a QByteArray built from the literal alone would end at
    // the NUL and the row would test a harmless line.
    QTest::newRow("NUL") << QByteArray("PRIVMSG #c :a\0b", 15) << int(IrcParseStatus::BadCharacter) << "" << "" << "" << "" << QStringList();
    QTest::newRow("CR inside") << QByteArray("PRIVMSG #c :a\rQUIT") << int(IrcParseStatus::BadCharacter) << "" << "" << "" << "" << QStringList();
}

void TestIrcMessage::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(int, status);
    const IrcParseResult r = parseIrcLine(line);
    QCOMPARE(int(r.status), status);
    // A refused line is checked by its status alone; nothing is expected of the message that comes
    // with it.
    if (r.status != IrcParseStatus::Ok)
        return;
    QTEST(r.message.nick, "nick");
    QTEST(r.message.user, "user");
    QTEST(r.message.host, "host");
    QTEST(r.message.command, "command");
    QTEST(r.message.params, "params");
}

void TestIrcMessage::parseTags_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("one tag") << QByteArray("@time=2024-01-01T00:00:00Z :n!u@h PRIVMSG #c :x")
                             << int(IrcParseStatus::Ok) << "time" << "2024-01-01T00:00:00Z";
    QTest::newRow("escapes") << QByteArray("@k=a\\:b\\sc\\\\d\\re\\nf\\x;o PING")
                             << int(IrcParseStatus::Ok) << "k" << QStringLiteral("a;b c\\d\re\nfx");
    QTest::newRow("trailing backslash dropped") << QByteArray("@k=ab\\ PING") << int(IrcParseStatus::Ok) << "k" << "ab";
    QTest::newRow("no value") << QByteArray("@+draft/flag PING") << int(IrcParseStatus::Ok) << "+draft/flag" << "";
    // Nothing between two semicolons is skipped, but "=1" in the next row has a value without a
    // key and spoils the whole line.
    QTest::newRow("empty tags skipped") << QByteArray("@;a=1;; PING") << int(IrcParseStatus::Ok) << "a" << "1";
    QTest::newRow("empty key") << QByteArray("@=1 PING") << int(IrcParseStatus::BadTags) << "" << "";
    QTest::newRow("tags then nothing") << QByteArray("@a=1") << int(IrcParseStatus::MissingCommand) << "" << "";
    QTest::newRow("tags then spaces") << QByteArray("@a=1   ") << int(IrcParseStatus::MissingCommand) << "" << "";
}

void TestIrcMessage::parseTags()
{
    QFETCH(QByteArray, line);
    QFETCH(int, status);
    const IrcParseResult r = parseIrcLine(line);
    QCOMPARE(int(r.status), status);
    if (r.status == IrcParseStatus::Ok) {
        QFETCH(QString, key);
        // The key is checked first because value() also returns an empty string for a missing key,
        // and the "no value" row would then pass without its tag.
        QVERIFY2(r.message.tags.contains(key), qPrintable(r.message.tags.keys().join(u',')));
        QTEST(r.message.tags.value(key), "value");
    }
}

void TestIrcMessage::parseLimits_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("status");

    // The head is 12 bytes long, so 510 - 12 = 498 bytes of 'x' fill the message exactly.
    const QByteArray head = "PRIVMSG #c :";
    // 510 bytes of message plus CR LF make the 512 that RFC 1459 allows.
    QTest::newRow("510 bytes") << head + QByteArray(510 - head.size(), 'x') << int(IrcParseStatus::Ok);
    QTest::newRow("511 bytes") << head + QByteArray(511 - head.size(), 'x') << int(IrcParseStatus::TooLong);
    // '@', "k=", 8187 times 'v' and the space make 1 + 2 + 8187 + 1 = 8191, so the limit counts
    // both the '@' and the closing space.
    const QByteArray tags = '@' + QByteArray("k=") + QByteArray(8191 - 4, 'v') + ' ';
    QTest::newRow("8191 tag bytes") << tags + head + "x" << int(IrcParseStatus::Ok);
    // Takes the space off, then adds one more 'v' and the space again: 8190 + 2 = 8192 bytes, one
    // too many.
    QTest::newRow("8192 tag bytes") << tags.left(tags.size() - 1) + "v " + head + "x" << int(IrcParseStatus::TagsTooLong);
    // Both parts are at their own limit here, 8191 + 510 bytes in all, and the line is still
    // accepted.
    QTest::newRow("tags do not count against 512")
        << tags + head + QByteArray(510 - head.size(), 'x') << int(IrcParseStatus::Ok);
}

void TestIrcMessage::parseLimits()
{
    QFETCH(QByteArray, line);
    QFETCH(int, status);
    QCOMPARE(int(parseIrcLine(line).status), status);
}

void TestIrcMessage::parseUndecodableBytes()
{
    // Neither 0xE9 before a space nor 0xFF is valid UTF-8. Each becomes one U+FFFD, and the rest
    // of the line survives instead of being refused.
    const IrcParseResult r = parseIrcLine(QByteArray(":n!u@h PRIVMSG #c :caf\xe9 \xff ok"));
    QCOMPARE(r.status, IrcParseStatus::Ok);
    QCOMPARE(r.message.params.value(1), QStringLiteral("caf\uFFFD \uFFFD ok"));
}

void TestIrcMessage::compose_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("middle");
    QTest::addColumn<QVariant>("trailing"); // null: no trailing parameter
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("line");

    const int ok = int(IrcComposeStatus::Ok);
    QTest::newRow("command only") << "QUIT" << QStringList() << QVariant() << ok << QByteArray("QUIT\r\n");
    QTest::newRow("middles") << "JOIN" << QStringList{"#c", "key"} << QVariant() << ok << QByteArray("JOIN #c key\r\n");
    QTest::newRow("trailing") << "PRIVMSG" << QStringList{"#c"} << QVariant("hi there") << ok
                              << QByteArray("PRIVMSG #c :hi there\r\n");
    // QVariant("") is not null, so the line ends in " :" with nothing after it, whereas QVariant()
    // in the rows above leaves the trailing part out.
    QTest::newRow("empty trailing") << "TOPIC" << QStringList{"#c"} << QVariant("") << ok << QByteArray("TOPIC #c :\r\n");
    QTest::newRow("utf-8") << "PRIVMSG" << QStringList{"#c"} << QVariant(QStringLiteral("\u00e9")) << ok
                           << QByteArray("PRIVMSG #c :\xc3\xa9\r\n");
    // A line end within a parameter would split the output into two commands. The line is refused
    // as a whole, not sent with the character removed.
    QTest::newRow("LF in trailing") << "PRIVMSG" << QStringList{"#c"} << QVariant("hi\nQUIT") << int(IrcComposeStatus::BadCharacter) << QByteArray();
    QTest::newRow("CR in trailing") << "TOPIC" << QStringList{"#c"} << QVariant("a\rMODE #c +o x") << int(IrcComposeStatus::BadCharacter) << QByteArray();
    QTest::newRow("NUL in trailing") << "PRIVMSG" << QStringList{"#c"} << QVariant(QString::fromLatin1("a\0b", 3)) << int(IrcComposeStatus::BadCharacter) << QByteArray();
    QTest::newRow("LF in middle") << "NICK" << QStringList{"al\nice"} << QVariant() << int(IrcComposeStatus::BadCharacter) << QByteArray();
    // A middle parameter must read back as the same single parameter: a space would make two of
    // it, a leading colon would start the trailing part, and an empty one would vanish among the
    // spaces.
    QTest::newRow("space in middle") << "NICK" << QStringList{"al ice"} << QVariant() << int(IrcComposeStatus::BadMiddle) << QByteArray();
    QTest::newRow("colon-led middle") << "JOIN" << QStringList{":c"} << QVariant() << int(IrcComposeStatus::BadMiddle) << QByteArray();
    QTest::newRow("empty middle") << "JOIN" << QStringList{""} << QVariant() << int(IrcComposeStatus::BadMiddle) << QByteArray();
    QTest::newRow("bad command") << "PRIV MSG" << QStringList() << QVariant() << int(IrcComposeStatus::BadCommand) << QByteArray();
    // 12 is the length of "PRIVMSG #c :", so 12 + 498 + 2 for CR LF is 512; the next row is one
    // byte longer.
    QTest::newRow("512 bytes") << "PRIVMSG" << QStringList{"#c"} << QVariant(QString(510 - 12, u'x')) << ok
                               << "PRIVMSG #c :" + QByteArray(510 - 12, 'x') + "\r\n";
    QTest::newRow("513 bytes") << "PRIVMSG" << QStringList{"#c"} << QVariant(QString(511 - 12, u'x'))
                               << int(IrcComposeStatus::TooLong) << QByteArray();
}

void TestIrcMessage::compose()
{
    QFETCH(QString, command);
    QFETCH(QStringList, middle);
    QFETCH(QVariant, trailing);
    // Turns the null QVariant of the table into an absent trailing part, which composeIrcLine
    // tells apart from an empty one.
    const IrcComposeResult r = composeIrcLine(
        command, middle, trailing.isNull() ? std::nullopt : std::optional<QString>(trailing.toString()));
    QTEST(int(r.status), "status");
    // Compared for failures as well, unlike in parse(): a refused line must come back empty, so
    // that no half-built line can be sent.
    QTEST(r.line, "line");
}

void TestIrcMessage::lineBuffer_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");
    // Bytes still held after all complete lines have been taken.
    QTest::addColumn<int>("pending");

    QTest::newRow("crlf") << QList<QByteArray>{"A\r\nB\r\n"} << QList<QByteArray>{"A", "B"} << 0;
    QTest::newRow("bare lf") << QList<QByteArray>{"A\nB\n"} << QList<QByteArray>{"A", "B"} << 0;
    // The CR ends one chunk and its LF starts the next; the pair must still be removed as one line
    // end. "PO" then waits as 2 pending bytes.
    QTest::newRow("split across chunks") << QList<QByteArray>{"PI", "NG :x\r", "\nPO"} << QList<QByteArray>{"PING :x"} << 2;
    QTest::newRow("empty lines kept") << QList<QByteArray>{"\r\n\n"} << QList<QByteArray>{"", ""} << 0;
    QTest::newRow("no end yet") << QList<QByteArray>{"PING"} << QList<QByteArray>() << 4;
}

void TestIrcMessage::lineBuffer()
{
    QFETCH(QList<QByteArray>, chunks);
    IrcLineBuffer buffer(IrcLimits::kMaxReceivedLineBytes);
    QList<QByteArray> got;
    for (const QByteArray &chunk : chunks) {
        buffer.append(chunk);
        // Emptied after every chunk, as lines may be completed by any of them. The loop ends on an
        // absent line, not on an empty one, or the "empty lines kept" row would stop too early.
        while (auto line = buffer.takeLine())
            got.append(*line);
    }
    QTEST(got, "lines");
    QTEST(buffer.pendingBytes(), "pending");
}

void TestIrcMessage::lineBufferDropsOverlongLines()
{
    IrcLineBuffer buffer(16);
    // The line end does not count: 16 bytes plus CR LF pass a limit of 16.
    buffer.append(QByteArray(16, 'a') + "\r\n");       // exactly the limit: kept
    buffer.append(QByteArray(17, 'b') + "\n");         // one over: dropped
    for (int i = 0; i < 100; ++i)                      // a line that never ends within the limit
        buffer.append(QByteArray(10, 'c'));
    // Although 1000 bytes came in without a line end, at most one byte more than the limit is
    // held, so a sender cannot make the buffer grow without bound.
    QVERIFY(buffer.pendingBytes() <= 17);
    // The first LF ends the overlong line, and from there on lines are kept again.
    buffer.append("\nNEXT\n");
    QList<QByteArray> got;
    while (auto line = buffer.takeLine())
        got.append(*line);
    QCOMPARE(got, (QList<QByteArray>{QByteArray(16, 'a'), "NEXT"}));
    // One for the 'b' line and one for all the 'c' chunks together: lines are counted, not chunks.
    QCOMPARE(buffer.discardedLines(), 2);
}

QTEST_APPLESS_MAIN(TestIrcMessage)
#include "tst_ircmessage.moc"
