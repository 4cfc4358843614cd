/*
 * Table-driven checks of how typed text becomes a room: host, port, TLS and channel, or a status
 * saying what is wrong with it. parseRoomPath() takes only the //HOST:PORT/#ROOM form, while
 * parseRoomAddress() also takes irc and ircs links and may take TLS from the port number.
 * roomLink() is tested as the way back from a path to a link, and RoomIdentity as the rule for
 * when two addresses mean one room. Each data function fills the rows for the slot of the same
 * name, and the slots share no state.
 */
#include "room/irc/roomidentity.h"
#include "room/irc/roompath.h"

#include <QtTest>

// addColumn() and QFETCH find a column's type through Qt's meta-type system, so an enum used as a
// column has to be known there.
Q_DECLARE_METATYPE(RoomPathStatus)
Q_DECLARE_METATYPE(CaseMapping)

class TestRoomPath : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void address_data();
    void address();
    void linkRoundTrips_data();
    void linkRoundTrips();
    void everyProblemHasASentence();
    void oneRoomOneName_data();
    void oneRoomOneName();
    void keyOfARoom_data();
    void keyOfARoom();
};

void TestRoomPath::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RoomPathStatus>("status");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("channel");
    using S = RoomPathStatus;

    // With no port given, both the number 6697 and TLS are filled in.
    QTest::newRow("default: TLS 6697") << "//irc.example.net/#Checkers" << S::Ok << "irc.example.net" << 6697 << true << "#Checkers";
    QTest::newRow("plain port") << "//irc.example.net:6667/#Checkers" << S::Ok << "irc.example.net" << 6667 << false << "#Checkers";
    // The plus sign alone turns TLS on for a given port; it is not part of the number, which comes
    // out as 7000.
    QTest::newRow("+port is TLS") << "//irc.example.net:+7000/#Checkers" << S::Ok << "irc.example.net" << 7000 << true << "#Checkers";
    // The port number does not decide about TLS here. parseRoomAddress() differs: its table
    // expects TLS for this same form.
    QTest::newRow("plain 6697 stays plain") << "//h:6697/#c" << S::Ok << "h" << 6697 << false << "#c";
    QTest::newRow("ipv4") << "//127.0.0.1:6667/#c" << S::Ok << "127.0.0.1" << 6667 << false << "#c";
    // The brackets keep the address's own colons apart from the one before the port, and are taken
    // off the host.
    QTest::newRow("ipv6") << "//[::1]:6667/#c" << S::Ok << "::1" << 6667 << false << "#c";
    QTest::newRow("ipv6 default port") << "//[2001:db8::7]/#c" << S::Ok << "2001:db8::7" << 6697 << true << "#c";
    QTest::newRow("ipv6 +port") << "//[::1]:+6697/#c" << S::Ok << "::1" << 6697 << true << "#c";
    QTest::newRow("& channel") << "//h/&local" << S::Ok << "h" << 6697 << true << "&local";
    // This plus belongs to the channel name; it means TLS only directly after the port's colon.
    QTest::newRow("+ channel") << "//h/+modeless" << S::Ok << "h" << 6697 << true << "+modeless";
    QTest::newRow("## channel") << "//h/##games" << S::Ok << "h" << 6697 << true << "##games";
    QTest::newRow("utf-8 channel") << QStringLiteral("//h/#caf\u00e9") << S::Ok << "h" << 6697 << true << QStringLiteral("#caf\u00e9");
    QTest::newRow("spaces around") << " \t//h/#c  " << S::Ok << "h" << 6697 << true << "#c";
    // This row and the next are the ends of the accepted range; the rows for 0 and 65536 below
    // stand just outside it.
    QTest::newRow("port 1") << "//h:1/#c" << S::Ok << "h" << 1 << false << "#c";
    QTest::newRow("port 65535") << "//h:65535/#c" << S::Ok << "h" << 65535 << false << "#c";

    // From here on the rows may fail, and then the cells after the status only fill their columns:
    // parse() returns before it reads them.
    QTest::newRow("empty") << "" << S::Empty << "" << 0 << false << "";
    QTest::newRow("blank") << "   " << S::Empty << "" << 0 << false << "";
    // IRC commands end at a line break, so a room name carrying one would send QUIT as a command
    // of its own.
    QTest::newRow("LF after room") << "//h/#c\nQUIT" << S::BadCharacter << "" << 0 << false << "";
    // The status is BadCharacter and not BadHost, so line breaks are looked for in the whole text
    // before the host is judged.
    QTest::newRow("CR in host") << "//h\r/#c" << S::BadCharacter << "" << 0 << false << "";
    // The length is passed because a conversion from a bare literal would stop at the NUL; the
    // eight characters are the six of //h/#c, the NUL and the x.
    QTest::newRow("NUL") << QString::fromLatin1("//h/#c\0x", 8) << S::BadCharacter << "" << 0 << false << "";
    QTest::newRow("one slash") << "/h/#c" << S::MissingSlashes << "" << 0 << false << "";
    // Links are refused by parseRoomPath(); only parseRoomAddress() reads them.
    QTest::newRow("scheme") << "irc://h/#c" << S::MissingSlashes << "" << 0 << false << "";
    QTest::newRow("no host") << "///#c" << S::BadHost << "" << 0 << false << "";
    QTest::newRow("host with space") << "//h x/#c" << S::BadHost << "" << 0 << false << "";
    QTest::newRow("host with @") << "//user@h/#c" << S::BadHost << "" << 0 << false << "";
    QTest::newRow("empty label") << "//a..b/#c" << S::BadHost << "" << 0 << false << "";
    // Without brackets the colons are ambiguous, and the answer is a bad host, not a bad port.
    QTest::newRow("unbracketed ipv6") << "//::1/#c" << S::BadHost << "" << 0 << false << "";
    QTest::newRow("unclosed bracket") << "//[::1/#c" << S::BadHost << "" << 0 << false << "";
    // Brackets are for IPv6 only, even though the address inside is valid by itself.
    QTest::newRow("ipv4 in brackets") << "//[127.0.0.1]/#c" << S::BadHost << "" << 0 << false << "";
    QTest::newRow("bad ipv6") << "//[::g]/#c" << S::BadHost << "" << 0 << false << "";
    // A colon promises a port. Nothing after it is an error and does not fall back to 6697.
    QTest::newRow("empty port") << "//h:/#c" << S::BadPort << "" << 0 << false << "";
    QTest::newRow("empty +port") << "//h:+/#c" << S::BadPort << "" << 0 << false << "";
    QTest::newRow("port 0") << "//h:0/#c" << S::BadPort << "" << 0 << false << "";
    QTest::newRow("port 65536") << "//h:65536/#c" << S::BadPort << "" << 0 << false << "";
    QTest::newRow("port letters") << "//h:66x7/#c" << S::BadPort << "" << 0 << false << "";
    QTest::newRow("port negative") << "//h:-1/#c" << S::BadPort << "" << 0 << false << "";
    // The value would be 6667, which is in range; the nine digits alone make it fail, so the
    // length is limited as well as the value.
    QTest::newRow("port too long") << "//h:000006667/#c" << S::BadPort << "" << 0 << false << "";
    QTest::newRow("no room") << "//h" << S::MissingRoom << "" << 0 << false << "";
    QTest::newRow("slash only") << "//h/" << S::MissingRoom << "" << 0 << false << "";
    // A room path must spell out the channel prefix. A link may leave it out, and then gets a #.
    QTest::newRow("no prefix") << "//h/Checkers" << S::BadRoom << "" << 0 << false << "";
    QTest::newRow("prefix only") << "//h/#" << S::BadRoom << "" << 0 << false << "";
    QTest::newRow("space in room") << "//h/#a b" << S::BadRoom << "" << 0 << false << "";
    // JOIN takes a comma-separated list, so this text would name two channels.
    QTest::newRow("comma in room") << "//h/#a,#b" << S::BadRoom << "" << 0 << false << "";
    QTest::newRow("colon in room") << "//h/#a:b" << S::BadRoom << "" << 0 << false << "";
    // The escape \a is the BEL character and the b after it is an ordinary letter.
    QTest::newRow("BEL in room") << "//h/#a\ab" << S::BadRoom << "" << 0 << false << "";
    // A server ends a JOIN's channel at any of these; the room entered would not be the one named.
    QTest::newRow("tab in room") << "//h/#a\tb" << S::BadRoom << "" << 0 << false << "";
    QTest::newRow("no-break space in room") << QStringLiteral("//h/#a\u00a0b") << S::BadRoom << "" << 0 << false << "";
    QTest::newRow("ideographic space in room") << QStringLiteral("//h/#a\u3000b") << S::BadRoom << "" << 0 << false << "";
    QTest::newRow("vertical tab in room") << "//h/#a\vb" << S::BadRoom << "" << 0 << false << "";
    // The limit is in bytes on the wire: two-byte letters halve it, four-byte ones quarter it.
    QTest::newRow("room at the byte limit") << "//h/#" + QString(kMaxChannelBytes - 1, u'x') << S::Ok << "h" << 6697 << true << "#" + QString(kMaxChannelBytes - 1, u'x');
    QTest::newRow("room one byte over") << "//h/#" + QString(kMaxChannelBytes, u'x') << S::RoomTooLong << "" << 0 << false << "";
    // The bytes are 1 + 2 * (limit / 2 - 1), which is one under an even limit.
    QTest::newRow("two-byte letters within the limit") << "//h/#" + QString(kMaxChannelBytes / 2 - 1, QChar(0xe9)) << S::Ok << "h" << 6697 << true << "#" + QString(kMaxChannelBytes / 2 - 1, QChar(0xe9));
    // 1 + 2 * (limit / 2) bytes is one over an even limit. Were kMaxChannelBytes odd, the division
    // would round down and this name would just fit, so the row depends on the constant being
    // even.
    QTest::newRow("two-byte letters over, few characters") << "//h/#" + QString(kMaxChannelBytes / 2, QChar(0xe9)) << S::RoomTooLong << "" << 0 << false << "";
    // Each emoji is four bytes in UTF-8 but two QChars, so the name has about half as many QChars
    // as the limit has bytes. It goes over by the byte of the # only while the limit is a multiple
    // of four.
    QTest::newRow("emoji over, a quarter of the characters") << "//h/#" + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(kMaxChannelBytes / 4) << S::RoomTooLong << "" << 0 << false << "";
    QTest::newRow("room far too long") << "//h/#" + QString(4 * kMaxChannelBytes, u'x') << S::RoomTooLong << "" << 0 << false << "";
}

