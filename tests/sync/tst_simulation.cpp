#include "simulation.h"

#include <QSet>
#include <QtTest>

// Many copies of the game core on a modelled network, under faults, in virtual time: for every
// seed the boards come to agree, hold every move that reached the room, and nothing grows
// without bound.
class tst_Simulation : public QObject
{
    Q_OBJECT
private slots:
    void seeds_data();
    void seeds();
    void longGame_data();
    void longGame();
    void seedsWithCrowns_data();
    void seedsWithCrowns();
};

namespace {
// Seeds past the range that told a story of their own, mended since: they run with the range.
//   room   2664  both sides of a split moved one piece and each heal sent its move again;
//          2872  a catch-up's answer came after "nobody sent the board";
//          7851, 19074  a refusal took back an older move of the piece to the same place;
//          13175 two moves of one piece at once from versions a fault had set one apart;
//          4567  the announcer we asked left before answering;
//          3376, 11983, 6773, 14699, 13775  a split's move, refused at the heal, put back by an
//          answer from the other side;
//          4933, 6682  a refused move that our answer had carried stood on the asker's board;
//          9978  a late answer to our catch-up brought back our refused move that it held;
//          172015 an announcement due while the room refused game data never left;
//          281789 our refused move took the piece back from where another member's move, of the
//                 same piece to the same place, had put it;
//   crowns 1815  a king taken off while cut off kept its crown here;
//          932   an announcement heard while waiting for a hostile member's answer;
//          956   our new game laid out while catching up kept a move of the game before;
//   long   1693  a late answer to the catch-up overwrote our new game;
//          1418  a late answer showed our piece where an earlier move of ours had put it, and our
//                later move, made while cut off, was dropped as if another had moved it since.
const QList<quint32> kMendedSeeds = {2664, 2872, 7851, 19074, 13175, 4567, 3376, 11983, 6773, 14699, 13775, 4933, 6682,
                                     9978, 172015, 281789};
const QList<quint32> kMendedCrownSeeds = {1815, 932, 956};
const QList<quint32> kMendedLongGames = {1693, 1418};

void addSeeds(const char *countVariable, quint32 range, const QList<quint32> &mended)
{
    QTest::addColumn<quint32>("seed");
    const int count = qEnvironmentVariableIntValue(countVariable);
    const quint32 last = count > 0 ? quint32(count) : range;
    for (quint32 seed = 1; seed <= last; ++seed)
        QTest::addRow("seed %u", seed) << seed;
    for (quint32 seed : mended)
        if (seed > last)
            QTest::addRow("seed %u", seed) << seed;
}
} // namespace

void tst_Simulation::seeds_data()
{
    addSeeds("TESSARIN_SIM_SEEDS", 2000, kMendedSeeds);
}

// Seeds that still break a property: stories the simulation found that are not mended yet. Each
// must fail until it is mended; a seed that passes fails the test (XPASS) and leaves this list.
//
// Mended, each with the smallest seed that told it (they run with the others and must pass):
//   28   two copies that asked each other at once swapped boards, and nothing set them right
//        (a copy that takes an answer announces its board);
//   60   a copy took a stale board from a member that was itself catching up, and its
//        announcement of it, behind the others', drew nothing (it is answered with ours);
//   238  a move the server refused (+m) while we waited came back with the answer (now kept
//        by the table test, as the announcements heal this seed too);
//   506  a copy back after a lost link, still waiting for the room's board, answered with its
//        stale one (it answers once the board came);
//   693  ... and then its answer held its own moves sent again, one of which the server refused
//        (+m): the answer leaves first, the moves after it;
//   956  a new game that left as the link went down was lost to the answer after the entry (it
//        goes again when the room's board never saw it; see also longGame 53);
//   245  (the check) two moves of one piece made at once, one on a stalled link, are concurrent
//        however far apart they reach the server;
//   67   a new game made during a split reached one side only, and its maker's link was cut
//        before the heal: back in the room, a move from the side that never saw the game, on
//        its way while it caught up, made it drop the game (the room's board decides);
//   617  a move made during a split, its maker cut and back on the same side before the heal:
//        the board it came back to held the move, so it no longer counted as its own, and the
//        heal sent it to nobody (a copy's moves stay its own until another member moves the
//        piece; also 1256, 1685, 1800, and 173, 235, 349 with crowns);
//   764  a split healed while the room was moderated (+m): the server refused every move sent
//        again and every announcement, and nothing tried again after -m (what the room refuses
//        of them goes again later, a few times; also 1179);
//   727  after a server restart every returning copy held back its answers until the room's
//        board came, a newcomer that never got one answered with its starting layout and its
//        moves since, and all took it (an answer from a board from nobody says so, and a copy
//        whose board came from the room asks on).
const QSet<quint32> kOpenSeeds = {};

