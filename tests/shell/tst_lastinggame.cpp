// The game survives closing: copies of the main window with the real chat control, each with a
// store of saved games of its own, in a room of a real ngircd on loopback. The board is saved
// after each change; a copy that enters a room where nobody sends a board offers the room's saved
// game, and on Yes every board of the room shows it. (tests/e2e/tst_e2e_lasting kills real
// processes.)

#include "boardsteps.h"
#include "board/boardgeometry.h"
#include "irctestserver.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/lastinggame.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using BoardSteps::dropOnCell;
using BoardSteps::places;

class tst_LastingGame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roomKeys_data();
    void roomKeys();
    void boardIsSavedAfterEachChange();
    void savedGameIsOfferedWhenNobodySendsABoard();
    void declinedOfferLeavesTheBoard();
    void noOfferWhereABoardCameOrNothingWasSaved();

private:
    // A copy of the program whose saved games lie in folder `store` (a name under the test's
    // folder), entered into #Checkers as alias through the join dialog.
    Main *open(const QString &store);
    bool enter(Main *main, const QString &alias);
    QString roomPath() const
    {
        return QStringLiteral("//%1:%2/#Checkers").arg(m_server->host()).arg(m_server->port());
    }
    SavedGames storeOf(const QString &store) const { return SavedGames(m_dir->filePath(store)); }
    static QMessageBox *question(Main *main, int timeoutMs = 15000);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IrcTestServer> m_server;
    std::vector<std::unique_ptr<Main>> m_copies;
};

void tst_LastingGame::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_LastingGame::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<IrcTestServer>(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

void tst_LastingGame::cleanup()
{
    m_copies.clear();
    m_server.reset();
}

Main *tst_LastingGame::open(const QString &store)
{
    m_copies.push_back(std::make_unique<Main>(new IrcChatControl));
    Main *main = m_copies.back().get();
    new LastingGame(*main, storeOf(store), main);
    main->move(main->x() + int(m_copies.size() - 1) * (main->frameGeometry().width() + 10), main->y());
    main->show();
    return main;
}

bool tst_LastingGame::enter(Main *main, const QString &alias)
{
    main->cmdEnterRoom->click();
    EnterOptions *dialog = main->enterOptions();
    if (!dialog)
        return false;
    dialog->ComboAlias->setEditText(alias);
    dialog->ComboRoomPath->setEditText(roomPath());
    dialog->cmdOK->click();
    return QTest::qWaitFor(
        [main] { return main->ChatControl1->ConnectionState() == std::optional<qint16>(ChatState::Connected); },
        20000);
}

QMessageBox *tst_LastingGame::question(Main *main, int timeoutMs)
{
    QMessageBox *ask = nullptr;
    QTest::qWaitFor(
        [&] {
            ask = main->findChild<QMessageBox *>(QStringLiteral("continueGameQuestion"));
            return ask && ask->isVisible();
        },
        timeoutMs);
    return ask && ask->isVisible() ? ask : nullptr;
}

void tst_LastingGame::roomKeys_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::newRow("room path, TLS") << "//IRC.Example.NET/#Checkers" << "ircs://irc.example.net/%23Checkers";
    QTest::newRow("its link") << "ircs://irc.example.net/%23Checkers" << "ircs://irc.example.net/%23Checkers";
    QTest::newRow("plain, a port") << " //127.0.0.1:6667/#Checkers " << "irc://127.0.0.1/%23Checkers";
    QTest::newRow("no room") << "checkers" << "";
    QTest::newRow("a path out of the folder") << "//h/../../x" << "";
}

void tst_LastingGame::roomKeys()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QCOMPARE(LastingGame::roomKey(path), key);
}

void tst_LastingGame::boardIsSavedAfterEachChange()
{
    Main *a = open(QStringLiteral("a"));
    QVERIFY(enter(a, QStringLiteral("alice")));
    const QString room = LastingGame::roomKey(roomPath());
    QVERIFY(!storeOf(QStringLiteral("a")).load(room)); // nothing moved yet, nothing written

    dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    std::optional<SavedGame> saved;
    QTRY_VERIFY((saved = storeOf(QStringLiteral("a")).load(room)).has_value());
    QCOMPARE(saved->places, a->table().board());
    QCOMPARE(saved->places.at(Pieces::Black, 9), (PiecePlace{1755, 2175}));
    QCOMPARE(saved->turn, Turn::Theirs);
    QCOMPARE(saved->room, room);
    QVERIFY(saved->crowns.isEmpty());

    // A newcomer saves the board it gets, and each copy the other's move.
    Main *b = open(QStringLiteral("b"));
    QVERIFY(enter(b, QStringLiteral("bob")));
    QTRY_COMPARE(places(b), places(a));
    QTRY_VERIFY((saved = storeOf(QStringLiteral("b")).load(room)) && saved->places == a->table().board());
    dropOnCell(b, Pieces::Piece{Pieces::White, 8}, 4, 2);
    QTRY_COMPARE(places(a), places(b));
    QTRY_VERIFY((saved = storeOf(QStringLiteral("a")).load(room)) && saved->places == b->table().board()
                && saved->turn == Turn::Yours);
    QTRY_VERIFY((saved = storeOf(QStringLiteral("b")).load(room)) && saved->places == b->table().board()
                && saved->turn == Turn::Theirs);
}

