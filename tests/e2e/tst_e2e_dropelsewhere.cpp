// A piece released where another window lies in front of the board is not dropped: the join
// dialog, the help window and another program's window each cover part of the board of a copy
// of the built program on an X display of its own, and a drag made with the X mouse ends over
// them. Nothing moves and nothing reaches the room; the same drag with nothing in front moves the
// piece and is sent.

#include "playsteps.h"
#include "rawircclient.h"
#include "toolkit/twipsunit.h"
#include "x11session.h"

#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

namespace {

// Black piece 5 stands at 1770, 1110 (row 1, column 3), above the part of the board that the
// other windows are made to cover.
const QPoint PieceFrom = pieceCentre(1770, 1110);

// A free playing square of the lower half of the board (rows 3 to 7, empty or white at start, so
// that a drop on an empty one is accepted) whose centre, on the screen, lies well inside `cover`.
// Row and column in `cell`; false if there is none.
bool squareUnder(const QRect &cover, const QRect &main, QPoint *cell)
{
    for (int row = 3; row <= 4; ++row)
        for (int column = 0; column < 8; ++column) {
            if ((row + column) % 2)
                continue;
            const QPoint centre = main.topLeft() + cellCentre(row, column);
            if (cover.adjusted(10, 10, -10, -10).contains(centre)) {
                *cell = {column, row};
                return true;
            }
        }
    return false;
}

QImage boardOf(X11Session &x, X11Session::Window main)
{
    const QImage shot = x.grab(main);
    return shot.isNull() ? shot : shot.copy(Board);
}

// The move message a drop of black piece 5 into the cell sends.
QRegularExpression moveTo(const QString &alias, const QPoint &cell)
{
    // Whatever stamps follow the place: newer copies append more.
    return QRegularExpression(QStringLiteral("^:%1!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 5 %2 %3( -?\\d+)*\\x01$")
                                  .arg(alias)
                                  .arg(135 + 540 * cell.x())
                                  .arg(555 + 540 * cell.y()));
}

} // namespace

class TestE2eDropElsewhere : public QObject
{
    Q_OBJECT

private slots:
    void releaseOverTheJoinDialog();
    void releaseOverTheHelpWindowAndAnotherProgram();
};

void TestE2eDropElsewhere::releaseOverTheJoinDialog()
{
    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcess *program = x.launch(QStringLiteral(TESSARIN_EXECUTABLE));
    QVERIFY2(program, qPrintable(x.errorString()));
    const X11Session::Window main = x.windowOf(program->processId(), QStringLiteral("Tessarin"));
    QVERIFY2(main, qPrintable(x.errorString()));
    const QImage before = boardOf(x, main);
    QVERIFY(!before.isNull());

    // Enter opens the join dialog over rows 3 to 7 of the board, and it stays open.
    QVERIFY(x.key(main, QStringLiteral("Return")));
    const X11Session::Window dialog =
        x.windowOf(program->processId(), QStringLiteral("Join Game Options"));
    QVERIFY2(dialog, qPrintable(x.errorString()));
    QPoint cell;
    QVERIFY(squareUnder(x.geometry(dialog), x.geometry(main), &cell));
    const QPoint target = cellCentre(cell.y(), cell.x());

    QVERIFY(drag(x, main, PieceFrom, target));
    // Cancel closes the dialog; the board behind it is as it was.
    QVERIFY(x.click(dialog, (2955 + 1095 / 2) / Twips::PerPixel, (1665 + 375 / 2) / Twips::PerPixel));
    QTRY_COMPARE_WITH_TIMEOUT(boardOf(x, main), before, 10000);

    // The same drag with nothing in front moves the piece.
    QVERIFY(drag(x, main, PieceFrom, target));
    QImage after;
    QTRY_VERIFY_WITH_TIMEOUT(!(after = x.grab(main)).isNull()
                                 && (after.pixel(target) & 0xffffff) == (Black & 0xffffff),
                             10000);
    QCOMPARE(after.pixel(PieceFrom) & 0xffffff, DarkSquare & 0xffffff);
    QCOMPARE(program->state(), QProcess::Running);
}