void TestRoomPath::parse()
{
    QFETCH(QString, text);
    QFETCH(RoomPathStatus, status);
    const RoomPathResult r = parseRoomPath(text);
    QCOMPARE(r.status, status);
    // The path is compared only after success; what it holds after a failure is left open by this
    // test.
    if (status != RoomPathStatus::Ok)
        return;
    QTEST(r.path.host, "host");
    // QTEST needs the value to have the column's type, hence the cast to int.
    QTEST(int(r.path.port), "port");
    QTEST(r.path.tls, "tls");
    QTEST(r.path.channel, "channel");
}

// The last column, tlsByPort, is true only where TLS was concluded from port 6697, against a
// scheme or a port form that says plain. It stays false where ircs, a plus sign or the default
// asked for TLS.
void TestRoomPath::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RoomPathStatus>("status");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("tlsByPort");
    using S = RoomPathStatus;

    QTest::newRow("ircs, %23") << "ircs://irc.example.net/%23checkers" << S::Ok << "irc.example.net" << 6697 << true << "#checkers" << false;
    // In a URL a bare # would start the fragment, yet here it has to be read as the start of the
    // channel.
    QTest::newRow("ircs, bare #") << "ircs://irc.example.net/#checkers" << S::Ok << "irc.example.net" << 6697 << true << "#checkers" << false;
    // A link's room without a prefix gets one # added. Rooms that bring their own prefix, such as
    // ## or &, keep it unchanged.
    QTest::newRow("ircs, no #") << "ircs://irc.example.net/checkers" << S::Ok << "irc.example.net" << 6697 << true << "#checkers" << false;
    QTest::newRow("ircs, ## as %23%23") << "ircs://irc.example.net/%23%23checkers" << S::Ok << "irc.example.net" << 6697 << true << "##checkers" << false;
    QTest::newRow("ircs, bare ##") << "ircs://irc.example.net/##checkers" << S::Ok << "irc.example.net" << 6697 << true << "##checkers" << false;
    QTest::newRow("ircs, port") << "ircs://irc.example.net:7000/%23c" << S::Ok << "irc.example.net" << 7000 << true << "#c" << false;
    // The default port follows the scheme: 6667 without TLS for irc, 6697 with TLS for ircs.
    QTest::newRow("irc, default 6667") << "irc://irc.example.net/%23c" << S::Ok << "irc.example.net" << 6667 << false << "#c" << false;
    QTest::newRow("irc, port") << "irc://irc.example.net:7000/c" << S::Ok << "irc.example.net" << 7000 << false << "#c" << false;
    // The irc scheme asks for a plain connection, but 6697 overrides it and the flag reports that.
    // The row above shows that another port, 7000, leaves irc plain.
    QTest::newRow("irc, 6697 taken as TLS") << "irc://irc.example.net:6697/%23c" << S::Ok << "irc.example.net" << 6697 << true << "#c" << true;
    QTest::newRow("scheme in capitals") << "IRCS://h/%23c" << S::Ok << "h" << 6697 << true << "#c" << false;
    QTest::newRow("spaces around a link") << "  ircs://h/%23c \t" << S::Ok << "h" << 6697 << true << "#c" << false;
    QTest::newRow("ipv6 link with port") << "irc://[::1]:6668/%23c" << S::Ok << "::1" << 6668 << false << "#c" << false;
    QTest::newRow("ipv6 link") << "ircs://[::1]/c" << S::Ok << "::1" << 6697 << true << "#c" << false;
    QTest::newRow("& channel in a link") << "irc://h/%26local" << S::Ok << "h" << 6667 << false << "&local" << false;
    QTest::newRow("utf-8 channel, encoded") << "ircs://h/%23caf%C3%A9" << S::Ok << "h" << 6697 << true << QStringLiteral("#caf\u00e9") << false;
    // Text without a scheme is read as a room path, with the same result as in parse_data() except
    // for a plain 6697.
    QTest::newRow("room path") << "//irc.example.net/#c" << S::Ok << "irc.example.net" << 6697 << true << "#c" << false;
    QTest::newRow("room path, +port") << "//h:+7000/##c" << S::Ok << "h" << 7000 << true << "##c" << false;
    QTest::newRow("room path, plain port") << "//h:6667/#c" << S::Ok << "h" << 6667 << false << "#c" << false;
    QTest::newRow("room path, plain 6697 taken as TLS") << "//h:6697/#x" << S::Ok << "h" << 6697 << true << "#x" << true;
    // The plus already asks for TLS, so nothing is concluded from the number and the flag stays
    // false, unlike in the row above.
    QTest::newRow("room path, +6697") << "//h:+6697/#x" << S::Ok << "h" << 6697 << true << "#x" << false;

    // An unknown scheme has no status of its own; it gets the one for text that does not start
    // with two slashes.
    QTest::newRow("other scheme") << "http://h/%23c" << S::MissingSlashes << "" << 0 << false << "" << false;
    QTest::newRow("scheme only") << "ircs://" << S::BadHost << "" << 0 << false << "" << false;
    QTest::newRow("link without room") << "ircs://h" << S::MissingRoom << "" << 0 << false << "" << false;
    QTest::newRow("link with slash only") << "irc://h/" << S::MissingRoom << "" << 0 << false << "" << false;
    // The plus is room path notation only. In a link the scheme says whether TLS is used.
    QTest::newRow("link with +port") << "ircs://h:+7000/%23c" << S::BadPort << "" << 0 << false << "" << false;
    QTest::newRow("link with empty port") << "irc://h:/%23c" << S::BadPort << "" << 0 << false << "" << false;
    QTest::newRow("link with user") << "irc://anna@h/%23c" << S::BadHost << "" << 0 << false << "" << false;
    // Characters are checked after percent-decoding too; otherwise %0D%0A would pass as harmless
    // text and become a line break in the channel.
    QTest::newRow("encoded CR LF") << "irc://h/%23c%0D%0AQUIT" << S::BadCharacter << "" << 0 << false << "" << false;
    QTest::newRow("encoded NUL") << "irc://h/%23c%00" << S::BadCharacter << "" << 0 << false << "" << false;
    QTest::newRow("encoded space") << "irc://h/%23a%20b" << S::BadRoom << "" << 0 << false << "" << false;
    QTest::newRow("encoded comma") << "irc://h/%23a%2C%23b" << S::BadRoom << "" << 0 << false << "" << false;
    QTest::newRow("encoded tab") << "irc://h/%23a%09b" << S::BadRoom << "" << 0 << false << "" << false;
    // Blanks are trimmed from the text as typed, before decoding. Trimming afterwards would drop
    // this tab and enter #ab, a room the link does not name.
    QTest::newRow("encoded tab at the end") << "ircs://h/%23ab%09" << S::BadRoom << "" << 0 << false << "" << false;
    // %C2%A0 is the UTF-8 form of the no-break space, so the bytes must be decoded together before
    // the check can see it.
    QTest::newRow("encoded no-break space") << "ircs://h/%23a%C2%A0b" << S::BadRoom << "" << 0 << false << "" << false;
    QTest::newRow("tab in a link") << "ircs://h/#a\tb" << S::BadRoom << "" << 0 << false << "" << false;
    QTest::newRow("prefix only, encoded") << "irc://h/%23" << S::BadRoom << "" << 0 << false << "" << false;
    QTest::newRow("link room too long") << "ircs://h/%23" + QString(kMaxChannelBytes, u'x') << S::RoomTooLong << "" << 0 << false << "" << false;
}

