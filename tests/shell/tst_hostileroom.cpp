#include "boardsteps.h"
#include "faultrelay.h"
#include "irccrowd.h"
#include "irctestserver.h"
#include "rawircclient.h"
#include "room/irc/ircend.h"
#include "room/irc/ircsession.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/connectionlook.h"
#include "shell/mainwindow.h"
#include "stallmeter.h"
#include "sync/boardkeeper.h"
#include "toolkit/toolkit.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

#include <sys/resource.h>

// A copy of the program, the real main window with the real chat control, in a room of a real
// server with a hostile member in it: a bare client that sends what no copy of the program would.
// Whatever it sends, our moves still leave at once, the board changes only through moves that
// stay on the board picture, what it writes is shown as it typed it, and the copy stays in the
// room unless an operator really puts it out, which it then takes as final. Room names that
// would not fit the lines are refused before connecting, and a real server's name list of
// thousands leaves the window answering.
//
// What no real server sends on demand (a full send queue, odd CASEMAPPING values) is left to
// tst_ircsession's scripted server.
using BoardSteps::dropOnCell;
using BoardSteps::places;

namespace {

const QString kRoom = QStringLiteral("#Hostile");

// A positions answer from `from` to `to`: kind 2 and the 48 places, then the board stamp.
QRegularExpression positionsAnswer(const QString &from, const QString &to)
{
    return QRegularExpression(QStringLiteral("^:%1!\\S+ PRIVMSG %2 :\\x01DATA 8194 0 2( -?\\d+){48}( -?\\d+)*\\x01$")
                                  .arg(from, to));
}

int countMatching(const QList<QByteArray> &lines, const QRegularExpression &re)
{
    int n = 0;
    for (const QByteArray &line : lines)
        n += re.match(QString::fromUtf8(line)).hasMatch() ? 1 : 0;
    return n;
}

int redPixels(QWidget *widget)
{
    const QImage shot = widget->grab().toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (shot.pixel(x, y) & 0xffffff) == 0xff0000 ? 1 : 0;
    return n;
}

// Pieces of the document that rich text made: an image, or text on a coloured background.
int richFragments(const QTextDocument *document)
{
    int n = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            n += format.isImageFormat() || format.background().style() != Qt::NoBrush ? 1 : 0;
        }
    }
    return n;
}

} // namespace

class tst_HostileRoom : public QObject
{
    Q_OBJECT
public:
    enum class Where { RealName, Topic, Message, FormattedMessage, Action, PartReason };
    Q_ENUM(Where)

private slots:
    void initTestCase();
    void cleanup();

    void positionsRequestFlood_data();
    void positionsRequestFlood();
    void wildPlaces_data();
    void wildPlaces();
    void markupIsShownAsText_data();
    void markupIsShownAsText();
    void forcedPart_data();
    void forcedPart();
    void overLongRoomName_data();
    void overLongRoomName();
    void nameListOfThousands();

private:
    struct Copy
    {
        std::unique_ptr<Main> main;
        IrcChatControl *chat = nullptr;
        bool connected() const { return chat->ConnectionState() == std::optional<qint16>(ChatState::Connected); }
    };
    // A copy of the program in kRoom; with waitForAnswer, and others in the room, also the answer
    // to its catch-up request.
    Copy *enter(const IrcTestServer &server, const QString &alias, bool waitForAnswer);
    // A bare client registered as nick and in kRoom; null (with a failure recorded) otherwise.
    std::unique_ptr<RawIrcClient> member(const IrcTestServer &server, const QString &nick,
                                         const QByteArray &realName = {});

    std::vector<std::unique_ptr<Copy>> m_copies;
};

void tst_HostileRoom::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_HostileRoom::cleanup()
{
    m_copies.clear();
}

tst_HostileRoom::Copy *tst_HostileRoom::enter(const IrcTestServer &server, const QString &alias, bool waitForAnswer)
{
    auto copy = std::make_unique<Copy>();
    copy->chat = new IrcChatControl;
    copy->main = std::make_unique<Main>(copy->chat);
    copy->main->show();
    const QString path = QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(kRoom);
    if (!BoardSteps::enterRoom(copy->main.get(), path, alias, waitForAnswer))
        return nullptr;
    Copy *raw = copy.get();
    m_copies.push_back(std::move(copy));
    return raw;
}

std::unique_ptr<RawIrcClient> tst_HostileRoom::member(const IrcTestServer &server, const QString &nick,
                                                      const QByteArray &realName)
{
    auto client = std::make_unique<RawIrcClient>();
    client->setRealName(realName);
    if (!client->connectAndRegister(server.host(), server.port(), nick) || !client->join(kRoom)) {
        qWarning("%s: %s", qPrintable(nick), qPrintable(client->errorString()));
        return nullptr;
    }
    return client;
}

