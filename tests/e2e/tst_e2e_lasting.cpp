// Games that last, with the built program as a person uses it: each copy runs with a home folder
// of its own (HOME and the XDG folders in a scratch folder), on a private X display, in a room of
// a real ngircd on loopback that a bare client watches.
//
// - A copy enters a room with an alias, is moved, and is closed as a window manager's close button
//   closes it; started again, it stands where it was left and its join dialog offers the alias
//   and the room: Enter twice enters them. During a game the close asks first, and Esc keeps the
//   window.
// - Two copies play, and both are killed (SIGKILL) in the middle of the game. Started again, the
//   first to come back finds nobody to send it a board and offers the saved game; accepted, it
//   goes to the room, and both boards show it.

#include "board/boardgeometry.h"
#include "playsteps.h"
#include "rawircclient.h"
#include "sync/savedgame.h"
#include "x11session.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace PlaySteps;

namespace {

// A home folder of one copy, and the environment that makes it the copy's.
struct Home
{
    QTemporaryDir dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral(".local/state")));
        return env;
    }
    // The games saved in this home, whatever their rooms.
    QList<SavedGame> savedGames() const
    {
        QList<SavedGame> games;
        const QDir folder(dir.filePath(QStringLiteral(".local/share/Tessarin/Tessarin/games")));
        for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (const std::optional<SavedGame> game = SavedGame::fromJson(file.readAll()))
                games.append(*game);
        }
        return games;
    }
};

// Black 9 from its start to row 3, column 3; white 8 from its start to row 4, column 2.
const PiecePlace Black9Start{1230, 1650};
const PiecePlace Black9Moved{1755, 2175};
const PiecePlace White8Start{690, 3255};
const PiecePlace White8Moved{1215, 2715};

QPoint centreOf(PiecePlace place)
{
    return pieceCentre(place.left, place.top);
}

bool showsTheGame(const QImage &shot)
{
    auto colour = [&shot](PiecePlace place) { return shot.pixel(centreOf(place)) & 0xffffff; };
    return !shot.isNull() && colour(Black9Moved) == (Black & 0xffffff)
        && colour(Black9Start) == (DarkSquare & 0xffffff)
        && colour(White8Start) == (DarkSquare & 0xffffff)
        && colour(White8Moved) != (DarkSquare & 0xffffff);
}

bool savedTheGame(const Home &home)
{
    const QList<SavedGame> games = home.savedGames();
    return games.size() == 1 && games[0].places.at(Pieces::Black, 9) == Black9Moved
        && games[0].places.at(Pieces::White, 8) == White8Moved;
}

} // namespace

class TestE2eLasting : public QObject
{
    Q_OBJECT

private slots:
    void aliasRoomAndPlaceAreRememberedAcrossAQuit();
    void gameIsOfferedAfterBothCopiesAreKilled();

private:
    // Enter on the main window, Enter in the join dialog: the room entered with what it offers.
    static X11Session::Window enterAsOffered(X11Session &x, QProcess *program);
};

X11Session::Window TestE2eLasting::enterAsOffered(X11Session &x, QProcess *program)
{
    const X11Session::Window main = x.windowOf(program->processId(), QStringLiteral("Tessarin"));
    if (!main || !x.key(main, QStringLiteral("Return")))
        return 0;
    const X11Session::Window dialog =
        x.windowOf(program->processId(), QStringLiteral("Join Game Options"));
    if (!dialog || !x.key(dialog, QStringLiteral("Return")))
        return 0;
    return main;
}

void TestE2eLasting::aliasRoomAndPlaceAreRememberedAcrossAQuit()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    Home home;
    QVERIFY(home.dir.isValid());

    QProcess *first = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, home.environment());
    QVERIFY2(first, qPrintable(x.errorString()));
    const X11Session::Window main =
        enterRoom(x, first, QStringLiteral("e2eplayer"), checkers.path(), watcher);
    QVERIFY2(main, qPrintable(x.errorString()));
    QVERIFY(x.move(main, 300, 200));
    QTRY_COMPARE(x.geometry(main).topLeft(), QPoint(300, 200));

    // No game under way: the close button closes at once, and the program ends.
    QVERIFY2(x.close(main), qPrintable(x.errorString()));
    QVERIFY(first->waitForFinished(15000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:e2eplayer!\\S+ QUIT")), 15000).isEmpty());

    QProcess *second = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, home.environment());
    QVERIFY2(second, qPrintable(x.errorString()));
    const X11Session::Window again = enterAsOffered(x, second);
    QVERIFY2(again, qPrintable(x.errorString()));
    QCOMPARE(x.geometry(again).topLeft(), QPoint(300, 200));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:e2eplayer!\\S+ JOIN :?#Checkers$")), 30000)
                  .isEmpty(),
             "the offered alias and room were not entered");

    // A game under way: the close button asks first; Esc keeps the window, Enter closes it.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(again)).isNull()
                                 && X11Session::countColour(shot, ChatPane, Green) > ChatPane.width() * 4,
                             15000);
    QVERIFY(drag(x, again, centreOf(Black9Start), cellCentre(3, 3)));
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:e2eplayer!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 9 1755 2175")),
                                 15000)
                 .isEmpty());
    QVERIFY2(x.close(again), qPrintable(x.errorString()));
    X11Session::Window question = x.windowOf(second->processId(), QStringLiteral("Close Tessarin"), 15000);
    QVERIFY2(question, qPrintable(x.errorString()));
    QVERIFY(x.key(question, QStringLiteral("Escape")));
    QVERIFY(!second->waitForFinished(1000));
    QCOMPARE(second->state(), QProcess::Running);
    QVERIFY2(x.close(again), qPrintable(x.errorString()));
    question = x.windowOf(second->processId(), QStringLiteral("Close Tessarin"), 15000);
    QVERIFY2(question, qPrintable(x.errorString()));
    QVERIFY(x.key(question, QStringLiteral("Return")));
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitCode(), 0);
}

