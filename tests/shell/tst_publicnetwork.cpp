#include "room/irc/ircsession.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/widgets/logindialog.h"
#include "boardsteps.h"
#include "irctestserver.h"
#include "publictestnetwork.h"
#include "rawircclient.h"
#include "sync/boardkeeper.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Copies of the program on a network set up as large public ones are (new rooms +nostC, caller-ID,
// services with accounts and SASL): rooms that block game data, moves the server refuses, members
// who refuse private messages.
using BoardSteps::dropOnCell;
using BoardSteps::places;

class tst_PublicNetwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void roomThatBlocksGameData_data();
    void roomThatBlocksGameData();
    void blockSetMidGame();
    void refusedMoveGoesBack();
    void refusedTextLeavesTheMove();
    void catchUpPastCallerId();
    void login_data();
    void login();

private:
    Main *enter(const IrcTestServer &server, const QString &room, const QString &alias);
    // op, a bare client, opens room first, sets modes on it and stays its operator; true once the
    // server has set them.
    static bool openRoom(RawIrcClient &op, const IrcTestServer &server, const QString &nick, const QString &room,
                         const QString &modes);
    static IrcChatControl *chatOf(Main *main) { return static_cast<IrcChatControl *>(main->ChatControl1); }
    // Returns once every reply to what `main` sent so far has come back: a WHOIS asked now is
    // answered after them.
    static bool roundTrip(Main *main, const QString &someone);

    std::unique_ptr<PublicTestNetwork> m_network;
    std::vector<std::unique_ptr<Main>> m_copies;
};

void tst_PublicNetwork::initTestCase()
{
    Toolkit::initialise(*qApp);
    m_network = std::make_unique<PublicTestNetwork>();
    QString error;
    QVERIFY2(m_network->start(&error), qPrintable(error));
    QVERIFY2(m_network->registerAccount(QStringLiteral("player1"), QStringLiteral("player1-secret"), &error),
             qPrintable(error));
}

void tst_PublicNetwork::cleanup()
{
    m_copies.clear();
}

Main *tst_PublicNetwork::enter(const IrcTestServer &server, const QString &room, const QString &alias)
{
    auto *chat = new IrcChatControl;
    m_copies.push_back(std::make_unique<Main>(chat));
    Main *main = m_copies.back().get();
    main->show();
    const QString path = QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(room);
    if (!BoardSteps::enterRoom(main, path, alias, false))
        return nullptr;
    // The room's modes come right after the entry.
    if (!QTest::qWaitFor([&] { return chat->session()->roomModes().known(); }, 10000))
        return nullptr;
    return main;
}



bool tst_PublicNetwork::openRoom(RawIrcClient &op, const IrcTestServer &server, const QString &nick,
                                 const QString &room, const QString &modes)
{
    if (!op.connectAndRegister(server.host(), server.port(), nick) || !op.join(room))
        return false;
    op.sendLine(("MODE " + room + " " + modes).toUtf8());
    const QRegularExpression set(QStringLiteral("^:%1!\\S+ MODE %2 :?%3$")
                                     .arg(QRegularExpression::escape(nick), QRegularExpression::escape(room),
                                          QRegularExpression::escape(modes)));
    return !op.waitForLine(set).isEmpty();
}

bool tst_PublicNetwork::roundTrip(Main *main, const QString &someone)
{
    QSignalSpy answered(main->ChatControl1, &ChatControl::RealNameReceived);
    QString unused;
    return main->ChatControl1->RequestRealName(ParticipantRef::ByAlias, someone, false, unused)
        && answered.wait(10000);
}

// Rooms are new (+nostC) when the first member enters them: an operator among our copies lifts the
// block; when only someone else is, the block holds and no move is made.
void tst_PublicNetwork::roomThatBlocksGameData_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("weOpen"); // otherwise a bare client opens it and stays its operator
    QTest::addColumn<bool>("movesPass");
    QTest::newRow("a room we opened") << QStringLiteral("#OursNow") << true << true;
    QTest::newRow("a room someone else opened") << QStringLiteral("#Theirs") << false << false;
}