// ---- A flood of positions requests ----

void tst_HostileRoom::positionsRequestFlood_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("requestsEach");
    QTest::newRow("one member, 40 requests") << 1 << 40;
    QTest::newRow("40 members, one request each") << 40 << 1;
}

void tst_HostileRoom::positionsRequestFlood()
{
    // Each request is worth an answer of some 250 bytes, and the answers leave at our pace of one
    // line a second: a member who asks again and again is answered once within a few seconds, and
    // our own moves go before the answers that wait, so that a flood never holds up the game.
    QFETCH(int, members);
    QFETCH(int, requestsEach);
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Copy *anna = enter(server, QStringLiteral("anna"), true);
    QVERIFY(anna);
    Copy *bert = enter(server, QStringLiteral("bert"), true); // the honest opponent
    QVERIFY(bert);
    std::vector<std::unique_ptr<RawIrcClient>> hostile;
    for (int i = 0; i < members; ++i) {
        hostile.push_back(member(server, QStringLiteral("hostile%1").arg(i)));
        QVERIFY(hostile.back());
    }
    QTRY_COMPARE_WITH_TIMEOUT(anna->chat->ParticipantCount(), std::optional<qint32>(2 + members), 10000);

    QElapsedTimer sinceFlood;
    sinceFlood.start();
    for (int r = 0; r < requestsEach; ++r)
        for (auto &client : hostile)
            client->sendLine("PRIVMSG anna :\x01" "DATA 2 1\x01");
    // The flood has reached anna once the first answer is out.
    auto answers = [&hostile](int i) {
        return countMatching(hostile[size_t(i)]->receivedLines(), positionsAnswer(QStringLiteral("anna"), hostile[size_t(i)]->nick()));
    };
    QVERIFY(QTest::qWaitFor([&] {
        for (int i = 0; i < members; ++i)
            if (answers(i) > 0)
                return true;
        return false;
    }, 10000));

    QElapsedTimer sinceDrop;
    sinceDrop.start();
    dropOnCell(anna->main.get(), Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QCOMPARE(anna->main->lblYourTurn->text(), QStringLiteral("No"));
    const bool arrived = QTest::qWaitFor([&] { return bert->main->lblYourTurn->text() == QStringLiteral("Yes"); }, 8000);
    const qint64 tookMs = sinceDrop.elapsed();
    QVERIFY2(arrived && tookMs <= 2000,
             qPrintable(QStringLiteral("the move reached the other copy %1").arg(arrived ? QStringLiteral("after %1 ms").arg(tookMs) : QStringLiteral("not within 8 s"))));
    QCOMPARE(places(bert->main.get()), places(anna->main.get()));

    // In the few seconds after the flood, no member has had more than one answer, and all the
    // answers together are no more than the pace lets leave: a flood of askers draws the same
    // few lines a second as one asker.
    constexpr int countUntilMs = 2500;
    QVERIFY(sinceFlood.elapsed() < countUntilMs);
    QTest::qWait(int(countUntilMs - sinceFlood.elapsed()));
    // The program's pace (docs/data-protocol.md): five lines at once, then one a second.
    constexpr int burst = 5, intervalMs = 1000;
    const int paceAllows = burst + countUntilMs / intervalMs + 1;
    int answered = 0;
    for (int i = 0; i < members; ++i) {
        QVERIFY2(answers(i) <= 1, qPrintable(QStringLiteral("%1 got %2 answers within %3 ms")
                                                 .arg(hostile[size_t(i)]->nick()).arg(answers(i)).arg(countUntilMs)));
        answered += answers(i);
    }
    QVERIFY2(answered <= paceAllows, qPrintable(QStringLiteral("%1 answers within %2 ms").arg(answered).arg(countUntilMs)));

    // In the end every member has its answer, and only one: what a member asked again within the
    // gap after its answer is answered once more, when the gap is up, and nothing else follows.
    const int eachGets = requestsEach > 1 ? 2 : 1;
    const int allAnsweredMs = members * eachGets * intervalMs + BoardKeeper::kAnswerGapMs + 10000;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (int i = 0; i < members; ++i)
            if (answers(i) < eachGets)
                return false;
        return true;
    }()), allAnsweredMs);
    QTest::qWait(BoardKeeper::kAnswerGapMs + 2 * intervalMs);
    for (int i = 0; i < members; ++i)
        QVERIFY2(answers(i) == eachGets, qPrintable(QStringLiteral("%1 got %2 answers")
                                                        .arg(hostile[size_t(i)]->nick()).arg(answers(i))));
    QVERIFY(anna->connected());
    QVERIFY(bert->connected());
}