void TestRoomPath::address()
{
    QFETCH(QString, text);
    QFETCH(RoomPathStatus, status);
    const RoomPathResult r = parseRoomAddress(text);
    QCOMPARE(r.status, status);
    if (status != RoomPathStatus::Ok)
        return;
    QTEST(r.path.host, "host");
    QTEST(int(r.path.port), "port");
    QTEST(r.path.tls, "tls");
    QTEST(r.path.channel, "channel");
    QTEST(r.tlsByPort, "tlsByPort");
}

// A plain room on port 6697 has no row because it cannot come back the same: parseRoomAddress()
// reads irc with 6697 as TLS.
void TestRoomPath::linkRoundTrips_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("link");

    QTest::newRow("TLS, own port") << "//irc.example.net/#checkers" << "ircs://irc.example.net/%23checkers";
    // The plus sign disappears on the way, since ircs already says TLS; only the number is
    // written.
    QTest::newRow("TLS, other port") << "//irc.example.net:+7000/#checkers" << "ircs://irc.example.net:7000/%23checkers";
    // The port is left out where it is the scheme's default, here 6667 for irc, and reading the
    // link fills it in again.
    QTest::newRow("plain, own port") << "//irc.example.net:6667/#checkers" << "irc://irc.example.net/%23checkers";
    QTest::newRow("plain, other port") << "//127.0.0.1:7000/#c" << "irc://127.0.0.1:7000/%23c";
    // Both # signs are encoded, so no part of the link can be taken for a fragment.
    QTest::newRow("## room") << "//h/##tessarin-oak-river" << "ircs://h/%23%23tessarin-oak-river";
    QTest::newRow("& room") << "//h/&local" << "ircs://h/%26local";
    QTest::newRow("ipv6") << "//[2001:db8::7]:6667/#c" << "irc://[2001:db8::7]/%23c";
    // The é turns into its two UTF-8 bytes, %C3%A9, and the ?, = and & are encoded because they
    // would otherwise start or divide a query.
    QTest::newRow("characters a chat would cut at") << QStringLiteral("//h/#caf\u00e9?x=1&y") << "ircs://h/%23caf%C3%A9%3Fx%3D1%26y";
}

