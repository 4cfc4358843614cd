// The game survives closing: copies of the main window with the real chat control, each with a
// store of saved games of its own, in a room of a real ngircd on loopback. The board is saved
// after each change; a copy that enters a room where nobody sends a board offers the room's saved
// game, and on Yes every board of the room shows it. (tests/e2e/tst_e2e_lasting kills real
// processes.)

#include "boardsteps.h"
#include "board/boardgeometry.h"
#include "faultrelay.h"
#include "irctestserver.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/lastinggame.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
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
    void oneRoomOneSavedGame_data();
    void oneRoomOneSavedGame();
    void noOfferOverTheBoardOfThisStay_data();
    void noOfferOverTheBoardOfThisStay();

private:
    // A copy of the program whose saved games lie in folder `store` (a name under the test's
    // folder), entered into #Checkers as alias through the join dialog.
    Main *open(const QString &store);
    bool enter(Main *main, const QString &alias, quint16 port = 0);
    QString roomPath(quint16 port = 0) const
    {
        return QStringLiteral("//%1:%2/%3").arg(m_server->host()).arg(port ? port : m_server->port()).arg(m_channel);
    }
    SavedGames storeOf(const QString &store) const { return SavedGames(m_dir->filePath(store)); }
    static QMessageBox *question(Main *main, int timeoutMs = 15000);

    QString m_channel = QStringLiteral("#Checkers");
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
    m_channel = QStringLiteral("#Checkers");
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

bool tst_LastingGame::enter(Main *main, const QString &alias, quint16 port)
{
    main->cmdEnterRoom->click();
    EnterOptions *dialog = main->enterOptions();
    if (!dialog)
        return false;
    dialog->ComboAlias->setEditText(alias);
    dialog->ComboRoomPath->setEditText(roomPath(port));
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
    // One room, one key: whatever the case of the host and the channel, the port and the form.
    QTest::newRow("room path, TLS") << "//IRC.Example.NET/#Checkers" << "irc.example.net/#checkers";
    QTest::newRow("its link") << "ircs://irc.example.net/%23Checkers" << "irc.example.net/#checkers";
    QTest::newRow("the channel in lower case") << "//irc.example.net/#checkers" << "irc.example.net/#checkers";
    QTest::newRow("plain, a port") << " //127.0.0.1:6667/#Checkers " << "127.0.0.1/#checkers";
    QTest::newRow("rfc1459 folding") << "//h/#[Chess]^" << "h/#{chess}~";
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
    m_channel = QStringLiteral("#<b>Checkers</b>"); // anybody's text, shown in the question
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
    QCOMPARE(ask->defaultButton(), ask->button(QMessageBox::No)); // Enter keeps the board
    int naming = 0;
    for (const QLabel *label : ask->findChildren<QLabel *>()) {
        if (label->text().contains(m_channel)) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            ++naming;
        }
    }
    QCOMPARE(naming, 1);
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

void tst_LastingGame::oneRoomOneSavedGame_data()
{
    QTest::addColumn<QString>("filedAs"); // %1: the server's port
    QTest::addColumn<QString>("enteredAs");
    QTest::newRow("saved in #Checkers, entered as #checkers") << "127.0.0.1/#checkers" << "#checkers";
    QTest::newRow("filed by an earlier version") << "irc://127.0.0.1:%1/%23Checkers" << "#checkers";
    QTest::newRow("filed by an earlier version, another spelling") << "irc://127.0.0.1:%1/%23CHECKERS"
                                                                  << "#Checkers";
}