void TestE2eLasting::gameIsOfferedAfterBothCopiesAreKilled()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();
    X11Session x;
    x.setScreenSize({1600, 1000});
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    Home amberHome, basilHome;
    QVERIFY(amberHome.dir.isValid() && basilHome.dir.isValid());
    const QString program = QStringLiteral(TESSARIN_EXECUTABLE);

    // The game: a move each way.
    QProcess *amber = x.launch(program, {}, amberHome.environment());
    QVERIFY2(amber, qPrintable(x.errorString()));
    X11Session::Window amberWindow = enterRoom(x, amber, QStringLiteral("amber"), room, watcher);
    QVERIFY2(amberWindow, qPrintable(x.errorString()));
    QProcess *basil = x.launch(program, {}, basilHome.environment());
    QVERIFY2(basil, qPrintable(x.errorString()));
    X11Session::Window basilWindow = x.windowOf(basil->processId(), QStringLiteral("Tessarin"));
    QVERIFY(basilWindow && x.move(basilWindow, 600, 21));
    QVERIFY2(enterRoom(x, basil, QStringLiteral("basil"), room, watcher) == basilWindow,
             qPrintable(x.errorString()));

    QVERIFY(drag(x, amberWindow, centreOf(Black9Start), cellCentre(3, 3)));
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:amber!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 9 1755 2175")),
                                 15000)
                 .isEmpty());
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(basilWindow)).isNull()
                                 && (shot.pixel(centreOf(Black9Moved)) & 0xffffff) == (Black & 0xffffff),
                             15000);
    QVERIFY(drag(x, basilWindow, centreOf(White8Start), cellCentre(4, 2)));
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:basil!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 1 8 1215 2715")),
                                 15000)
                 .isEmpty());
    // Each copy has saved the board as it stands once the other's move has reached it.
    QTRY_VERIFY_WITH_TIMEOUT(savedTheGame(amberHome) && savedTheGame(basilHome), 15000);

    // Both killed in the middle of the game: nothing runs on exit.
    amber->kill();
    basil->kill();
    QVERIFY(amber->waitForFinished(10000) && basil->waitForFinished(10000));
    QCOMPARE(amber->exitStatus(), QProcess::CrashExit);
    QCOMPARE(basil->exitStatus(), QProcess::CrashExit);
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:amber!\\S+ QUIT")), 30000).isEmpty());
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:basil!\\S+ QUIT")), 30000).isEmpty());

    // Amber comes back first, with what her join dialog offers: nobody sends a board (the
    // watcher is asked and does not answer), so the saved game is offered.
    amber = x.launch(program, {}, amberHome.environment());
    QVERIFY2(amber, qPrintable(x.errorString()));
    amberWindow = enterAsOffered(x, amber);
    QVERIFY2(amberWindow, qPrintable(x.errorString()));
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:amber!\\S+ JOIN :?#Checkers$")), 30000).isEmpty());
    const X11Session::Window question =
        x.windowOf(amber->processId(), QStringLiteral("Saved game"), 30000);
    QVERIFY2(question, qPrintable(x.errorString()));
    // Yes, by its access key: Return would press No, the default, which keeps the board.
    QVERIFY(x.key(question, QStringLiteral("alt+y")));

    // Accepted: the game goes to the room as positions.
    const QByteArray positions = watcher.waitForLine(
        QRegularExpression(QStringLiteral("^:amber!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 2 ")), 15000);
    QVERIFY2(!positions.isEmpty(), "the saved game did not reach the room");
    const QList<QByteArray> numbers = positions.mid(positions.indexOf("8194 0 2 ") + 9).chopped(1).split(' ');
    QVERIFY(numbers.size() >= 2 * Pieces::Count);
    QCOMPARE(numbers[2 * 9].toInt(), int(Black9Moved.left));
    QCOMPARE(numbers[2 * 9 + 1].toInt(), int(Black9Moved.top));
    QCOMPARE(numbers[2 * (12 + 8)].toInt(), int(White8Moved.left));
    QCOMPARE(numbers[2 * (12 + 8) + 1].toInt(), int(White8Moved.top));
    QTRY_VERIFY_WITH_TIMEOUT(showsTheGame(x.grab(amberWindow)), 15000);

    // Basil comes back: he gets the board from Amber, and nobody asks him anything.
    basil = x.launch(program, {}, basilHome.environment());
    QVERIFY2(basil, qPrintable(x.errorString()));
    basilWindow = x.windowOf(basil->processId(), QStringLiteral("Tessarin"));
    QVERIFY(basilWindow && x.move(basilWindow, 600, 21));
    QVERIFY2(enterAsOffered(x, basil) == basilWindow, qPrintable(x.errorString()));
    QVERIFY(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:basil!\\S+ JOIN :?#Checkers$")), 30000).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(showsTheGame(x.grab(basilWindow)), 15000);
    QVERIFY(showsTheGame(x.grab(amberWindow)));
    QVERIFY(!x.windowOf(basil->processId(), QStringLiteral("Saved game"), 2000));
    QCOMPARE(amber->state(), QProcess::Running);
    QCOMPARE(basil->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eLasting)
#include "tst_e2e_lasting.moc"
