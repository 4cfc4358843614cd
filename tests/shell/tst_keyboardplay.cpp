#include "../board/startinglayout.h"
#include "board/boardcursor.h"
#include "board/boardpicture.h"
#include "board/pieces.h"
#include "fakechatcontrol.h"
#include "room/data/chatcodes.h"
#include "shell/mainwindow.h"
#include "sync/gamemessages.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Playing without a mouse, on the real window with a scripted chat control: the board takes the
// focus, the arrow keys move its mark, Space or Enter picks up a piece and drops it through the
// board's own drop handling, Esc puts it back.
class tst_KeyboardPlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reachingTheBoard();
    void keys_data();
    void keys();
    void markShowsWhileTheBoardHasTheFocus();
    void leavingTheBoardPutsThePieceDown();
    void menuKeyOpensTheBoardMenu();

private:
    QList<QPointF> allPlaces() const;
    void press(const QString &keys);

    Main *m_main = nullptr;
    FakeChatControl *m_chat = nullptr;
};

void tst_KeyboardPlay::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_KeyboardPlay::init()
{
    m_chat = new FakeChatControl;
    m_chat->state = ChatState::Connected;
    m_main = new Main(m_chat);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void tst_KeyboardPlay::cleanup()
{
    delete m_main;
}

QList<QPointF> tst_KeyboardPlay::allPlaces() const
{
    QList<QPointF> places;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Pieces::PerColour; ++i)
            places.append(m_main->imgBackGround->place({Pieces::colourOf(c), i}));
    return places;
}

// Keys by name, separated by spaces, each to whatever has the focus.
void tst_KeyboardPlay::press(const QString &keys)
{
    static const QHash<QString, Qt::Key> byName = {
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Space"), Qt::Key_Space},   {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Escape"), Qt::Key_Escape}, {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Enter"), Qt::Key_Enter},
    };
    for (const QString &name : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QVERIFY2(byName.contains(name), qPrintable(name));
        const Qt::Key key = byName.value(name);
        QTest::keyClick(QApplication::focusWidget(), key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
}

void tst_KeyboardPlay::reachingTheBoard()
{
    // From Enter Room, where the focus starts, Shift+Tab reaches the board; Tab from Help too.
    QCOMPARE(QApplication::focusWidget(), m_main->cmdEnterRoom);
    QTest::keyClick(m_main->cmdEnterRoom, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_main->boardCursor);
    QTest::keyClick(m_main->boardCursor, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_main->cmdEnterRoom);
    m_main->Command1->setFocus();
    QTest::keyClick(m_main->Command1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_main->boardCursor);
    // Ctrl+B goes there from anywhere in the window.
    m_main->txtTopic->setFocus();
    QTest::keyClick(m_main->txtTopic, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_main->boardCursor);
    m_main->cmdExit->setFocus();
    QTest::keyClick(m_main->cmdExit, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_main->boardCursor);
    // The mouse passes through it: a press on a piece still reaches the board, on the piece.
    BoardPicture *board = m_main->imgBackGround;
    const QPoint black0 = board->pieceRect({Pieces::Black, 0}).center();
    QCOMPARE(m_main->childAt(board->mapTo(m_main, black0)), board);
    QVERIFY(board->pieceAt(black0) == (Pieces::Piece{Pieces::Black, 0}));
}

void tst_KeyboardPlay::keys_data()
{
    // Where the mark starts (row, column), the keys, then the piece that ends up elsewhere (-1:
    // none moves) and its place, whether a move was sent, and whether a piece is still picked up.
    QTest::addColumn<int>("state");
    QTest::addColumn<QPoint>("start"); // x: column, y: row
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("place");
    QTest::addColumn<bool>("held");
    const int on = ChatState::Connected, off = ChatState::Disconnected;
    const auto cell = [](int row, int column) {
        return QPointF(135 + 540 * column, 555 + 540 * row);
    };
    // Black 9 stands in row 2, column 2; black 10 in row 2, column 4.
    QTest::newRow("Space picks up, Enter drops a row lower")
        << on << QPoint(2, 2) << "Space Down Right Return" << 0 << 9 << cell(3, 3) << false;
    QTest::newRow("Enter picks up, Space drops")
        << on << QPoint(2, 2) << "Return Down Left Space" << 0 << 9 << cell(3, 1) << false;
    QTest::newRow("keypad Enter") << on << QPoint(2, 2) << "Enter Down Left Enter" << 0 << 9
                                  << cell(3, 1) << false;
    QTest::newRow("white 8 forward") << on << QPoint(1, 5) << "Space Up Left Return" << 1 << 8
                                     << cell(4, 0) << false;
    QTest::newRow("into the dead-piece area")
        << on << QPoint(2, 2) << "Space Right Right Right Right Right Right Right Return" << 0 << 9
        << cell(2, 9) << false;
    QTest::newRow("to the last column") << on << QPoint(2, 2)
                                        << "Space Right Right Right Right Right Right Right Right "
                                           "Right Right Right Right Down Return"
                                        << 0 << 9 << cell(3, 11) << false;
    QTest::newRow("not in a room: moves, sends nothing")
        << off << QPoint(2, 2) << "Space Down Right Return" << 0 << 9 << cell(3, 3) << false;
    // Refusals: the piece stays, and stays picked up.
    QTest::newRow("light square") << on << QPoint(2, 2) << "Space Down Return" << -1 << 0
                                  << QPointF() << true;
    QTest::newRow("onto another piece")
        << on << QPoint(2, 2) << "Space Right Right Return" << -1 << 0 << QPointF() << true;
    QTest::newRow("onto its own square") << on << QPoint(2, 2) << "Space Return" << -1 << 0
                                         << QPointF() << true;
    QTest::newRow("caption Dead Black Checkers")
        << on << QPoint(2, 2) << "Space Right Right Right Right Right Right Right Up Up Return"
        << -1 << 0 << QPointF() << true;
    // A refused drop, then another square.
    QTest::newRow("refused, then accepted")
        << on << QPoint(2, 2) << "Space Down Return Right Return" << 0 << 9 << cell(3, 3)
        << false;
    QTest::newRow("Esc puts it back") << on << QPoint(2, 2) << "Space Down Right Escape" << -1
                                      << 0 << QPointF() << false;
    QTest::newRow("Esc, then Enter on an empty square picks nothing")
        << on << QPoint(2, 2) << "Space Down Right Escape Return Down Return" << -1 << 0
        << QPointF() << false;
    QTest::newRow("empty square") << on << QPoint(3, 3) << "Space Down Space" << -1 << 0
                                  << QPointF() << false;
    QTest::newRow("the mark stops at the top left")
        << on << QPoint(0, 0) << "Up Left Space Down Down Down Right Return" << 0 << 0 << cell(3, 1)
        << false;
    QTest::newRow("the mark stops at the bottom right")
        << on << QPoint(11, 7) << "Down Right Space" << -1 << 0 << QPointF() << false;
}

void tst_KeyboardPlay::keys()
{
    QFETCH(int, state);
    QFETCH(QPoint, start);
    QFETCH(QString, keys);
    QFETCH(int, colour);
    QFETCH(int, index);
    QFETCH(QPointF, place);
    QFETCH(bool, held);

    m_chat->state = qint16(state);
    m_main->SetState(qint16(state));
    m_chat->clearCalls();
    BoardCursor *cursor = m_main->boardCursor;
    cursor->setFocus();
    QCOMPARE(QApplication::focusWidget(), cursor);
    cursor->setCell({start.y(), start.x()});
    QList<QPointF> expected = allPlaces();

    press(keys);

    QCOMPARE(QApplication::focusWidget(), cursor); // no key left the board
    if (colour >= 0)
        expected[colour * Pieces::PerColour + index] = place;
    QCOMPARE(allPlaces(), expected);
    QCOMPARE(cursor->picked().has_value(), held);
    const auto sent = m_chat->callsTo(ChatMember::SendData);
    const bool moved = colour >= 0;
    QCOMPARE(sent.size(), moved && state == ChatState::Connected ? 1 : 0);
    if (!sent.isEmpty()) {
        // The very message a mouse drop in that cell sends.
        const DataValue value = sent[0].arguments[2].value<DataValue>();
        QCOMPARE(sent[0].arguments[0].toInt(), int(ParticipantRef::WholeRoom));
        QCOMPARE(value.elements().mid(0, 5),
                 GameMessages::moveMessage(qint16(colour), qint16(index), qint16(place.x()),
                                           qint16(place.y()))
                     .elements());
        QCOMPARE(value.count(), 9); // and this copy's board stamp and crowns after the move
        QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("No"));
    }
    QVERIFY(!m_main->enterOptions()); // Enter on the board is the board's
}

