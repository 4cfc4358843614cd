// A move as people make it: two copies of the built program on one X display, both in a room of
// a real ngircd on loopback; a piece dragged with the X mouse on one copy moves on the other. The
// dragging copy runs at Qt's scale factor 1 and 2 (a high-density screen): the drop lands on the
// same square either way, and at 2 the pieces are drawn at the screen's pixels, not blown up.
// Before the move the dragging copy crowns a piece with a double-click; then it starts a new game
// with Ctrl+N, and the other copy's board follows, crowns gone.

#include "board/boardpictures.h"
#include "playsteps.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

class TestE2eDrag : public QObject
{
    Q_OBJECT

private slots:
    void dragAPieceOnOneCopyMovesItOnTheOther_data();
    void dragAPieceOnOneCopyMovesItOnTheOther();
};

void TestE2eDrag::dragAPieceOnOneCopyMovesItOnTheOther_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

void TestE2eDrag::dragAPieceOnOneCopyMovesItOnTheOther()
{
    QFETCH(int, scale);
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    x.setScreenSize({1600, 1000}); // room beside the first window for a second one at scale 2
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    // The copy that watches the move may be an older build (TESSARIN_E2E_WATCHING_EXECUTABLE), to
    // check that copies that read only the first five elements of a move and the first 49 of the
    // positions, and know nothing of a new game, still follow ours.
    QProcess *first = x.launch(
        qEnvironmentVariable("TESSARIN_E2E_WATCHING_EXECUTABLE", QStringLiteral(TESSARIN_EXECUTABLE)));
    QVERIFY2(first, qPrintable(x.errorString()));
    const X11Session::Window alice = enterRoom(x, first, QStringLiteral("alice"), room, watcher);
    QVERIFY2(alice, qPrintable(x.errorString()));

    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QProcess *second = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, scaled);
    QVERIFY2(second, qPrintable(x.errorString()));
    const X11Session::Window bobWindow = x.windowOf(second->processId(), QStringLiteral("Tessarin"));
    QVERIFY(bobWindow);
    QVERIFY(x.move(bobWindow, 600, 21)); // side by side: no window manager places them
    const X11Session::Window bob = enterRoom(x, second, QStringLiteral("bob"), room, watcher, scale);
    QVERIFY2(bob == bobWindow, qPrintable(x.errorString()));
    // The whole window scales: scale screen pixels to a pixel of the layout.
    QCOMPARE(x.geometry(bob).size(), x.geometry(alice).size() * scale);

    // Bob crowns white 8 (690, 3255) with a double-click. A copy that knows no crowns ignores the
    // crown message and reads the crowns appended to the move and the positions below as nothing;
    // this build shows the crown.
    QVERIFY(x.doubleClick(bob, pieceCentre(690, 3255).x() * scale, pieceCentre(690, 3255).y() * scale));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 4 1 8 1 \\d+ -?\\d+ 0 256\\x01$")),
                                  30000)
                  .isEmpty(),
             "the crown did not reach the room");
    const bool watchingIsThisBuild = !qEnvironmentVariableIsSet("TESSARIN_E2E_WATCHING_EXECUTABLE");
    const QImage crowned = BoardPictures::piece(BoardPictures::WhiteDisc, 1, true);
    if (watchingIsThisBuild) {
        QImage seen;
        QTRY_VERIFY_WITH_TIMEOUT(!(seen = x.grab(alice)).isNull()
                                     && differences(seen, pixels(690, 3255), crowned) == 0,
                                 15000);
    }

    // Bob drags black piece 9 from its starting place (1230, 1650) to the square in row 3,
    // column 3, whose centre lies at (30 + 1620 + 270, 450 + 1620 + 270) twips.
    const QPoint from = pieceCentre(1230, 1650);
    const QPoint to = pixels(30 + 1620 + 270, 450 + 1620 + 270);
    QVERIFY(drag(x, bob, from * scale, to * scale));

    QVERIFY2(!watcher.waitForLine(QRegularExpression(
                                      QStringLiteral("^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 9 1755 2175 \\d+ -?\\d+ 0 256\\x01$")),
                                  30000)
                  .isEmpty(),
             "the move did not reach the room");

    // On Alice's board the piece now stands centred in that square (Left 1755, Top 2175) and the
    // square it left is empty; her turn indicator reads "Yes" on green.
    const QPoint arrived = pieceCentre(1755, 2175);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(alice)).isNull()
                                 && (shot.pixel(arrived) & 0xffffff) == (Black & 0xffffff),
                             15000);
    QCOMPARE(shot.pixel(from) & 0xffffff, DarkSquare & 0xffffff);
    QVERIFY(X11Session::countColour(shot, QRect(90, 0, 80, 20), Green) > 20);

    // Bob's own board at his scale: the piece stands in the square he dropped it on.
    const QImage own = x.grab(bob);
    QVERIFY(!own.isNull());
    QCOMPARE(own.size(), shot.size() * scale);
    QCOMPARE(own.pixel(arrived * scale) & 0xffffff, Black & 0xffffff);
    QCOMPARE(own.pixel(from * scale) & 0xffffff, DarkSquare & 0xffffff);
    // Drawn at the screen's pixels: the piece and an empty row of the board (left of the strip,
    // whose captions lie over it) are on the screen exactly as drawn for the scale, not a picture
    // of the layout's pixels blown up.
    QCOMPARE(differences(own, pixels(1755, 2175) * scale,
                         BoardPictures::piece(BoardPictures::BlackDisc, scale)),
             0);
    const QImage board = BoardPictures::board(scale);
    const QRect row4(QPoint(0, 4 * 36) * scale, QSize(8 * 36, 36) * scale);
    QCOMPARE(differences(own, Board.topLeft() * scale + row4.topLeft(), board.copy(row4)), 0);

    // A new game: Ctrl+N on Bob's window, Enter for the question's Yes. His board and Alice's go
    // back to the starting layout: piece 9 stands on its starting place again, the square it was
    // dropped on is empty, and Alice's turn indicator keeps its "Yes".
    QVERIFY(x.key(bob, QStringLiteral("ctrl+n")));
    const X11Session::Window question =
        x.windowOf(second->processId(), QStringLiteral("New game"), 10000);
    QVERIFY2(question, qPrintable(x.errorString()));
    QVERIFY(x.key(question, QStringLiteral("Return")));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 2 150 570 ")),
                                  30000)
                  .isEmpty(),
             "the new game did not reach the room");
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(alice)).isNull()
                                 && (shot.pixel(from) & 0xffffff) == (Black & 0xffffff)
                                 && (shot.pixel(arrived) & 0xffffff) == (DarkSquare & 0xffffff),
                             15000);
    // A new game has no crowns.
    QCOMPARE(differences(shot, pixels(690, 3255), BoardPictures::piece(BoardPictures::WhiteDisc)), 0);
    QVERIFY(X11Session::countColour(shot, QRect(90, 0, 80, 20), Green) > 20);
    QImage ownNow;
    QTRY_VERIFY_WITH_TIMEOUT(!(ownNow = x.grab(bob)).isNull()
                                 && (ownNow.pixel(from * scale) & 0xffffff) == (Black & 0xffffff)
                                 && (ownNow.pixel(arrived * scale) & 0xffffff)
                                     == (DarkSquare & 0xffffff),
                             15000);

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eDrag)
#include "tst_e2e_drag.moc"