// ---- Wild places ----

void tst_HostileRoom::wildPlaces_data()
{
    // What a hostile member sends to the room. The board picture, dead-piece areas included, is
    // left 30 to 6165 and top 450 to 4455 twips.
    QTest::addColumn<QByteArray>("data");
    QByteArray everyPlace = "DATA 8194 0 2";
    for (int i = 0; i < 48; ++i)
        everyPlace += " -32768";
    QTest::newRow("positions, every place at -32768") << everyPlace;
    // The starting layout with black 0 one twip right of the picture.
    QTest::newRow("positions, one place off the picture")
        << QByteArray("DATA 8194 0 2 6166 570 1230 570 2310 570 3390 570 690 1110 1770 1110 2850 1110 3930 1110 "
                      "150 1650 1230 1650 2310 1650 3390 1650 690 3810 1770 3810 2850 3810 3930 3810 150 3270 "
                      "1230 3270 2310 3270 3390 3270 690 2730 1770 2730 2850 2730 3930 2730");
    QTest::newRow("positions, every place at 32767") << QByteArray("DATA 8194 0 2" + QByteArray(" 32767").repeated(48));
    QTest::newRow("move to -32768") << QByteArray("DATA 8194 0 0 1 7 -32768 -32768");
    QTest::newRow("move one twip below the picture") << QByteArray("DATA 8194 0 0 0 3 1755 4456");
}

void tst_HostileRoom::wildPlaces()
{
    QFETCH(QByteArray, data);
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Copy *anna = enter(server, QStringLiteral("anna"), true);
    QVERIFY(anna);
    Main *main = anna->main.get();
    dropOnCell(main, Pieces::Piece{Pieces::Black, 9}, 3, 3); // a game under way, the indicator at "No"
    std::unique_ptr<RawIrcClient> hostile = member(server, QStringLiteral("hostile"));
    QVERIFY(hostile);
    QTRY_COMPARE_WITH_TIMEOUT(anna->chat->ParticipantCount(), std::optional<qint32>(2), 10000);
    const QList<QPointF> before = places(main);
    const QString turn = main->lblYourTurn->text();
    const QColor turnColour = main->lblYourTurn->palette().color(QPalette::Window);
    QCOMPARE(turn, QStringLiteral("No"));

    hostile->sendLine("PRIVMSG " + kRoom.toUtf8() + " :\x01" + data + "\x01");
    // Lines are read in order: once the message after it is in the pane, the data was handled.
    hostile->sendLine("PRIVMSG " + kRoom.toUtf8() + " :after the data");
    QTRY_VERIFY_WITH_TIMEOUT(anna->chat->historyText().contains(QStringLiteral("<hostile> after the data")), 10000);

    QCOMPARE(places(main), before);
    QCOMPARE(main->lblYourTurn->text(), turn);
    QCOMPARE(main->lblYourTurn->palette().color(QPalette::Window), turnColour);
    QVERIFY(anna->connected());
}

// ---- Markup where text from others is shown ----

void tst_HostileRoom::markupIsShownAsText_data()
{
    // %1: markup with an image and a red background. The hostile member sends `line` once in the
    // room, or registers with it as its real name; `shown` is what the pane or a label must show.
    QTest::addColumn<Where>("where");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    const QByteArray room = kRoom.toUtf8();
    QTest::newRow("real name") << Where::RealName << QByteArray("%1") << QStringLiteral("%1");
    QTest::newRow("topic") << Where::Topic << QByteArray("TOPIC " + room + " :%1")
                           << QStringLiteral("hostile set the topic: %1");
    QTest::newRow("message") << Where::Message << QByteArray("PRIVMSG " + room + " :%1")
                             << QStringLiteral("<hostile> %1");
    // A formatting code makes the pane write the line as rich text.
    QTest::newRow("message with a bold code") << Where::FormattedMessage
                                              << QByteArray("PRIVMSG " + room + " :\x02%1\x02")
                                              << QStringLiteral("<hostile> %1");
    QTest::newRow("action") << Where::Action << QByteArray("PRIVMSG " + room + " :\x01" "ACTION %1\x01")
                            << QStringLiteral("* hostile %1");
    QTest::newRow("part reason") << Where::PartReason << QByteArray("PART " + room + " :%1")
                                 << QStringLiteral("hostile left (%1)");
}