void tst_LastingGame::oneRoomOneSavedGame()
{
    QFETCH(QString, filedAs);
    QFETCH(QString, enteredAs);
    QCOMPARE(m_server->host(), QStringLiteral("127.0.0.1"));
    SavedGame game;
    game.room = filedAs.arg(m_server->port());
    game.places = BoardGeometry::startingLayout();
    game.places.at(Pieces::Black, 9) = {1755, 2175};
    game.turn = Turn::Theirs;
    game.saved = QDateTime::currentDateTimeUtc().addSecs(-60);
    QVERIFY(storeOf(QStringLiteral("a")).save(game));

    m_channel = enteredAs;
    Main *a = open(QStringLiteral("a"));
    QVERIFY(enter(a, QStringLiteral("alice")));
    QMessageBox *ask = question(a);
    QVERIFY(ask);
    ask->button(QMessageBox::Yes)->click();
    QCOMPARE(a->table().board(), game.places);
    // Filed under the room's one name from now on, and nowhere else.
    const std::optional<SavedGame> saved = storeOf(QStringLiteral("a")).load(LastingGame::roomKey(roomPath()));
    QVERIFY(saved && saved->places == game.places);
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("a"))).entryList(QDir::Files).size(), 1);
}

void tst_LastingGame::noOfferOverTheBoardOfThisStay_data()
{
    QTest::addColumn<bool>("linkLost");
    // Yesterday's game waits in the store. Alice gets the board from Bob and plays; Bob leaves
    // and her link blips: the program enters again by itself and finds nobody.
    QTest::newRow("an entry after a lost link") << true;
    // Alice plays alone, but her saves stopped after yesterday's (as on a full disk); she chooses
    // the room again: what she has seen in this stay is newer than the saved game.
    QTest::newRow("chosen again, the save older than the stay") << false;
}

void tst_LastingGame::noOfferOverTheBoardOfThisStay()
{
    QFETCH(bool, linkLost);
    FaultRelay relay;
    QString error;
    QVERIFY2(relay.start(m_server->host(), m_server->port(), &error), qPrintable(error));
    const QString room = LastingGame::roomKey(roomPath(relay.port()));
    SavedGame yesterday;
    yesterday.room = room;
    yesterday.places = BoardGeometry::startingLayout();
    yesterday.places.at(Pieces::Black, 9) = {1755, 2175};
    yesterday.turn = Turn::Yours;
    yesterday.saved = QDateTime::currentDateTimeUtc().addDays(-1);
    QVERIFY(storeOf(QStringLiteral("a")).save(yesterday));

    Main *b = nullptr;
    if (linkLost) {
        b = open(QStringLiteral("b"));
        QVERIFY(enter(b, QStringLiteral("bob")));
        dropOnCell(b, Pieces::Piece{Pieces::Black, 9}, 3, 3);
    }
    Main *a = open(QStringLiteral("a"));
    QVERIFY(enter(a, QStringLiteral("alice"), relay.port()));
    if (linkLost) {
        QTRY_COMPARE(places(a), places(b));
        QVERIFY(!question(a, 500)); // the board came
        dropOnCell(a, Pieces::Piece{Pieces::White, 8}, 4, 2);
        QTRY_COMPARE(places(b), places(a));
    } else {
        QMessageBox *ask = question(a);
        QVERIFY(ask);
        ask->button(QMessageBox::No)->click();
        dropOnCell(a, Pieces::Piece{Pieces::White, 8}, 4, 2);
    }
    QTest::qWait(50); // the saves of the last move
    const Positions today = a->table().board();
    QVERIFY(today != yesterday.places);

    if (linkLost) {
        m_copies.erase(m_copies.begin()); // Bob leaves
        QTRY_COMPARE(a->ChatControl1->ParticipantCount(), std::optional<qint32>(1));
        QVERIFY(storeOf(QStringLiteral("a")).load(room)->places == today);
        relay.cutAll();
        QTRY_VERIFY_WITH_TIMEOUT(a->ChatControl1->ConnectionState() != std::optional<qint16>(ChatState::Connected),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(a->ChatControl1->ConnectionState() == std::optional<qint16>(ChatState::Connected),
                                 20000);
    } else {
        QVERIFY(storeOf(QStringLiteral("a")).save(yesterday)); // the saves since went nowhere
        a->ChatControl1->ExitRoom();
        QTRY_VERIFY(a->ChatControl1->ConnectionState() != std::optional<qint16>(ChatState::Connected));
        QVERIFY(enter(a, QStringLiteral("alice"), relay.port()));
    }
    QVERIFY(!question(a, 3000));
    QCOMPARE(a->table().board(), today);
}

QTEST_MAIN(tst_LastingGame)
#include "tst_lastinggame.moc"