void TestE2eDropElsewhere::releaseOverTheHelpWindowAndAnotherProgram()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcess *program = x.launch(QStringLiteral(TESSARIN_EXECUTABLE));
    QVERIFY2(program, qPrintable(x.errorString()));
    const X11Session::Window main = enterRoom(x, program, QStringLiteral("alice"), room, watcher);
    QVERIFY2(main, qPrintable(x.errorString()));
    const QRect mainPlace = x.geometry(main);
    const QImage before = boardOf(x, main);
    QVERIFY(!before.isNull());
    // Moves only: what the copy says of its board meanwhile (its catch-up, an announcement once
    // nobody answered it) moves nothing.
    const QRegularExpression anyMove(QStringLiteral("^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 "));

    // Help opens the help window in front of the main window; the user moves it over the board.
    QVERIFY(x.click(main, (45 + 5355 + 1005 / 2) / Twips::PerPixel,
                    (-45 + 135 + 255 / 2) / Twips::PerPixel));
    // The browser engine starts with the first page and makes the window anew on its way: wait
    // for the page (white) to show in the window there is then, so that the engine's start no
    // longer holds up the program.
    X11Session::Window help = 0;
    QImage page;
    QTRY_VERIFY_WITH_TIMEOUT((help = x.windowOf(program->processId(), QStringLiteral("Tessarin"),
                                                1000, {main}))
                                 && !(page = x.grab(help)).isNull()
                                 && X11Session::countColour(page, page.rect(), qRgb(255, 255, 255))
                                     > page.width() * page.height() / 3,
                             120000);
    QVERIFY(x.move(help, mainPlace.x() + 120, mainPlace.y() + 150));
    QTRY_COMPARE_WITH_TIMEOUT(x.geometry(help).topLeft(), mainPlace.topLeft() + QPoint(120, 150),
                              5000);
    QPoint overHelp;
    QVERIFY2(squareUnder(x.geometry(help), mainPlace, &overHelp),
             qPrintable(QStringLiteral("help window at %1,%2 %3x%4")
                            .arg(x.geometry(help).x()).arg(x.geometry(help).y())
                            .arg(x.geometry(help).width()).arg(x.geometry(help).height())));
    QVERIFY(drag(x, main, PieceFrom, cellCentre(overHelp.y(), overHelp.x())));
    QVERIFY(x.move(help, 800, 600));
    QTRY_COMPARE_WITH_TIMEOUT(x.geometry(help).topLeft(), QPoint(800, 600), 5000);

    // Another program's window: a second copy, placed over the lower right of the board.
    QProcess *other = x.launch(QStringLiteral(TESSARIN_EXECUTABLE));
    QVERIFY2(other, qPrintable(x.errorString()));
    const X11Session::Window otherMain = x.windowOf(other->processId(), QStringLiteral("Tessarin"));
    QVERIFY2(otherMain, qPrintable(x.errorString()));
    QVERIFY(x.move(otherMain, mainPlace.x() + 200, mainPlace.y() + 180));
    QTRY_COMPARE_WITH_TIMEOUT(x.geometry(otherMain).topLeft(),
                              mainPlace.topLeft() + QPoint(200, 180), 5000);
    QPoint overOther;
    QVERIFY(squareUnder(x.geometry(otherMain), mainPlace, &overOther));
    const QImage otherBefore = boardOf(x, otherMain);
    QVERIFY(drag(x, main, PieceFrom, cellCentre(overOther.y(), overOther.x())));
    QVERIFY(x.move(otherMain, 800, 100));
    QTRY_COMPARE_WITH_TIMEOUT(x.geometry(otherMain).topLeft(), QPoint(800, 100), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(boardOf(x, otherMain), otherBefore, 10000);

    // Nothing moved on the board, and no move went to the room: the first move the room hears
    // from this copy is the one made with nothing in front.
    QTRY_COMPARE_WITH_TIMEOUT(boardOf(x, main), before, 10000);
    QVERIFY(drag(x, main, PieceFrom, cellCentre(overHelp.y(), overHelp.x())));
    const QByteArray first = watcher.waitForLine(anyMove, 30000);
    QVERIFY2(moveTo(QStringLiteral("alice"), overHelp).match(QString::fromUtf8(first)).hasMatch(),
             first.constData());
    QCOMPARE(program->state(), QProcess::Running);
    QCOMPARE(other->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eDropElsewhere)
#include "tst_e2e_dropelsewhere.moc"