// The link of a room names that room again, and reads as a link where it is pasted: no bare #.
void TestRoomPath::linkRoundTrips()
{
    QFETCH(QString, path);
    QFETCH(QString, link);
    // The start is read with parseRoomPath(), which takes the port form literally, and the link
    // with parseRoomAddress(), the only one of the two that knows schemes.
    const RoomPathResult room = parseRoomPath(path);
    QCOMPARE(room.status, RoomPathStatus::Ok);
    QCOMPARE(roomLink(room.path), link);
    const RoomPathResult back = parseRoomAddress(link);
    QCOMPARE(back.status, RoomPathStatus::Ok);
    QCOMPARE(back.path.host, room.path.host);
    QCOMPARE(back.path.port, room.path.port);
    QCOMPARE(back.path.tls, room.path.tls);
    QCOMPARE(back.path.channel, room.path.channel);
    // The link must state TLS by its scheme, not leave it to be concluded from the port.
    QVERIFY(!back.tlsByPort);
}

void TestRoomPath::everyProblemHasASentence()
{
    // The statuses are listed by hand, so a new one is covered only when it is added here. Ok is
    // left out because it must give no sentence, as checked after the loop.
    for (RoomPathStatus s : {RoomPathStatus::Empty, RoomPathStatus::BadCharacter, RoomPathStatus::MissingSlashes,
                             RoomPathStatus::BadHost, RoomPathStatus::BadPort, RoomPathStatus::MissingRoom,
                             RoomPathStatus::BadRoom, RoomPathStatus::RoomTooLong}) {
        const QString sentence = roomPathProblem(s);
        QVERIFY(sentence.endsWith(u'.'));
        QVERIFY(!sentence.contains(u'\n'));
    }
    QVERIFY(roomPathProblem(RoomPathStatus::Ok).isEmpty());
}

