/*
 * A piece dropped on one board goes out as a CTCP DATA message through an IRC server started
 * inside the test, and the tests compare turn labels and piece places on the other boards. The
 * side that acts is checked at once, while a receiving side is polled for up to ten seconds,
 * because its update needs the event loop and the network. Bare clients join where the text of a
 * message matters. Windows are kept in a shared list that cleanup() empties after each test, so
 * they outlive the server, which is a local of the test function.
 */
#include "board/boardpicture.h"
#include "boardsteps.h"
#include "board/boardcursor.h"
#include "room/widgets/ircchatcontrol.h"
#include "irctestserver.h"
#include "shell/mainwindow.h"
#include "rawircclient.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Copies of the program, each a main window with the real chat control, playing in one room of a
// real IRC server on loopback.
using BoardSteps::dropOnCell;
using BoardSteps::places;

class tst_PlayingOnServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void moveEachWay_data();
    void moveEachWay();
    void moveReachesBothOthers();
    void newcomerCatchesUp();
    void answersTwoRequestsInARow();
    void tabPassesThroughTheChatPaneOnce();
    void newGameReachesEveryBoard();

private:
    Main *enter(IrcTestServer &server, const QString &alias);

    std::vector<std::unique_ptr<Main>> m_copies;
};

void tst_PlayingOnServer::initTestCase()
{
    // Runs once, before any test builds a window; QTEST_MAIN has already made the application that
    // qApp points to.
    Toolkit::initialise(*qApp);
}

void tst_PlayingOnServer::cleanup()
{
    // Runs even when a failed check left the test early. Windows left here would also shift the
    // next test's windows, since enter() works out the offset from the size of this list.
    m_copies.clear();
}

// Returns a pointer that the list owns, valid until cleanup(), or null when the room was not
// entered. The window stays in the list in both cases. The first copy keeps its place, the second
// moves right by one frame width plus 10, the third by twice that.
Main *tst_PlayingOnServer::enter(IrcTestServer &server, const QString &alias)
{
    auto *chat = new IrcChatControl;
    m_copies.push_back(std::make_unique<Main>(chat));
    // The pointer survives later calls: when the vector grows it moves the unique_ptr, not the
    // window.
    Main *main = m_copies.back().get();
    // Side by side, as on two screens: a drag belongs to the window in front where it ends.
    main->move(main->x() + int(m_copies.size() - 1) * (main->frameGeometry().width() + 10), main->y());
    main->show();
    const QString path = QStringLiteral("//%1:%2/#Checkers").arg(server.host()).arg(server.port());
    return BoardSteps::enterRoom(main, path, alias) ? main : nullptr;
}



void tst_PlayingOnServer::moveEachWay_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    // One row for each kind of server, so the whole exchange is played again on each.
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds())
        QTest::newRow(qPrintable(IrcTestServer::kindName(kind))) << kind;
}

