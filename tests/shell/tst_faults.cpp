#include "boardsteps.h"
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/pieces.h"
#include "faultrelay.h"
#include "irctestnetwork.h"
#include "irctestserver.h"
#include "rawircclient.h"
#include "room/irc/ircsession.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// Copies of the program playing through real faults between them and their servers: a cut link,
// a stalled one, a server restart, a netsplit, a room with someone who runs no copy. Whatever the
// fault, once it ends every board is the same again, no move is lost, and the state display said
// "disconnected" while a copy was out of the room. (A long game through one fault after another is
// the room simulation's, in virtual time.) The rows run as tests of their own beside each other:
// a new function or row goes into one of the parts in CMakeLists.txt.
using BoardSteps::dropOnCell;

class tst_Faults : public QObject
{
    Q_OBJECT
public:
    enum class Fault { Cut, Stall, Restart, CutDuringEntry, CutWithMovesQueued, Spectator };
    Q_ENUM(Fault)

private slots:
    void initTestCase();
    void cleanup();

    void healsAfter_data();
    void healsAfter();
    void netsplitWithAMoveOnEitherSide_data();
    void netsplitWithAMoveOnEitherSide();
    void lurkerInTheRoom_data();
    void lurkerInTheRoom();
    void exitRoomEndsTheWait();
    void twoPlayersTwoWatchersOnLinkedServers();
    void samePieceMovedOnBothAtOnce_data();
    void samePieceMovedOnBothAtOnce();

private:
    struct Copy
    {
        std::unique_ptr<Main> main;
        IrcChatControl *chat = nullptr;
        std::unique_ptr<FaultRelay> relay;
        QList<qint16> states;
    };
    // With others in the room, waits for the answer to the catch-up request unless told not to.
    // `configure` changes the session's settings before it enters.
    Copy *enter(const QString &host, quint16 port, const QString &alias, bool throughRelay,
                bool waitForAnswer = true, const std::function<void(IrcSession *)> &configure = {});
    static QList<QPointF> places(const Copy *copy);
    static bool connected(const Copy *copy);

    std::vector<std::unique_ptr<Copy>> m_copies;
};

// How long after a fault ends every board must be alike: the first wait of the back-off (at most
// 2.4 s), an entry and a catch-up on loopback, with room for a loaded machine.
constexpr int kHealMs = 20000;

void tst_Faults::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_Faults::cleanup()
{
    m_copies.clear();
}

tst_Faults::Copy *tst_Faults::enter(const QString &host, quint16 port, const QString &alias, bool throughRelay,
                                    bool waitForAnswer, const std::function<void(IrcSession *)> &configure)
{
    auto copy = std::make_unique<Copy>();
    if (throughRelay) {
        copy->relay = std::make_unique<FaultRelay>();
        if (!copy->relay->start(host, port))
            return nullptr;
    }
    copy->chat = new IrcChatControl;
    if (configure)
        configure(copy->chat->session());
    copy->main = std::make_unique<Main>(copy->chat);
    copy->main->show();
    Copy *raw = copy.get();
    connect(copy->chat, &ChatControl::StateChanged, copy->main.get(),
            [raw](qint16 state) { raw->states.append(state); });
    const QString path = QStringLiteral("//%1:%2/#Checkers")
                             .arg(throughRelay ? copy->relay->host() : host)
                             .arg(throughRelay ? copy->relay->port() : port);
    if (!BoardSteps::enterRoom(copy->main.get(), path, alias, waitForAnswer))
        return nullptr;
    m_copies.push_back(std::move(copy));
    return raw;
}

bool tst_Faults::connected(const Copy *copy)
{
    return copy->chat->ConnectionState() == std::optional<qint16>(ChatState::Connected);
}


QList<QPointF> tst_Faults::places(const Copy *copy)
{
    return BoardSteps::places(copy->main.get());
}