void TestRoomPath::oneRoomOneName_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<CaseMapping>("mapping");
    QTest::addColumn<bool>("same");
    using M = CaseMapping;
    // Letter case in the channel and the host does not separate rooms. How far folding goes beyond
    // A-Z is set by the mapping, which the rows below vary.
    QTest::newRow("channel case") << "//h/#Checkers" << "//h/#checkers" << M::Rfc1459 << true;
    QTest::newRow("host case") << "//IRC.Example.NET/#c" << "//irc.example.net/#c" << M::Rfc1459 << true;
    QTest::newRow("room path and link") << "//h/#Checkers" << "ircs://h/%23checkers" << M::Rfc1459 << true;
    // Port and TLS are no part of the identity: 6667 plain and 7000 with TLS on one host are the
    // same room.
    QTest::newRow("port and TLS reach one network") << "//h:6667/#c" << "//h:+7000/#C" << M::Rfc1459 << true;
    QTest::newRow("link without #") << "irc://h/checkers" << "//h/#CHECKERS" << M::Rfc1459 << true;
    QTest::newRow("rfc1459 folds [ ] \\ ^") << "//h/#a[b]\\^" << "//h/#a{b}|~" << M::Rfc1459 << true;
    // The strict form differs from rfc1459 in this one pair: ^ and ~ stay apart, while the
    // brackets in the next row still fold.
    QTest::newRow("strict-rfc1459 keeps ^") << "//h/#a^" << "//h/#a~" << M::StrictRfc1459 << false;
    QTest::newRow("strict-rfc1459 folds [") << "//h/#a[" << "//h/#A{" << M::StrictRfc1459 << true;
    QTest::newRow("ascii keeps [") << "//h/#a[" << "//h/#a{" << M::Ascii << false;
    QTest::newRow("ascii folds A-Z") << "//h/#ABC" << "//h/#abc" << M::Ascii << true;
    // É and é differ only in case, but folding stops at ASCII, so they are two rooms. Lowering the
    // names by Unicode rules would wrongly join them.
    QTest::newRow("no letters beyond ASCII") << QStringLiteral("//h/#\u00c9t\u00e9")
                                             << QStringLiteral("//h/#\u00e9t\u00e9") << M::Rfc1459 << false;
    QTest::newRow("other channel") << "//h/#checkers" << "//h/#checkers2" << M::Rfc1459 << false;
    QTest::newRow("other prefix") << "//h/#c" << "//h/&c" << M::Rfc1459 << false;
    QTest::newRow("other network") << "//a.net/#c" << "//b.net/#c" << M::Rfc1459 << false;
}