void tst_PublicNetwork::roomThatBlocksGameData()
{
    QFETCH(QString, room);
    QFETCH(bool, weOpen);
    QFETCH(bool, movesPass);
    const IrcTestServer &server = m_network->server();
    RawIrcClient opener;
    if (!weOpen) {
        QVERIFY(opener.connectAndRegister(server.host(), server.port(), QStringLiteral("opener")));
        QVERIFY(opener.join(room));
    }
    Main *a = enter(server, room, QStringLiteral("alice"));
    QVERIFY(a);
    if (weOpen) {
        QTRY_VERIFY_WITH_TIMEOUT(!chatOf(a)->session()->roomModes().blocksCtcp(), 10000);
        QVERIFY2(chatOf(a)->historyText().contains(QStringLiteral("you lifted the block (mode -C)")),
                 qPrintable(chatOf(a)->historyText()));
    }
    Main *b = enter(server, room, QStringLiteral("bob"));
    QVERIFY(b);
    const QList<QPointF> start = places(a);

    if (movesPass) {
        QVERIFY(a->ChatControl1->GameDataBlockedReason().isEmpty());
        dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
        QCOMPARE(a->lblYourTurn->text(), QStringLiteral("No"));
        QTRY_COMPARE_WITH_TIMEOUT(b->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
        dropOnCell(b, Pieces::Piece{Pieces::White, 8}, 4, 2);
        QTRY_COMPARE_WITH_TIMEOUT(a->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
        QCOMPARE(places(a), places(b));
        QVERIFY(places(a) != start);
        return;
    }

    // Said before any move, in words a player understands, with what can be done.
    for (Main *copy : {a, b}) {
        const QString why = copy->ChatControl1->GameDataBlockedReason();
        QVERIFY(why.contains(QStringLiteral("Moves cannot pass")));
        QVERIFY(why.contains(QStringLiteral("/mode %1 -C").arg(room)));
        QVERIFY2(chatOf(copy)->historyText().contains(why), qPrintable(chatOf(copy)->historyText()));
    }
    const QString turnBefore = a->lblYourTurn->text();
    const int linesBefore = int(chatOf(a)->historyText().count(a->ChatControl1->GameDataBlockedReason()));
    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QCOMPARE(places(a), start);
    QCOMPARE(a->lblYourTurn->text(), turnBefore);
    QCOMPARE(chatOf(a)->historyText().count(a->ChatControl1->GameDataBlockedReason()), linesBefore + 1);
    dropOnCell(b, Pieces::Piece{Pieces::White, 8}, 4, 2);
    QCOMPARE(places(b), start);
    // A new game would reach nobody either: refused with the same sentence.
    a->NewGame();
    QCOMPARE(chatOf(a)->historyText().count(a->ChatControl1->GameDataBlockedReason()), linesBefore + 2);
    // Nothing left: no refusal of game data comes back, and the other board is as it was.
    QVERIFY(roundTrip(a, QStringLiteral("bob")));
    QVERIFY2(!chatOf(a)->historyText().contains(QStringLiteral("did not pass game data on")),
             qPrintable(chatOf(a)->historyText()));
    QCOMPARE(places(b), start);
    QVERIFY(b->lblYourTurn->text() != QStringLiteral("Yes"));
}

// An operator blocks game data in the middle of a game and allows it again.
void tst_PublicNetwork::blockSetMidGame()
{
    const IrcTestServer &server = m_network->server();
    const QString room = QStringLiteral("#MidGame");
    RawIrcClient op;
    QVERIFY(openRoom(op, server, QStringLiteral("op"), room, QStringLiteral("-C")));
    Main *a = enter(server, room, QStringLiteral("alice"));
    Main *b = enter(server, room, QStringLiteral("bob"));
    QVERIFY(a && b);
    QVERIFY(a->ChatControl1->GameDataBlockedReason().isEmpty());
    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), places(a), 10000);

    QSignalSpy blocked(a->ChatControl1, &ChatControl::GameDataBlockedChanged);
    op.sendLine(("MODE " + room + " +C").toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(!a->ChatControl1->GameDataBlockedReason().isEmpty(), 10000);
    QCOMPARE(blocked.count(), 1);
    QVERIFY(chatOf(a)->historyText().contains(a->ChatControl1->GameDataBlockedReason()));
    const QList<QPointF> before = places(a);
    dropOnCell(a, Pieces::Piece{Pieces::Black, 10}, 3, 5);
    QCOMPARE(places(a), before);
    QCOMPARE(a->lblYourTurn->text(), QStringLiteral("No")); // still from the move that passed

    op.sendLine(("MODE " + room + " -C").toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(a->ChatControl1->GameDataBlockedReason().isEmpty(), 10000);
    QVERIFY(chatOf(a)->historyText().contains(QStringLiteral("Moves can pass in #MidGame again.")));
    dropOnCell(b, Pieces::Piece{Pieces::White, 8}, 4, 2);
    QTRY_COMPARE_WITH_TIMEOUT(a->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
    QCOMPARE(places(a), places(b));
}

// A moderated room lets no message of an unvoiced member through: the move leaves and is refused,
// and the piece goes back.
void tst_PublicNetwork::refusedMoveGoesBack()
{
    const IrcTestServer &server = m_network->server();
    const QString room = QStringLiteral("#Moderated");
    RawIrcClient op;
    QVERIFY(openRoom(op, server, QStringLiteral("moderator"), room, QStringLiteral("-C+m")));
    Main *a = enter(server, room, QStringLiteral("alice"));
    Main *b = enter(server, room, QStringLiteral("bob"));
    QVERIFY(a && b);
    QVERIFY(a->ChatControl1->GameDataBlockedReason().isEmpty());
    const QList<QPointF> start = places(a);
    const QString turnBefore = a->lblYourTurn->text();

    QSignalSpy refused(a->ChatControl1, &ChatControl::DataRefused);
    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QVERIFY(refused.wait(10000));
    QCOMPARE(refused.first().at(0).toInt(), int(ParticipantRef::WholeRoom));
    QCOMPARE(places(a), start);
    QCOMPARE(a->lblYourTurn->text(), turnBefore);
    QVERIFY2(chatOf(a)->historyText().contains(QStringLiteral("Your move did not reach the room")),
             qPrintable(chatOf(a)->historyText()));
    QCOMPARE(places(b), start);

    // Voiced, the same move passes.
    op.sendLine(("MODE " + room + " +v alice").toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(chatOf(a)->historyText().contains(QStringLiteral("+v alice")), 10000);
    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), places(a), 10000);
    QVERIFY(places(a) != start);
    QCOMPARE(refused.count(), 1);
}

// A room that refuses coloured text (+c) but lets game data pass: a coloured line said right
// after a move is refused, and the move, which arrived, stays on the board.
void tst_PublicNetwork::refusedTextLeavesTheMove()
{
    const IrcTestServer &server = m_network->server();
    const QString room = QStringLiteral("#NoColours");
    RawIrcClient op;
    QVERIFY(openRoom(op, server, QStringLiteral("keeper"), room, QStringLiteral("-C+c")));
    Main *a = enter(server, room, QStringLiteral("alice"));
    Main *b = enter(server, room, QStringLiteral("bob"));
    QVERIFY(a && b);
    const QList<QPointF> start = places(a);

    QSignalSpy refused(a->ChatControl1, &ChatControl::DataRefused);
    // Lines of chat use up the send queue's burst, so that the move waits for its turn to leave
    // and the coloured line leaves after it, before the queue has drained.
    for (int i = 0; i < 6; ++i)
        QVERIFY(chatOf(a)->session()->sendMessage(QStringLiteral("ready")));
    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QVERIFY(chatOf(a)->session()->sendMessage(QStringLiteral("\x03" "04what a move")));
    // The server's refusal of the line is in the pane, and every answer to what alice sent since
    // has come back.
    QTRY_VERIFY_WITH_TIMEOUT(chatOf(a)->historyText().contains(QStringLiteral("+c")), 10000);
    QVERIFY(roundTrip(a, QStringLiteral("bob")));

    QCOMPARE(refused.count(), 0);
    QVERIFY2(!chatOf(a)->historyText().contains(QStringLiteral("Your move did not reach the room")),
             qPrintable(chatOf(a)->historyText()));
    QVERIFY(places(a) != start);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), places(a), 10000);
}