void tst_PlayingOnServer::moveEachWay()
{
    QFETCH(IrcTestServer::Kind, kind);
    IrcTestServer server(kind);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Main *a = enter(server, QStringLiteral("alice"));
    QVERIFY(a);
    Main *b = enter(server, QStringLiteral("bob"));
    QVERIFY(b);

    // The cell is given as row, then column. Cell 3, 3 lies at x 1755, y 2175; the reply to cell
    // 4, 2 lies one row down and one column left, 540 each way, at x 1215, y 2715.
    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QCOMPARE(a->lblYourTurn->text(), QStringLiteral("No"));
    QTRY_COMPARE_WITH_TIMEOUT(b->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
    QCOMPARE(b->imgBackGround->place({Pieces::Black, 9}).x(), 1755.0);
    QCOMPARE(b->imgBackGround->place({Pieces::Black, 9}).y(), 2175.0);

    dropOnCell(b, Pieces::Piece{Pieces::White, 8}, 4, 2);
    QCOMPARE(b->lblYourTurn->text(), QStringLiteral("No"));
    QTRY_COMPARE_WITH_TIMEOUT(a->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
    // These comparisons do not wait: the piece must already be in place when the label has
    // changed.
    QCOMPARE(a->imgBackGround->place({Pieces::White, 8}).x(), 1215.0);
    QCOMPARE(a->imgBackGround->place({Pieces::White, 8}).y(), 2715.0);
    QCOMPARE(places(a), places(b));
}

void tst_PlayingOnServer::moveReachesBothOthers()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Main *a = enter(server, QStringLiteral("alice"));
    Main *b = enter(server, QStringLiteral("bob"));
    Main *c = enter(server, QStringLiteral("carol"));
    QVERIFY(a && b && c);
    // The second to enter makes the move, so it has to reach a member who was there before and one
    // who came after.
    dropOnCell(b, Pieces::Piece{Pieces::White, 11}, 4, 6);
    QTRY_COMPARE_WITH_TIMEOUT(a->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(c->lblYourTurn->text(), QStringLiteral("Yes"), 10000);
    QCOMPARE(b->lblYourTurn->text(), QStringLiteral("No")); // no echo of its own move
    QCOMPARE(places(a), places(b));
    QCOMPARE(places(c), places(b));
}

void tst_PlayingOnServer::newcomerCatchesUp()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Main *a = enter(server, QStringLiteral("alice"));
    QVERIFY(a);
    dropOnCell(a, Pieces::Piece{Pieces::Black, 10}, 3, 5);
    dropOnCell(a, Pieces::Piece{Pieces::White, 0}, 1, 9); // captured: into the dead-piece area
    // Taken before the second copy exists, so it can hold nothing that the newcomer brought.
    const QList<QPointF> held = places(a);

    Main *b = enter(server, QStringLiteral("bob"));
    QVERIFY(b);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), held, 10000);
    // A board filled by catching up has seen no move, so the label says neither Yes nor No.
    QCOMPARE(b->lblYourTurn->text(), QStringLiteral("Up to you!"));
}

void tst_PlayingOnServer::answersTwoRequestsInARow()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Main *a = enter(server, QStringLiteral("alice"));
    QVERIFY(a);
    RawIrcClient peer;
    QVERIFY(peer.connectAndRegister(server.host(), server.port(), QStringLiteral("peer")));
    QVERIFY(peer.join(QStringLiteral("#Checkers")));
    auto *chat = static_cast<IrcChatControl *>(a->ChatControl1);
    // Two participants are alice and the bare client; the requests start only once her list shows
    // both.
    QTRY_COMPARE_WITH_TIMEOUT(chat->ParticipantCount(), std::optional<qint32>(2), 10000);

    // The literal is split because D and A are hex digits and would otherwise be read as part of
    // the \x01 escape.
    peer.sendLine("PRIVMSG alice :\x01" "DATA 2 1\x01");
    // Matches an answer sent to peer alone: 24 pieces with an x and a y each make the 48 numbers,
    // and four more fields follow.
    const QRegularExpression positions(
        QStringLiteral("^:alice!\\S+ PRIVMSG peer :\\x01DATA 8194 0 2( -?\\d+){48} \\d+ -?\\d+ \\d+ \\d+\\x01$"));
    const QByteArray first = peer.waitForLine(positions);
    QVERIFY(!first.isEmpty());
    QVERIFY(first.contains(" 2 150 570 1230 570 "));
    // A move arrives between the two requests: the second answer holds it.
    peer.sendLine("PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 0 2295 2715\x01");
    // The message moved white 0 to 2295, 2715. Waiting for it here keeps the second answer from
    // depending on timing.
    QTRY_COMPARE_WITH_TIMEOUT(a->imgBackGround->place({Pieces::White, 0}).x(), 2295.0, 10000);
    peer.sendLine("PRIVMSG alice :\x01" "DATA 2 1\x01");
    const QByteArray second = peer.waitForLine(positions);
    QVERIFY(!second.isEmpty());
    // The closing \x01 is cut off so that the last field is a bare number.
    const QList<QByteArray> fields = second.left(second.size() - 1).split(' ');
    // ":alice!.. PRIVMSG peer :\1DATA 8194 0 2 <black 24> <white 24>": white 0 follows black 11.
    const int kind = fields.indexOf("2", fields.indexOf("8194") + 2);
    // The kind is field 6, so black 0 to 11 fill fields 7 to 30 and white 0 has 31 and 32. A short
    // answer gives an empty value here and fails the comparison.
    QCOMPARE(fields.value(kind + 25), QByteArray("2295"));
    QCOMPARE(fields.value(kind + 26), QByteArray("2715"));
}