void tst_HostileRoom::markupIsShownAsText()
{
    QFETCH(Where, where);
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    QImage red(40, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    const QString markup =
        QStringLiteral("<span style=\"background:#ff0000\">Bob</span><img src=\"%1\" width=40 height=12>").arg(picture);
    line.replace("%1", markup.toUtf8());
    shown = shown.arg(markup);

    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    // The hostile member opened the room and is its operator.
    std::unique_ptr<RawIrcClient> hostile =
        member(server, QStringLiteral("hostile"), where == Where::RealName ? line : QByteArray());
    QVERIFY(hostile);
    Copy *anna = enter(server, QStringLiteral("anna"), false);
    QVERIFY(anna);
    Main *main = anna->main.get();
    auto *history = anna->chat->findChild<QTextBrowser *>(QStringLiteral("history"));
    QVERIFY(history);

    if (where == Where::RealName) {
        // Asked for with the room tools, by alias.
        main->optAlias->setChecked(true);
        main->txtAlias->setText(QStringLiteral("hostile"));
        main->cmdGetRealName->click();
        QTRY_COMPARE_WITH_TIMEOUT(main->lblAsyncRealName->text(), shown, 10000);
        QCOMPARE(main->lblAsyncAlias->text(), QStringLiteral("hostile"));
    } else {
        hostile->sendLine(line);
        QTRY_VERIFY2_WITH_TIMEOUT(anna->chat->historyText().contains(shown),
                                  qPrintable(anna->chat->historyText()), 10000);
        // The topic box is a line edit, which draws no markup whatever it is given (so its
        // pixels tell nothing): it must hold the topic as it was typed, markup and all, so that
        // Set Topic gives it back unchanged. Where markup could be drawn, in the pane, the
        // checks below look.
        if (where == Where::Topic)
            QTRY_COMPARE_WITH_TIMEOUT(main->txtTopic->text(), markup, 10000);
    }
    QCOMPARE(richFragments(history->document()), 0);
    for (QLabel *label : {main->lblAsyncAlias, main->lblAsyncRealName}) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(redPixels(label), 0);
    }
    QCOMPARE(redPixels(history->viewport()), 0);
    QVERIFY(anna->connected());
}

// ---- A PART of ours that an operator forces ----

void tst_HostileRoom::forcedPart_data()
{
    QTest::addColumn<QByteArray>("command");
    // A channel operator's REMOVE and a server operator's SAPART; inspircd tells either to the
    // room, and to us, as a PART of ours with the reason.
    QTest::newRow("REMOVE") << QByteArray("REMOVE " + kRoom.toUtf8() + " anna :go away");
    QTest::newRow("SAPART") << QByteArray("SAPART anna " + kRoom.toUtf8() + " :go away");
}