void tst_KeyboardPlay::markShowsWhileTheBoardHasTheFocus()
{
    const QRgb markBlue = qRgb(0, 0, 255);
    auto blueIn = [&](const QRect &area) {
        const QImage shot = m_main->grab().toImage();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += (shot.pixel(x, y) & 0xffffff) == (markBlue & 0xffffff);
        return count;
    };
    const auto cellArea = [this](int row, int column) {
        return QRect(m_main->imgBackGround->pos() + QPoint(36 * column, 36 * row), QSize(36, 36));
    };
    QCOMPARE(blueIn(m_main->imgBackGround->geometry()), 0);
    m_main->boardCursor->setFocus();
    m_main->boardCursor->setCell({2, 2});
    QTRY_VERIFY(blueIn(cellArea(2, 2)) > 4 * 30);
    QCOMPARE(blueIn(m_main->imgBackGround->geometry()), blueIn(cellArea(2, 2)));
    press(QStringLiteral("Space Down Right"));
    // The mark on the new square, and a dashed mark round the piece picked up.
    QTRY_VERIFY(blueIn(cellArea(3, 3)) > 4 * 30);
    QVERIFY(blueIn(cellArea(2, 2)) > 20);
    m_main->cmdEnterRoom->setFocus();
    QTRY_COMPARE(blueIn(m_main->imgBackGround->geometry()), 0);
}

void tst_KeyboardPlay::leavingTheBoardPutsThePieceDown()
{
    m_main->boardCursor->setFocus();
    m_main->boardCursor->setCell({2, 2});
    const QList<QPointF> before = allPlaces();
    press(QStringLiteral("Space Down Right"));
    QVERIFY(m_main->boardCursor->picked());
    press(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), m_main->cmdEnterRoom);
    QVERIFY(!m_main->boardCursor->picked().has_value());
    m_main->boardCursor->setFocus();
    press(QStringLiteral("Return")); // an empty square: nothing to drop, nothing to pick up
    QCOMPARE(allPlaces(), before);
    QVERIFY(m_chat->callsTo(ChatMember::SendData).isEmpty());
}

void tst_KeyboardPlay::menuKeyOpensTheBoardMenu()
{
    m_main->boardCursor->setFocus();
    m_main->boardCursor->setCell({4, 4});
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(m_main->boardCursor, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("boardMenu"));
    QVERIFY(menu->geometry().contains(
        m_main->boardCursor->mapToGlobal(m_main->boardCursor->cellCentre())));
    menu->close();
    // Not from elsewhere: the menu key on a button opens no board menu.
    m_main->cmdEnterRoom->setFocus();
    QContextMenuEvent other(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(m_main->cmdEnterRoom, &other);
    QVERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(tst_KeyboardPlay)
#include "tst_keyboardplay.moc"