// The member asked first for the board refuses private messages (caller-ID): the next member is
// asked and the board arrives. ircd-hybrid lists the newest member first, so the member that
// entered before the newcomer is the one asked.
void tst_PublicNetwork::catchUpPastCallerId()
{
    IrcTestServer server(IrcTestServer::Kind::Hybrid);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString room = QStringLiteral("#CallerId");
    Main *a = enter(server, room, QStringLiteral("alice"));
    QVERIFY(a);
    dropOnCell(a, Pieces::Piece{Pieces::Black, 10}, 3, 5);
    const QList<QPointF> held = places(a);

    RawIrcClient quiet;
    QVERIFY(quiet.connectAndRegister(server.host(), server.port(), QStringLiteral("quiet")));
    quiet.sendLine("MODE quiet +g");
    QVERIFY(!quiet.waitForLine(QRegularExpression(QStringLiteral("^:quiet\\S* MODE quiet :?\\+g$"))).isEmpty());
    QVERIFY(quiet.join(room));

    Main *b = enter(server, room, QStringLiteral("bob"));
    QVERIFY(b);
    QElapsedTimer sinceEntry;
    sinceEntry.start();
    // quiet was asked first and refused ...
    QVERIFY2(!quiet.waitForLine(QRegularExpression(QStringLiteral("^:\\S+ 718 quiet bob "))).isEmpty(),
             "the member with caller-ID was not asked first");
    // ... and the board still came, from the next member, asked at once rather than after the
    // wait for an answer.
    QTRY_COMPARE_WITH_TIMEOUT(places(b), held, 10000);
    QVERIFY2(sinceEntry.elapsed() < BoardKeeper::kAnswerWaitMs,
             qPrintable(QStringLiteral("the board came after %1 ms").arg(sinceEntry.elapsed())));
    QVERIFY2(chatOf(b)->historyText().contains(QStringLiteral("caller-ID")), qPrintable(chatOf(b)->historyText()));
}