void tst_Simulation::seeds()
{
    QFETCH(quint32, seed);
    Simulation::Options options;
    options.trace = qEnvironmentVariableIntValue("TESSARIN_SIM_LOG") > 1;
    Simulation sim(seed, options);
    const Simulation::Outcome outcome = sim.run();
    if (kOpenSeeds.contains(seed))
        QEXPECT_FAIL("", "an open story of the simulation", Continue);
    // TESSARIN_SIM_LOG=1 tells the story of an open seed too; =2 tells every line of game data.
    if (!outcome.failure.isEmpty() && (!kOpenSeeds.contains(seed) || qEnvironmentVariableIsSet("TESSARIN_SIM_LOG")))
        qInfo().noquote() << outcome.log.join(QLatin1Char('\n')) << "\n" << outcome.failure;
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

void tst_Simulation::longGame_data()
{
    addSeeds("TESSARIN_SIM_LONG_SEEDS", 300, kMendedLongGames);
}

// Long games that still break a property (boards left apart; a move made while cut off neither
// reaching the room nor taken back; an older move standing). Each must fail until it is mended.
// Mended: 105 (the check) a move that crossed a new game may be overtaken by it; 127 a move
// that looks as if it crossed ours but holds another board is answered with an announcement;
// 228 (the check) a move made while cut off to where the room's board had the piece when the
// copy came back needs neither to leave nor a line.
// 53 a new game that reached a room where nobody else was at the time was lost to the answer
// after the mover's entry again. 195 a copy's late answer (its link stalled) held a new game that
// was then lost: a new game did not count in the versions, and the old game's boards won.
const QSet<quint32> kOpenLongGames = {};

// Two players through a long game on one server, one link fault after another: 200 moves in ten
// minutes, a cut or a stall of either player every few seconds, the copy that stayed moving while
// the other is out. Every move must be on both boards at the end. (This was a real-time soak on a
// real server that took minutes; the real server's rows keep one fault each.)
void tst_Simulation::longGame()
{
    QFETCH(quint32, seed);
    Simulation::Options options = Simulation::Options::longGame();
    options.trace = qEnvironmentVariableIntValue("TESSARIN_SIM_LOG") > 1;
    Simulation sim(seed, options);
    const Simulation::Outcome outcome = sim.run();
    QVERIFY2(outcome.faults >= 30, qPrintable(QString::number(outcome.faults)));
    if (kOpenLongGames.contains(seed))
        QEXPECT_FAIL("", "an open story of the simulation", Continue);
    if (!outcome.failure.isEmpty() && (!kOpenLongGames.contains(seed) || qEnvironmentVariableIsSet("TESSARIN_SIM_LOG")))
        qInfo().noquote() << outcome.log.join(QLatin1Char('\n')) << "\n" << outcome.failure;
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

// The same rooms with players who crown and uncrown their pieces now and then: the boards must
// agree on crowns as on places. Crowns change every seed's story, so the open ones are others;
// those below are the kinds listed above (a move lost, counts drifted apart), with crowns alike
// on every board. Past seed 500 a few stories end with crowns apart too: a crown delivered after
// a long stall, behind a new game, is as old as a move would be and is not questioned.
// Mended: 472 a new game from a stalled link crossed a move: its sender laid the move over the
// new game, every other board had the new game alone, and nobody said so (the mover announces).
// 311 a new game made on one side of a split, moves in the old game on the other: at the heal the
// old game's boards, further on by their versions, won everywhere (a new game counts as far more
// moves than a game holds).
const QSet<quint32> kOpenCrownSeeds = {};

void tst_Simulation::seedsWithCrowns_data()
{
    addSeeds("TESSARIN_SIM_CROWN_SEEDS", 500, kMendedCrownSeeds);
}

void tst_Simulation::seedsWithCrowns()
{
    QFETCH(quint32, seed);
    Simulation::Options options;
    options.crowns = true;
    options.trace = qEnvironmentVariableIntValue("TESSARIN_SIM_LOG") > 1;
    Simulation sim(seed, options);
    const Simulation::Outcome outcome = sim.run();
    if (kOpenCrownSeeds.contains(seed))
        QEXPECT_FAIL("", "an open story of the simulation", Continue);
    if (!outcome.failure.isEmpty() && (!kOpenCrownSeeds.contains(seed) || qEnvironmentVariableIsSet("TESSARIN_SIM_LOG")))
        qInfo().noquote() << outcome.log.join(QLatin1Char('\n')) << "\n" << outcome.failure;
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

QTEST_GUILESS_MAIN(tst_Simulation)
#include "tst_simulation.moc"