void TestRoomPath::oneRoomOneName()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(CaseMapping, mapping);
    QFETCH(bool, same);
    const std::optional<RoomIdentity> first = RoomIdentity::ofAddress(a, mapping);
    const std::optional<RoomIdentity> second = RoomIdentity::ofAddress(b, mapping);
    // Both addresses must parse before the optionals are dereferenced below.
    QVERIFY(first && second);
    QCOMPARE(*first == *second, same);
    // Equality and keys are checked against the same answer, so rooms that are equal share a key
    // and rooms that differ never do in these rows.
    QCOMPARE(first->key() == second->key(), same);
}

void TestRoomPath::keyOfARoom_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    // The key is host, slash and channel in lower case; the blanks, the plus and the port are
    // gone.
    QTest::newRow("room path") << " //IRC.Example.NET:+7000/#Checkers " << "irc.example.net/#checkers";
    QTest::newRow("link") << "ircs://irc.example.net/%23%23Games" << "irc.example.net/##games";
    QTest::newRow("ipv6") << "//[2001:DB8::7]/#c" << "2001:db8::7/#c";
    // The first slash after the host divides the two parts; a later one belongs to the channel and
    // stays in the key.
    QTest::newRow("a slash in the channel") << "//h/#a/B" << "h/#a/b";
    QTest::newRow("no room") << "checkers" << "";
    // What follows the host starts with a dot and not a channel prefix, so there is no room and no
    // key that could climb out of a directory.
    QTest::newRow("a path out of the folder") << "//h/../../x" << "";
}

void TestRoomPath::keyOfARoom()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    // No mapping is passed, so the default applies. The rows use only A-Z case, which folds alike
    // under all three mappings.
    const std::optional<RoomIdentity> room = RoomIdentity::ofAddress(address);
    // An address that names no room gives an empty optional, which is turned into an empty string
    // to match the table.
    QCOMPARE(room ? room->key() : QString(), key);
}

QTEST_APPLESS_MAIN(TestRoomPath)
#include "tst_roompath.moc"