void tst_PlayingOnServer::tabPassesThroughTheChatPaneOnce()
{
    // The pane holds several widgets; the tab order enters it at its input line and visits the
    // rest of it before going on.
    Main main(new IrcChatControl);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.cmdExit->setFocus();
    QTest::keyClick(main.cmdExit, Qt::Key_Tab);
    QWidget *input = QApplication::focusWidget();
    QCOMPARE(input, main.ChatControl1->focusProxy());
    QWidget *w = input;
    // The limit of five stops a pane that never lets go of Tab from looping for ever; the
    // comparison after the loop then fails.
    for (int i = 0; i < 5 && main.ChatControl1->isAncestorOf(w); ++i) {
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
    }
    QCOMPARE(w, main.Command1);
    QTest::keyClick(w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), main.boardCursor);
    QTest::keyClick(main.boardCursor, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), main.cmdEnterRoom);
}

void tst_PlayingOnServer::newGameReachesEveryBoard()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    Main *a = enter(server, QStringLiteral("alice"));
    QVERIFY(a);
    const QList<QPointF> start = places(a);
    Main *b = enter(server, QStringLiteral("bob"));
    QVERIFY(b);
    // A bare client in the room sees the message as a copy that knows nothing of new games does.
    RawIrcClient older;
    QVERIFY(older.connectAndRegister(server.host(), server.port(), QStringLiteral("older")));
    QVERIFY(older.join(QStringLiteral("#Checkers")));

    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    dropOnCell(a, Pieces::Piece{Pieces::White, 8}, 2, 9);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), places(a), 10000);
    // Without this check, the return to the starting layout could pass on boards that had never
    // changed.
    QVERIFY(places(b) != start);
    QCOMPARE(b->lblYourTurn->text(), QStringLiteral("Yes"));

    // Ctrl+N on Alice's board, and Enter for the question's Yes.
    a->activateWindow();
    // A shortcut fires only in the active window, so the key has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(a));
    QTest::keyClick(a, Qt::Key_N, Qt::ControlModifier);
    QMessageBox *question = nullptr;
    // The question must open without a loop of its own, or the key click above would not return
    // until it was answered.
    QTRY_VERIFY((question = a->findChild<QMessageBox *>()) && question->isVisible());
    QTest::keyClick(question, Qt::Key_Return);

    QCOMPARE(places(a), start);
    QTRY_COMPARE_WITH_TIMEOUT(places(b), start, 10000);
    // Both labels read the same before the new game, so it is the places that prove it arrived.
    QCOMPARE(a->lblYourTurn->text(), QStringLiteral("No"));
    QCOMPARE(b->lblYourTurn->text(), QStringLiteral("Yes"));
    // A positions message to the room, unasked: kind 2 and the 48 coordinates of the starting
    // layout, black 0 first.
    const QByteArray line = older.waitForLine(QRegularExpression(
        QStringLiteral("^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 2( -?\\d+){48,}\\x01$")));
    QVERIFY2(!line.isEmpty(), "no positions message reached the room");
    QVERIFY(line.contains(" 8194 0 2 150 570 1230 570 2310 570 3390 570 690 1110 "));
}

QTEST_MAIN(tst_PlayingOnServer)
#include "tst_playingonserver.moc"
