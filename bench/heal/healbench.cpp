// Heal time for the benchmark driver: how long after a fault ends the boards of a room are alike
// again. Copies of the program's main window with the real chat control run in this one process,
// as the fault tests run them, against real ngircd servers on loopback (no flood limits, so that
// the figure is the program's and not a server's penalty on JOIN); the faults come from the test
// fixture's FaultRelay and IrcTestNetwork. Before each fault one copy has made a move that the
// other has not seen.
//
//   bench_heal [--samples N] [--faults cut,stall,netsplit]
//
// Reports (standard output), one line a fault, times in milliseconds from the fault's end:
//   heal <fault> <until the boards are alike> <back-off the copy waited> <until back in the room>
// The fault's end is, for a cut, the cut itself (the relay takes the next connection at once);
// for a stall, the moment it ended (after the keep-alive had given up); for a netsplit, the
// moment the relay passed the servers' link again. After a netsplit "back in the room" is when
// both copies see each other again, and no copy waited for a back-off.
//   problem <text>   something failed; the exit status is 1
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/pieces.h"
#include "faultrelay.h"
#include "irctestnetwork.h"
#include "irctestserver.h"
#include "room/irc/ircsession.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The keep-alive of a copy whose link is stalled: a PING after 1 s of silence, given up 1 s later.
constexpr int kStallKeepAliveMs = 1000;
// Longest wait for anything but a heal: an entry, a server noticing a split.
constexpr int kStepMs = 20000;
// Longest heal beyond the back-off before a sample counts as failed.
constexpr int kHealLimitMs = 30000;

struct Copy
{
    std::unique_ptr<Main> main;
    IrcChatControl *chat = nullptr;
    std::unique_ptr<FaultRelay> relay;
};

class HealBench
{
public:
    explicit HealBench(int samples)
        : m_samples(samples)
    {
        m_clock.start();
    }

    bool cut() { return throughRelay(false); }
    bool stall() { return throughRelay(true); }
    bool netsplit();

private:
    bool throughRelay(bool stall);

    static void problem(const QString &text)
    {
        std::printf("problem %s\n", qPrintable(text));
        std::fflush(stdout);
    }

    static void report(const char *fault, double healMs, double backOffMs, double inRoomMs)
    {
        std::printf("heal %s %.1f %.1f %.1f\n", fault, healMs, backOffMs, inRoomMs);
        std::fflush(stdout);
    }

    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    // Runs the event loop until `done` holds, looking every 2 ms, so that the moment is known to
    // within that and the copies' work is never held up by a sleep.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        poll.start(2);
        loop.exec();
        return done();
    }

    static std::unique_ptr<Copy> enter(const QString &host, quint16 port, const QString &alias, bool throughRelay,
                                       const IrcSession::Timeouts *timeouts = nullptr);
    static bool connected(const Copy &copy)
    {
        return copy.chat->ConnectionState() == std::optional<qint16>(ChatState::Connected);
    }
    static QList<int> places(const Copy &copy);
    // Drops the piece on the playing square (row + column even) as a user would.
    static void drop(Copy &copy, Pieces::Piece piece, int row, int column);

    int m_samples;
    QElapsedTimer m_clock;
};

std::unique_ptr<Copy> HealBench::enter(const QString &host, quint16 port, const QString &alias, bool throughRelay,
                                       const IrcSession::Timeouts *timeouts)
{
    auto copy = std::make_unique<Copy>();
    if (throughRelay) {
        copy->relay = std::make_unique<FaultRelay>();
        QString error;
        if (!copy->relay->start(host, port, &error)) {
            problem(error);
            return nullptr;
        }
    }
    copy->chat = new IrcChatControl;
    if (timeouts)
        copy->chat->session()->setTimeouts(*timeouts);
    copy->main = std::make_unique<Main>(copy->chat);
    copy->main->show();
    const QString path = QStringLiteral("//%1:%2/#heal")
                             .arg(throughRelay ? copy->relay->host() : host)
                             .arg(throughRelay ? copy->relay->port() : port);
    QSignalSpy data(copy->chat, &ChatControl::DataReceived);
    if (!copy->chat->EnterRoom(path, QString(), alias, QStringLiteral("ANON;ALL"), 1, 2)) {
        problem(QStringLiteral("%1: EnterRoom refused").arg(alias));
        return nullptr;
    }
    Copy *raw = copy.get();
    // In the room, and with others there, caught up.
    if (!waitUntil([&] { return connected(*raw); }, kStepMs)
        || (copy->chat->ParticipantCount().value_or(0) > 1 && !waitUntil([&] { return !data.isEmpty(); }, kStepMs))) {
        problem(QStringLiteral("%1 did not enter the room").arg(alias));
        return nullptr;
    }
    return copy;
}

