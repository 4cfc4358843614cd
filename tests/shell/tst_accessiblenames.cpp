#include "board/boardcursor.h"
#include "board/boardgeometry.h"
#include "fakechatcontrol.h"
#include "room/data/chatcodes.h"
#include "shell/mainwindow.h"
#include "sync/gamemessages.h"
#include "board/boardpicture.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// What the window tells screen readers, read through the accessible interfaces without a bus:
// the pieces' names as they move, the labels that show a value, and the board's name as the
// keyboard moves over it. (tst_e2e_accessibility reads the same through the real bus.)
class tst_AccessibleNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startingNames();
    void pieceNameFollowsTheSquare_data();
    void pieceNameFollowsTheSquare();
    void valueLabelsReadWithTheirCaption();
    void boardNamesTheMarkedSquare();

private:
    static QString nameOf(QObject *object)
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
        return face ? face->text(QAccessible::Name) : QString();
    }
    // A piece's name as a screen reader reads it: the board's accessible child for the piece.
    QString nameOf(Pieces::Piece piece) const
    {
        QAccessibleInterface *board = QAccessible::queryAccessibleInterface(m_main->imgBackGround);
        QAccessibleInterface *face = board ? board->child(Pieces::slotOf(piece)) : nullptr;
        return face ? face->text(QAccessible::Name) : QString();
    }
    Main *m_main = nullptr;
    FakeChatControl *m_chat = nullptr;
};

void tst_AccessibleNames::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_AccessibleNames::init()
{
    m_chat = new FakeChatControl;
    m_chat->state = ChatState::Connected;
    m_main = new Main(m_chat);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_AccessibleNames::cleanup()
{
    delete m_main;
}

void tst_AccessibleNames::startingNames()
{
    QTRY_COMPARE(nameOf({Pieces::Black, 0}), QStringLiteral("black 0, row 0, column 0"));
    QCOMPARE(nameOf({Pieces::Black, 11}), QStringLiteral("black 11, row 2, column 6"));
    QCOMPARE(nameOf({Pieces::White, 0}), QStringLiteral("white 0, row 7, column 1"));
    QCOMPARE(nameOf({Pieces::White, 7}), QStringLiteral("white 7, row 6, column 6"));
    QCOMPARE(nameOf(m_main->Label11[0]), QStringLiteral("Light square, row 0, column 1"));
    QCOMPARE(nameOf(m_main->Label3), QStringLiteral("Dead Black Checkers"));
    QCOMPARE(nameOf(m_main->cmdExit), QStringLiteral("Exit"));
    QVERIFY(!m_main->cmdExit->accessibleDescription().isEmpty());
}

void tst_AccessibleNames::pieceNameFollowsTheSquare_data()
{
    // A received move of white 7 to Left, Top, and the name it is then read by.
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("name");
    QTest::newRow("row 4, column 2") << QPoint(1215, 2715) << "white 7, row 4, column 2";
    QTest::newRow("dead-piece area") << QPoint(4995, 1635) << "white 7, dead-piece area, row 2, column 9";
    QTest::newRow("below the board") << QPoint(1215, 4875) << "white 7, off the board";
    QTest::newRow("left of the board") << QPoint(-400, 2715) << "white 7, off the board";
}

void tst_AccessibleNames::pieceNameFollowsTheSquare()
{
    QFETCH(QPoint, to);
    QFETCH(QString, name);
    // No message puts a piece off the board picture any more; there it is placed directly.
    if (BoardGeometry::isOnPicture(to.x(), to.y())) {
        m_chat->raiseDataReceived(2, GameMessages::moveMessage(1, 7, qint16(to.x()), qint16(to.y())));
    } else {
        m_main->imgBackGround->setPlace({Pieces::White, 7}, float(to.x()), float(to.y()));
    }
    QTRY_COMPARE(nameOf({Pieces::White, 7}), name);
    // A new game brings the name back with the piece.
    m_main->NewGame();
    QTRY_COMPARE(nameOf({Pieces::White, 7}), QStringLiteral("white 7, row 6, column 6"));
}

void tst_AccessibleNames::valueLabelsReadWithTheirCaption()
{
    QCOMPARE(nameOf(m_main->lblYourTurn), QStringLiteral("Your turn to play?: Up to you!"));
    m_main->BroadcastMove(0, 9, 1755, 2175);
    QCOMPARE(nameOf(m_main->lblYourTurn), QStringLiteral("Your turn to play?: No"));
    m_chat->raiseDataReceived(2, GameMessages::moveMessage(1, 7, 1215, 2715));
    QCOMPARE(nameOf(m_main->lblYourTurn), QStringLiteral("Your turn to play?: Yes"));
    QCOMPARE(nameOf(m_main->lblState), QStringLiteral("State: Disconnected"));
    m_main->SetState(ChatState::Connected);
    QCOMPARE(nameOf(m_main->lblState), QStringLiteral("State: Connected"));
    QCOMPARE(nameOf(m_main->lblUserName), QStringLiteral("Name: none"));
}

void tst_AccessibleNames::boardNamesTheMarkedSquare()
{
    BoardCursor *board = m_main->boardCursor;
    board->setFocus();
    board->setCell({2, 2});
    QCOMPARE(nameOf(board), QStringLiteral("Board, row 2, column 2, black 9"));
    QVERIFY(!board->accessibleDescription().isEmpty());
    QTest::keyClick(board, Qt::Key_Space);
    QTest::keyClick(board, Qt::Key_Down);
    QCOMPARE(nameOf(board), QStringLiteral("Board, row 3, column 2, light square, carrying black 9"));
    QTest::keyClick(board, Qt::Key_Right);
    QCOMPARE(nameOf(board), QStringLiteral("Board, row 3, column 3, empty, carrying black 9"));
    QTest::keyClick(board, Qt::Key_Return);
    QTRY_COMPARE(nameOf(board), QStringLiteral("Board, row 3, column 3, black 9"));
    // A move from the room into the marked square renames the board too.
    board->setCell({4, 2});
    QCOMPARE(nameOf(board), QStringLiteral("Board, row 4, column 2, empty"));
    m_chat->raiseDataReceived(2, GameMessages::moveMessage(1, 7, 1215, 2715));
    QTRY_COMPARE(nameOf(board), QStringLiteral("Board, row 4, column 2, white 7"));
    board->setCell({0, 9});
    QCOMPARE(nameOf(board), QStringLiteral("Board, dead-piece area, row 0, column 9, empty"));
}

QTEST_MAIN(tst_AccessibleNames)
#include "tst_accessiblenames.moc"