void tst_LastingGame::savedGameIsOfferedWhenNobodySendsABoard()
{
    // A game under way, then both copies gone.
    QList<QPointF> game;
    {
        Main *a = open(QStringLiteral("a"));
        QVERIFY(enter(a, QStringLiteral("alice")));
        Main *b = open(QStringLiteral("b"));
        QVERIFY(enter(b, QStringLiteral("bob")));
        dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
        QTRY_COMPARE(places(b), places(a));
        dropOnCell(b, Pieces::Piece{Pieces::White, 8}, 4, 2);
        QTRY_COMPARE(places(a), places(b));
        game = places(a);
        QTest::qWait(50); // the saves of the last move
        m_copies.clear();
    }
    QVERIFY(game != places(open(QStringLiteral("fresh"))));

    // Alice comes back first: the room is empty, so she is asked.
    Main *a = open(QStringLiteral("a"));
    QVERIFY(enter(a, QStringLiteral("alice")));
    QMessageBox *ask = question(a);
    QVERIFY(ask);
    QCOMPARE(ask->text(), QStringLiteral("Continue the saved game?"));
    QCOMPARE(ask->windowModality(), Qt::WindowModal);
    QCOMPARE(ask->defaultButton(), ask->button(QMessageBox::Yes));
    ask->button(QMessageBox::Yes)->click();
    QCOMPARE(places(a), game);
    QCOMPARE(a->table().turn(), Turn::Yours); // as her indicator showed

    // Bob comes back: he gets the board from Alice and is asked nothing.
    Main *b = open(QStringLiteral("b"));
    QVERIFY(enter(b, QStringLiteral("bob")));
    QTRY_COMPARE(places(b), game);
    QVERIFY(!question(b, 500));
}

void tst_LastingGame::declinedOfferLeavesTheBoard()
{
    {
        Main *a = open(QStringLiteral("a"));
        QVERIFY(enter(a, QStringLiteral("alice")));
        dropOnCell(a, Pieces::Piece{Pieces::Black, 9}, 3, 3);
        QTest::qWait(50);
        m_copies.clear();
    }
    Main *a = open(QStringLiteral("a"));
    QVERIFY(enter(a, QStringLiteral("alice")));
    QMessageBox *ask = question(a);
    QVERIFY(ask);
    QTest::keyClick(ask, Qt::Key_Escape);
    QTRY_VERIFY(!question(a, 0));
    QCOMPARE(a->table().board(), BoardGeometry::startingLayout());
    QTest::qWait(50);
    QVERIFY(storeOf(QStringLiteral("a")).load(LastingGame::roomKey(roomPath()))); // kept
    // Until the board changes, the saved game stands, and the next entry offers it again.
    a->ChatControl1->ExitRoom();
    QTRY_VERIFY(a->ChatControl1->ConnectionState() != std::optional<qint16>(ChatState::Connected));
    QVERIFY(enter(a, QStringLiteral("alice")));
    QVERIFY(question(a));
}

void tst_LastingGame::noOfferWhereABoardCameOrNothingWasSaved()
{
    // Nothing saved for the room.
    Main *a = open(QStringLiteral("a"));
    QVERIFY(enter(a, QStringLiteral("alice")));
    QVERIFY(!question(a, 500));
    // A saved game, but a member sends the board.
    Main *b = open(QStringLiteral("b"));
    QVERIFY(enter(b, QStringLiteral("bob")));
    dropOnCell(b, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    QTRY_COMPARE(places(a), places(b));
    QTest::qWait(50);
    m_copies.pop_back(); // Bob leaves, his game saved
    Main *again = open(QStringLiteral("b"));
    QVERIFY(enter(again, QStringLiteral("bob")));
    QTRY_COMPARE(places(again), places(a));
    QVERIFY(!question(again, 500));
}

QTEST_MAIN(tst_LastingGame)
#include "tst_lastinggame.moc"