QList<int> HealBench::places(const Copy &copy)
{
    QList<int> result;
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White}) {
        for (int i = 0; i < Pieces::PerColour; ++i) {
            const QPointF at = copy.main->imgBackGround->place({colour, i});
            result << qRound(at.x()) << qRound(at.y());
        }
    }
    return result;
}

void HealBench::drop(Copy &copy, Pieces::Piece piece, int row, int column)
{
    using namespace BoardGeometry;
    BoardPicture *board = copy.main->imgBackGround;
    const QPoint target(Twips::toPixels(Twips::left(board) + CellTwips * column + CellTwips / 2),
                        Twips::toPixels(Twips::top(board) + CellTwips * row + CellTwips / 2));
    // The copies' windows lie on top of each other, and a drop lands only where its own window is
    // the one in front: the others step aside while this one drags.
    QList<QWidget *> others;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != copy.main.get() && w->isVisible()) {
            others.append(w);
            w->hide();
        }
    }
    QTest::mousePress(board, Qt::LeftButton, {}, board->pieceRect(piece).topLeft() + QPoint(11, 11));
    QTest::mouseMove(board, board->mapFrom(copy.main.get(), target));
    QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFrom(copy.main.get(), target));
    for (QWidget *w : others)
        w->show();
}

// A copy in the room (bob, straight to the server) and, each time, a fresh copy through a relay,
// whose first lost link waits the first back-off. A cut: bob moves, the relay holds the move on
// its way to the other copy, and the link is cut with the move in it. A stall: the relay stalls,
// bob moves, the other copy's keep-alive gives up, the stall ends.
bool HealBench::throughRelay(bool stall)
{
    const char *fault = stall ? "stall" : "cut";
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    if (!server.start(&error)) {
        problem(error);
        return false;
    }
    std::unique_ptr<Copy> bob = enter(server.host(), server.port(), QStringLiteral("bob"), false);
    if (!bob)
        return false;
    IrcSession::Timeouts quick;
    quick.pingAfterMs = kStallKeepAliveMs;
    quick.giveUpAfterMs = kStallKeepAliveMs;
    for (int k = 0; k < m_samples; ++k) {
        std::unique_ptr<Copy> copy = enter(server.host(), server.port(), QStringLiteral("alice%1").arg(k), true,
                                           stall ? &quick : nullptr);
        if (!copy)
            return false;
        QSignalSpy scheduled(copy->chat->session(), &IrcSession::reconnectScheduled);
        const Pieces::Piece piece{Pieces::Black, 9};
        const QList<int> before = places(*bob);
        const qint64 fromServer = copy->relay->bytesFromTarget();
        copy->relay->stall(true);
        drop(*bob, piece, 3, k % 2 ? 5 : 3);
        if (places(*bob) == before) {
            problem(QStringLiteral("%1 %2: the board did not take the drop").arg(fault).arg(k));
            return false;
        }
        double end = 0;
        if (stall) {
            if (!waitUntil([&] { return !connected(*copy); }, kStepMs)) {
                problem(QStringLiteral("stall %1: the keep-alive did not give up").arg(k));
                return false;
            }
            copy->relay->stall(false);
            end = nowMs();
        } else {
            // The move is in the relay's hands, on its way to the copy, when the link breaks.
            if (!waitUntil([&] { return copy->relay->bytesFromTarget() > fromServer; }, kStepMs)) {
                problem(QStringLiteral("cut %1: the move did not reach the relay").arg(k));
                return false;
            }
            copy->relay->cutAll();
            end = nowMs();
            copy->relay->stall(false);
        }
        if (!waitUntil([&] { return !scheduled.isEmpty(); }, kStepMs)) {
            problem(QStringLiteral("%1 %2: no new attempt was scheduled").arg(fault).arg(k));
            return false;
        }
        const int backOffMs = scheduled.first().first().toInt();
        double inRoom = -1;
        const auto back = [&] {
            if (inRoom < 0 && connected(*copy))
                inRoom = nowMs();
            return inRoom >= 0 && places(*copy) == places(*bob);
        };
        if (!waitUntil(back, backOffMs + kHealLimitMs)) {
            problem(QStringLiteral("%1 %2: the boards were not alike %3 ms after the back-off")
                        .arg(fault).arg(k).arg(kHealLimitMs));
            return false;
        }
        report(fault, nowMs() - end, backOffMs, inRoom - end);
    }
    return true;
}