void tst_HostileRoom::forcedPart()
{
    QFETCH(QByteArray, command);
    IrcTestServer server(IrcTestServer::Kind::Inspircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    RawIrcClient hostile;
    QVERIFY2(hostile.connectAndRegister(server.host(), server.port(), QStringLiteral("hostile")),
             qPrintable(hostile.errorString()));
    hostile.sendLine("OPER tests tests");
    QVERIFY2(!hostile.waitForLine(QRegularExpression(QStringLiteral("^:\\S+ 381 "))).isEmpty(), "OPER refused");
    QVERIFY(hostile.join(kRoom)); // opens the room: its operator
    Copy *anna = enter(server, QStringLiteral("anna"), false);
    QVERIFY(anna);
    const QRegularExpression annaJoins(QStringLiteral("^:anna!\\S+ JOIN "));
    QVERIFY(!hostile.waitForLine(annaJoins).isEmpty());
    Main *main = anna->main.get();
    QSignalSpy ended(anna->chat->session(), &IrcSession::ended);
    QSignalSpy reconnects(anna->chat->session(), &IrcSession::reconnectScheduled);
    const QString paneBefore = anna->chat->historyText();

    hostile.sendLine(command);
    QVERIFY(!hostile.waitForLine(QRegularExpression(QStringLiteral("^:anna!\\S+ PART %1").arg(kRoom))).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(ended.at(0).at(0).value<Irc::EndReason>(), Irc::EndReason::Parted);
    QCOMPARE(anna->chat->ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
    QCOMPARE(main->lblState->text(), connectionLook(ChatState::Disconnected)->caption);
    const QString paneAfter = anna->chat->historyText();
    QVERIFY2(paneAfter.mid(paneBefore.size()).contains(QStringLiteral("go away")), qPrintable(paneAfter));

    // Not tried again: a lost link is tried again after about 2 s, and this is no lost link.
    QTest::qWait(5000);
    QCOMPARE(reconnects.size(), 0);
    QVERIFY(!anna->chat->session()->isWaitingToReconnect());
    QCOMPARE(anna->chat->ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
    QVERIFY(hostile.waitForLine(annaJoins, 0).isEmpty());
    QVERIFY(hostile.isConnected());
}

// ---- A room name too long for the lines that carry it ----

void tst_HostileRoom::overLongRoomName_data()
{
    // Room paths come from others too: an invitation, a link. A room name may take 100 bytes.
    QTest::addColumn<QString>("room");
    QTest::newRow("101 bytes of ASCII") << QStringLiteral("#") + QString(100, u'a');
    QTest::newRow("51 accented letters, 103 bytes") << QStringLiteral("#") + QString(51, QChar(0xe9));
}

void tst_HostileRoom::overLongRoomName()
{
    QFETCH(QString, room);
    QVERIFY(room.toUtf8().size() > kMaxChannelBytes);
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    // The server is reached through a relay that counts the connections made to it.
    FaultRelay relay;
    QVERIFY2(relay.start(server.host(), server.port(), &error), qPrintable(error));

    auto *chat = new IrcChatControl;
    Main main(chat);
    main.show();
    QSignalSpy ended(chat->session(), &IrcSession::ended);
    const QString paneBefore = chat->historyText();
    const QString path = QStringLiteral("//%1:%2/%3").arg(relay.host()).arg(relay.port()).arg(room);
    QVERIFY(!chat->EnterRoom(path, QString(), QStringLiteral("anna"), EnterRoomArgs::access(),
                             EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).value<Irc::EndReason>(), Irc::EndReason::RoomPathInvalid);
    QTRY_VERIFY(chat->historyText().size() > paneBefore.size());
    QTest::qWait(1000);
    QCOMPARE(relay.connectionsAccepted(), 0);
    QCOMPARE(chat->ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
}

// ---- A real server's name list of thousands ----

void tst_HostileRoom::nameListOfThousands()
{
    // The server and the crowd each hold a connection per member: both need that many descriptors
    // (the server inherits this process's limit).
    constexpr int members = 5000;
    rlimit files{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < rlim_t(members + 500))
        QSKIP(qPrintable(QStringLiteral("%1 members need more file descriptors than the hard limit of %2")
                             .arg(members).arg(files.rlim_max)));
    files.rlim_cur = files.rlim_max;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &files), 0);

    IrcTestServer server(IrcTestServer::Kind::Inspircd);
    server.setClientLimit(members + 100);
    server.setExtraConfiguration(QStringLiteral("\n<module name=\"auditorium\">\n"));
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QElapsedTimer filling;
    filling.start();
    IrcCrowd crowd(server.host(), server.port(), kRoom, members);
    QVERIFY2(crowd.fill(120000, &error), qPrintable(error));
    qInfo("%d members connected and in the room after %lld ms", members, filling.elapsed());

    auto *chat = new IrcChatControl;
    Main main(chat);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto *list = chat->findChild<QListWidget *>(QStringLiteral("participants"));
    QVERIFY(list);
    QSignalSpy entered(chat, &ChatControl::RoomEntered);
    StallMeter stalls;
    const QString path = QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(kRoom);
    QVERIFY(chat->EnterRoom(path, QString(), QStringLiteral("anna"), EnterRoomArgs::access(),
                            EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QVERIFY(entered.wait(30000));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), members + 1, 30000);
    // For information only: how long the window may stand still is the benchmarks' to measure
    // (the crowded-room figure), not a test's on a shared machine.
    qInfo("the longest wait of the event loop while entering was %lld ms", stalls.longestMs());

    QCOMPARE(chat->ParticipantCount(), std::optional<qint32>(members + 1));
    QSet<QString> expected{QStringLiteral("anna")};
    for (int i = 1; i <= members; ++i)
        expected.insert(IrcCrowd::nick(i));
    // The first member opened the room: its operator.
    expected.remove(IrcCrowd::nick(1));
    expected.insert(QStringLiteral("@") + IrcCrowd::nick(1));
    QSet<QString> listed;
    for (int i = 0; i < list->count(); ++i)
        listed.insert(list->item(i)->text());
    QCOMPARE(listed, expected);
    QVERIFY(chat->ConnectionState() == std::optional<qint16>(ChatState::Connected));
}

QTEST_MAIN(tst_HostileRoom)
#include "tst_hostileroom.moc"