void tst_Faults::healsAfter_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::addColumn<Fault>("fault");
    for (IrcTestServer::Kind kind : {IrcTestServer::Kind::Ngircd, IrcTestServer::Kind::Inspircd}) {
        const QString name = IrcTestServer::kindName(kind);
        QTest::addRow("%s: link cut mid-game", qPrintable(name)) << kind << Fault::Cut;
        QTest::addRow("%s: stall until the keep-alive gives up", qPrintable(name)) << kind << Fault::Stall;
        QTest::addRow("%s: server restart", qPrintable(name)) << kind << Fault::Restart;
        QTest::addRow("%s: cut during entry", qPrintable(name)) << kind << Fault::CutDuringEntry;
        QTest::addRow("%s: cut with moves queued", qPrintable(name)) << kind << Fault::CutWithMovesQueued;
        QTest::addRow("%s: three copies, the spectator cut", qPrintable(name)) << kind << Fault::Spectator;
    }
}

void tst_Faults::healsAfter()
{
    QFETCH(IrcTestServer::Kind, kind);
    QFETCH(Fault, fault);
    IrcTestServer server(kind);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    Copy *a = enter(server.host(), server.port(), QStringLiteral("alice"), true);
    QVERIFY(a);
    Copy *b = enter(server.host(), server.port(), QStringLiteral("bob"), true);
    QVERIFY(b);
    Copy *spectator = nullptr;
    if (fault == Fault::Spectator) {
        spectator = enter(server.host(), server.port(), QStringLiteral("sam"), true);
        QVERIFY(spectator);
    }
    // Both have played before the fault.
    dropOnCell(a->main.get(), Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), places(a), 10000);

    // The copy that loses its link: bob, or the spectator.
    Copy *lost = spectator ? spectator : b;
    lost->states.clear();
    switch (fault) {
    case Fault::Cut:
    case Fault::Spectator:
        lost->relay->refuseFor(1000);
        lost->relay->cutAll();
        QTRY_VERIFY_WITH_TIMEOUT(!connected(lost), 10000);
        dropOnCell(a->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2); // while it is out
        break;
    case Fault::Stall: {
        IrcSession::Timeouts quick = lost->chat->session()->timeouts();
        quick.pingAfterMs = 1000;
        quick.giveUpAfterMs = 1000;
        lost->chat->session()->setTimeouts(quick);
        // The new timeouts hold from the next entry on: the stall starts with one.
        lost->relay->cutAll();
        QTRY_VERIFY_WITH_TIMEOUT(!connected(lost), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(connected(lost), kHealMs);
        QTRY_VERIFY_WITH_TIMEOUT(places(lost) == places(a), kHealMs);
        lost->states.clear();
        lost->relay->stall(true);
        dropOnCell(a->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2); // never reaches the stalled copy
        QTRY_VERIFY_WITH_TIMEOUT(!connected(lost), 10000);
        lost->relay->stall(false);
        break;
    }
    case Fault::Restart:
        QVERIFY2(server.restart(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(!connected(a) && !connected(b), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(connected(a) && connected(b), kHealMs);
        dropOnCell(a->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2);
        break;
    case Fault::CutDuringEntry: {
        // Bob's link is cut, and cut again while he enters the room anew: the server's lines reach
        // him two seconds late, so that he has its first answer but not yet the room when the
        // second cut comes.
        lost->relay->refuseFor(1000);
        lost->relay->cutAll();
        QTRY_VERIFY_WITH_TIMEOUT(!connected(lost), 10000);
        const qint64 answered = lost->relay->bytesFromTarget();
        lost->relay->setDelay(0, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(lost->relay->bytesFromTarget() > answered, kHealMs);
        QTest::qWait(2500);
        QCOMPARE(lost->chat->ConnectionState(), std::optional<qint16>(ChatState::Connecting));
        lost->relay->cutAll();
        lost->relay->setDelay(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(lost->chat->ConnectionState() == std::optional<qint16>(ChatState::Disconnected),
                                 10000);
        dropOnCell(a->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2); // while it is out
        break;
    }
    case Fault::CutWithMovesQueued: {
        // Bob's lines wait in his queue: a pace of one line every four seconds after the first.
        IrcSendQueue::Pacing slow = b->chat->session()->pacing();
        slow.burst = 1;
        slow.intervalMs = 4000;
        b->chat->session()->setPacing(slow);
        b->relay->cutAll(); // the pace holds from the next link on
        QTRY_VERIFY_WITH_TIMEOUT(!connected(b), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(connected(b), kHealMs);
        QTRY_VERIFY_WITH_TIMEOUT(places(b) == places(a), kHealMs);
        QTest::qWait(5000); // the entry's own lines have left
        b->states.clear();
        dropOnCell(b->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2);
        dropOnCell(b->main.get(), Pieces::Piece{Pieces::White, 9}, 4, 4);
        dropOnCell(b->main.get(), Pieces::Piece{Pieces::White, 10}, 4, 6);
        QVERIFY2(b->chat->session()->queuedLines() >= 2, qPrintable(QStringLiteral("%1 queued, turn %2, state %3").arg(b->chat->session()->queuedLines()).arg(b->main->lblYourTurn->text()).arg(*b->chat->ConnectionState())));
        b->relay->cutAll();
        slow.burst = 5;
        slow.intervalMs = 1000;
        b->chat->session()->setPacing(slow);
        QTRY_VERIFY_WITH_TIMEOUT(!connected(b), 10000);
        break;
    }
    }

    // The state display told the truth: out of the room, then back.
    QTRY_VERIFY_WITH_TIMEOUT(connected(lost) && connected(a), kHealMs);
    if (fault != Fault::Restart) {
        QVERIFY2(lost->states.size() >= 3, qPrintable(QString::number(lost->states.size())));
        QCOMPARE(lost->states.first(), qint16(ChatState::Disconnected));
        QCOMPARE(lost->states.last(), qint16(ChatState::Connected));
    }
    QTRY_VERIFY_WITH_TIMEOUT(places(b) == places(a), kHealMs);
    if (spectator)
        QTRY_VERIFY_WITH_TIMEOUT(places(spectator) == places(a), kHealMs);
    // No move lost: the one made around the fault is on every board.
    QCOMPARE(b->main->imgBackGround->place({Pieces::White, 8}).x(), 1215.0);
    QCOMPARE(b->main->imgBackGround->place({Pieces::White, 8}).y(), 2715.0);
    QCOMPARE(b->main->imgBackGround->place({Pieces::Black, 9}).x(), 1755.0);
    if (fault == Fault::CutWithMovesQueued)
        QCOMPARE(a->main->imgBackGround->place({Pieces::White, 10}).x(), 3375.0);

    // Play goes on both ways. (A copy whose keep-alive gives up after a second of silence may
    // lose its link again on a loaded machine: the move then waits for one more entry.)
    dropOnCell(b->main.get(), Pieces::Piece{Pieces::Black, 0}, 3, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(places(a) == places(b),
                              qPrintable(QStringLiteral("alice's pane: %1\nbob's pane: %2")
                                             .arg(a->chat->historyText().right(1200), b->chat->historyText().right(1200))),
                              kHealMs);
}

void tst_Faults::netsplitWithAMoveOnEitherSide_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::newRow("ngircd") << IrcTestServer::Kind::Ngircd;
    QTest::newRow("inspircd") << IrcTestServer::Kind::Inspircd;
}

void tst_Faults::netsplitWithAMoveOnEitherSide()
{
    QFETCH(IrcTestServer::Kind, kind);
    IrcTestNetwork network(kind);
    QString error;
    QVERIFY2(network.start(&error), qPrintable(error));
    QVERIFY2(network.waitUntilLinked(30000, &error), qPrintable(error));
    Copy *a = enter(network.first().host(), network.first().port(), QStringLiteral("alice"), false);
    QVERIFY(a);
    Copy *b = enter(network.second().host(), network.second().port(), QStringLiteral("bob"), false);
    QVERIFY(b);
    QTRY_COMPARE_WITH_TIMEOUT(a->chat->ParticipantCount(), std::optional<qint32>(2), 10000);

    network.split();
    QTRY_COMPARE_WITH_TIMEOUT(a->chat->ParticipantCount(), std::optional<qint32>(1), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(b->chat->ParticipantCount(), std::optional<qint32>(1), 20000);
    dropOnCell(a->main.get(), Pieces::Piece{Pieces::Black, 9}, 3, 3);
    dropOnCell(b->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2);
    network.heal();
    QVERIFY2(network.waitUntilLinked(30000, &error), qPrintable(error));

    // Nobody acts: both moves end up on both boards.
    QTRY_VERIFY_WITH_TIMEOUT(places(a) == places(b), kHealMs);
    for (Copy *copy : {a, b}) {
        QCOMPARE(copy->main->imgBackGround->place({Pieces::Black, 9}).x(), 1755.0);
        QCOMPARE(copy->main->imgBackGround->place({Pieces::White, 8}).x(), 1215.0);
    }
}

void tst_Faults::samePieceMovedOnBothAtOnce_data()
{
    QTest::addColumn<bool>("spectator");
    QTest::newRow("two copies") << false;
    QTest::newRow("and a spectator") << true;
}

// Alice and Bob drag white 8 at the same moment, each to a square of their own: each move is on
// its way before the other arrives (their lines reach the server a second late), so each copy
// applies the other's move last. Without anyone acting, every board ends the same.
void tst_Faults::samePieceMovedOnBothAtOnce()
{
    QFETCH(bool, spectator);
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Copy *a = enter(server.host(), server.port(), QStringLiteral("alice"), true);
    QVERIFY(a);
    Copy *b = enter(server.host(), server.port(), QStringLiteral("bob"), true);
    QVERIFY(b);
    Copy *sam = spectator ? enter(server.host(), server.port(), QStringLiteral("sam"), false) : nullptr;
    QVERIFY(!spectator || sam);
    dropOnCell(a->main.get(), Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QTRY_VERIFY_WITH_TIMEOUT(places(b) == places(a) && (!sam || places(sam) == places(a)), 10000);

    a->relay->setDelay(1000, 0);
    b->relay->setDelay(1000, 0);
    dropOnCell(a->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 2);
    dropOnCell(b->main.get(), Pieces::Piece{Pieces::White, 8}, 4, 4);
    // Each has the other's move: white 8 stands where the other put it, for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(a->main->imgBackGround->place({Pieces::White, 8}).x(), 2295.0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(b->main->imgBackGround->place({Pieces::White, 8}).x(), 1215.0, 10000);
    a->relay->setDelay(0, 0);
    b->relay->setDelay(0, 0);

    QTRY_VERIFY_WITH_TIMEOUT(places(a) == places(b), kHealMs);
    if (sam)
        QTRY_VERIFY_WITH_TIMEOUT(places(sam) == places(a), kHealMs);
    QVERIFY(a->main->imgBackGround->place({Pieces::White, 8}).x() == 1215.f || a->main->imgBackGround->place({Pieces::White, 8}).x() == 2295.f);
    QCOMPARE(a->main->imgBackGround->place({Pieces::Black, 9}).x(), 1755.0);

    // Play goes on.
    dropOnCell(b->main.get(), Pieces::Piece{Pieces::Black, 0}, 3, 1);
    QTRY_VERIFY_WITH_TIMEOUT(places(a) == places(b), 10000);
}

void tst_Faults::lurkerInTheRoom_data()
{
    QTest::addColumn<bool>("lurkerFirst");
    QTest::newRow("lurker entered first") << true;
    QTest::newRow("lurker entered last") << false;
}

void tst_Faults::lurkerInTheRoom()
{
    // Someone who runs no copy never answers a request: the newcomer asks the next member.
    QFETCH(bool, lurkerFirst);
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    RawIrcClient lurker;
    const auto lurk = [&] {
        QVERIFY(lurker.connectAndRegister(server.host(), server.port(), QStringLiteral("lurker")));
        QVERIFY(lurker.join(QStringLiteral("#Checkers")));
    };
    if (lurkerFirst)
        lurk();
    // Alone with the lurker, alice asks in vain, and says so.
    Copy *a = enter(server.host(), server.port(), QStringLiteral("alice"), false, false);
    QVERIFY(a);
    if (lurkerFirst)
        QTRY_VERIFY_WITH_TIMEOUT(a->chat->historyText().contains(QStringLiteral("Nobody in the room sent the board")),
                                 BoardKeeper::kAnswerWaitMs + 5000);
    if (!lurkerFirst)
        lurk();
    dropOnCell(a->main.get(), Pieces::Piece{Pieces::Black, 9}, 3, 3);
    dropOnCell(a->main.get(), Pieces::Piece{Pieces::White, 0}, 1, 9);
    QTRY_COMPARE_WITH_TIMEOUT(a->chat->ParticipantCount(), std::optional<qint32>(2), 10000);

    auto chat = std::make_unique<Copy>();
    chat->chat = new IrcChatControl;
    chat->main = std::make_unique<Main>(chat->chat);
    chat->main->show();
    QVERIFY(chat->chat->EnterRoom(QStringLiteral("//%1:%2/#Checkers").arg(server.host()).arg(server.port()),
                                  QString(), QStringLiteral("carol"), EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    Copy *c = chat.get();
    m_copies.push_back(std::move(chat));
    QTRY_VERIFY_WITH_TIMEOUT(places(c) == places(a), 3 * BoardKeeper::kAnswerWaitMs + 5000);
}

// A game as players meet it: a lurker first in the room, two players and two watchers on two
// linked servers, a player's link cut with a move made while it is down, a netsplit and its heal,
// fourteen moves. Every board ends with every move.
void tst_Faults::twoPlayersTwoWatchersOnLinkedServers()
{
    IrcTestNetwork network(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(network.start(&error), qPrintable(error));
    QVERIFY2(network.waitUntilLinked(30000, &error), qPrintable(error));
    RawIrcClient lurker;
    QVERIFY(lurker.connectAndRegister(network.first().host(), network.first().port(), QStringLiteral("lurker")));
    QVERIFY(lurker.join(QStringLiteral("#Checkers")));

    Copy *alice = enter(network.first().host(), network.first().port(), QStringLiteral("alice"), true, false);
    QVERIFY(alice);
    Copy *bob = enter(network.second().host(), network.second().port(), QStringLiteral("bob"), false);
    QVERIFY(bob);
    Copy *carol = enter(network.first().host(), network.first().port(), QStringLiteral("carol"), false);
    QVERIFY(carol);
    Copy *dave = enter(network.second().host(), network.second().port(), QStringLiteral("dave"), false);
    QVERIFY(dave);
    const QList<Copy *> all = {alice, bob, carol, dave};
    QTRY_COMPARE_WITH_TIMEOUT(alice->chat->ParticipantCount(), std::optional<qint32>(5), 10000);

    // Fourteen moves, each to a square of its own: alice black, bob white.
    struct Step
    {
        bool byAlice;
        int index, row, column;
    };
    const Step steps[] = {{true, 8, 3, 1}, {false, 8, 4, 0},  {true, 9, 3, 3},  {false, 9, 4, 2},
                          {true, 10, 3, 5}, {false, 10, 4, 4}, {true, 11, 3, 7}, {false, 11, 4, 6},
                          {true, 4, 2, 2},  {false, 4, 5, 1},  {true, 5, 2, 4},  {false, 5, 5, 3},
                          {true, 6, 2, 6},  {false, 6, 5, 5}};
    auto move = [](Copy *by, const Step &step) {
        const Pieces::Piece piece{step.byAlice ? Pieces::Black : Pieces::White, step.index};
        dropOnCell(by->main.get(), piece, step.row, step.column);
    };
    auto alike = [&all] {
        for (Copy *copy : all)
            if (!connected(copy) || places(copy) != places(all.first()))
                return false;
        return true;
    };
    for (int i = 0; i < 4; ++i) {
        move(steps[i].byAlice ? alice : bob, steps[i]);
        QTRY_VERIFY_WITH_TIMEOUT(alike(), 10000);
    }
    // Alice's link is cut; she moves before she is back.
    alice->relay->refuseFor(1500);
    alice->relay->cutAll();
    QTRY_VERIFY_WITH_TIMEOUT(!connected(alice), 10000);
    move(alice, steps[4]);
    QTRY_VERIFY_WITH_TIMEOUT(connected(alice), kHealMs);
    move(bob, steps[5]);
    QTRY_VERIFY_WITH_TIMEOUT(alike(), kHealMs);
    // A netsplit with a move on either side, and its heal.
    network.split();
    QTRY_COMPARE_WITH_TIMEOUT(bob->chat->ParticipantCount(), std::optional<qint32>(2), 20000);
    move(alice, steps[6]);
    move(bob, steps[7]);
    network.heal();
    QVERIFY2(network.waitUntilLinked(30000, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(alike(), kHealMs);
    for (int i = 8; i < 14; ++i) {
        move(steps[i].byAlice ? alice : bob, steps[i]);
        QTRY_VERIFY_WITH_TIMEOUT(alike(), kHealMs);
    }

    // Every board shows every move, the one made while alice was cut off among them.
    using namespace BoardGeometry;
    for (Copy *copy : all) {
        for (const Step &step : steps) {
            const QPointF at = copy->main->imgBackGround->place({step.byAlice ? Pieces::Black : Pieces::White, step.index});
            const auto cell = snapDrop((step.column + 0.5) * CellTwips, (step.row + 0.5) * CellTwips, PictureLeft,
                                       PictureTop, PieceTwips, PieceTwips);
            QVERIFY2(at == QPointF(cell->left, cell->top),
                     qPrintable(QStringLiteral("%1: %2 %3 at %4,%5, not %6,%7; its pane: %8")
                                    .arg(copy->chat->session()->nickname(), step.byAlice ? "black" : "white")
                                    .arg(step.index)
                                    .arg(at.x()).arg(at.y())
                                    .arg(cell->left).arg(cell->top)
                                    .arg(copy->chat->historyText().right(1500))));
        }
    }
}

void tst_Faults::exitRoomEndsTheWait()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Copy *a = enter(server.host(), server.port(), QStringLiteral("alice"), true);
    QVERIFY(a);
    QSignalSpy scheduled(a->chat->session(), &IrcSession::reconnectScheduled);
    a->relay->setRefusing(true);
    a->relay->cutAll();
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 1, 10000);
    QVERIFY(!connected(a));
    QVERIFY(a->chat->session()->isWaitingToReconnect());
    // Enter Room is usable (the state is "disconnected"); pressing it ends the wait.
    QVERIFY(a->main->cmdEnterRoom->isEnabled());
    QTest::mouseClick(a->main->cmdEnterRoom, Qt::LeftButton);
    QVERIFY(!a->chat->session()->isWaitingToReconnect());
    a->relay->setRefusing(false);
    const int accepted = a->relay->connectionsAccepted();
    QTest::qWait(4000); // longer than the first wait of the back-off
    QCOMPARE(a->relay->connectionsAccepted(), accepted);
    QCOMPARE(a->chat->ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
}

QTEST_MAIN(tst_Faults)
#include "tst_faults.moc"