// Two copies on the two servers of a network; the network splits, each copy moves a piece of its
// own, and the network heals.
bool HealBench::netsplit()
{
    IrcTestNetwork network(IrcTestServer::Kind::Ngircd);
    QString error;
    if (!network.start(&error)) {
        problem(error);
        return false;
    }
    std::unique_ptr<Copy> alice = enter(network.first().host(), network.first().port(), QStringLiteral("alice"), false);
    std::unique_ptr<Copy> bob = alice ? enter(network.second().host(), network.second().port(), QStringLiteral("bob"), false)
                                      : nullptr;
    if (!bob)
        return false;
    const auto together = [&](int members) {
        return alice->chat->ParticipantCount() == std::optional<qint32>(members)
            && bob->chat->ParticipantCount() == std::optional<qint32>(members);
    };
    for (int k = 0; k < m_samples; ++k) {
        if (!waitUntil([&] { return together(2); }, kStepMs)) {
            problem(QStringLiteral("netsplit %1: the copies do not see each other").arg(k));
            return false;
        }
        network.split();
        if (!waitUntil([&] { return together(1); }, kStepMs)) {
            problem(QStringLiteral("netsplit %1: the copies did not see the split").arg(k));
            return false;
        }
        drop(*alice, {Pieces::Black, 9}, 3, k % 2 ? 5 : 3);
        drop(*bob, {Pieces::White, 8}, 4, k % 2 ? 4 : 2);
        // What each board must show after the heal: both moves.
        QList<int> expected = places(*alice);
        const int white8 = 2 * (Pieces::PerColour + 8); // left, top
        expected[white8] = places(*bob).at(white8);
        expected[white8 + 1] = places(*bob).at(white8 + 1);
        double end = -1;
        const QMetaObject::Connection linked =
            QObject::connect(&network.link(), &FaultRelay::connectionAccepted, [&] {
                if (end < 0)
                    end = nowMs();
            });
        network.heal();
        double rejoined = -1;
        const bool healed = waitUntil(
            [&] {
                if (end >= 0 && rejoined < 0 && together(2))
                    rejoined = nowMs();
                return end >= 0 && places(*alice) == expected && places(*bob) == expected;
            },
            kStepMs + kHealLimitMs);
        QObject::disconnect(linked);
        if (!healed) {
            problem(QStringLiteral("netsplit %1: %2").arg(k).arg(
                end < 0 ? QStringLiteral("the servers did not link again")
                        : QStringLiteral("the boards did not show both moves")));
            return false;
        }
        report("netsplit", nowMs() - end, 0, rejoined - end);
        // What the copies say to each other after a heal passes before the next split.
        QTest::qWait(2000);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Toolkit::initialise(app);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Heal time after a cut, a stall and a netsplit."));
    parser.addHelpOption();
    const QCommandLineOption samples(QStringLiteral("samples"), QStringLiteral("Faults of each kind."),
                                     QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption faults(QStringLiteral("faults"), QStringLiteral("Which faults, comma-separated."),
                                    QStringLiteral("list"), QStringLiteral("cut,stall,netsplit"));
    parser.addOptions({samples, faults});
    parser.process(app);

    HealBench bench(qMax(1, parser.value(samples).toInt()));
    bool ok = true;
    for (const QString &fault : parser.value(faults).split(u',', Qt::SkipEmptyParts)) {
        if (fault == u"cut")
            ok = bench.cut() && ok;
        else if (fault == u"stall")
            ok = bench.stall() && ok;
        else if (fault == u"netsplit")
            ok = bench.netsplit() && ok;
        else
            ok = (std::printf("problem unknown fault %s\n", qPrintable(fault)), false);
    }
    return ok ? 0 : 1;
}