// Logging in while entering: asked for by a room that lets in only people logged in (+R), or by
// the user before entering; refused where it cannot work, each with a sentence that says why.
void tst_PublicNetwork::login_data()
{
    QTest::addColumn<bool>("withServices"); // otherwise ngircd, which offers no SASL
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("loginsOnly");   // the room is +R
    QTest::addColumn<bool>("askFirst");     // the user asks for a login before entering
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("said");

    const QString right = QStringLiteral("player1-secret");
    QTest::newRow("a room for logged-in people asks, the login works")
        << true << "#Members" << true << false << right << true << "You are logged in to the account player1.";
    QTest::newRow("a login asked for before entering")
        << true << "#Open" << false << true << right << true << "You are logged in to the account player1.";
    QTest::newRow("wrong password") << true << "#Members2" << true << false << "not-the-password" << false
                                    << "the account name or the password is wrong";
    QTest::newRow("a server without SASL") << false << "#Plain" << false << true << right << false
                                           << "offers no login to an account (SASL)";
}

void tst_PublicNetwork::login()
{
    QFETCH(bool, withServices);
    QFETCH(QString, room);
    QFETCH(bool, loginsOnly);
    QFETCH(bool, askFirst);
    QFETCH(QString, password);
    QFETCH(bool, entered);
    QFETCH(QString, said);

    std::unique_ptr<IrcTestServer> ngircd;
    if (!withServices) {
        ngircd = std::make_unique<IrcTestServer>(IrcTestServer::Kind::Ngircd);
        QString error;
        QVERIFY2(ngircd->start(&error), qPrintable(error));
    }
    const IrcTestServer &server = withServices ? m_network->server() : *ngircd;
    RawIrcClient opener;
    if (loginsOnly) {
        QVERIFY(opener.connectAndRegister(server.host(), server.port(), QStringLiteral("opener")));
        QVERIFY(opener.join(room));
        opener.sendLine(("MODE " + room + " +R").toUtf8());
        QVERIFY(!opener.waitForLine(QRegularExpression(QStringLiteral("^:opener!\\S+ MODE \\S+ :?\\+R$"))).isEmpty());
    }

    auto *chat = new IrcChatControl;
    m_copies.push_back(std::make_unique<Main>(chat));
    m_copies.back()->show();
    auto fillIn = [&] {
        LoginDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = chat->loginDialog()) && dialog->isVisible(), 10000);
        QTest::keyClicks(dialog->txtAccount, QStringLiteral("player1"));
        QTest::keyClicks(dialog->txtPassword, password);
        QTest::mouseClick(dialog->cmdLogIn, Qt::LeftButton);
    };
    if (askFirst) {
        auto *input = chat->findChild<QLineEdit *>(QStringLiteral("input"));
        QTest::keyClicks(input, QStringLiteral("/login"));
        QTest::keyClick(input, Qt::Key_Return);
        fillIn();
        if (QTest::currentTestFailed())
            return;
    }
    const QString path = QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(room);
    QVERIFY(chat->EnterRoom(path, QString(), QStringLiteral("carol"), EnterRoomArgs::access(), EnterRoomArgs::Flags,
                            EnterRoomArgs::Mode));
    if (loginsOnly) {
        // Refused first (477): the dialog comes up, and with an account the entry starts again.
        fillIn();
        if (QTest::currentTestFailed())
            return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(chat->historyText().contains(said), qPrintable(chat->historyText()), 20000);
    if (entered) {
        QTRY_COMPARE_WITH_TIMEOUT(chat->ConnectionState(), std::optional<qint16>(ChatState::Connected), 20000);
        QCOMPARE(chat->session()->loggedInAccount(), QStringLiteral("player1"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(chat->ConnectionState(), std::optional<qint16>(ChatState::Disconnected), 20000);
        QVERIFY(!chat->session()->hasLogin()); // forgotten: the next entry goes without it
    }
    QVERIFY(!chat->historyText().contains(password));
}

QTEST_MAIN(tst_PublicNetwork)
#include "tst_publicnetwork.moc"
