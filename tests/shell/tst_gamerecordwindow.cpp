/*
 * Tests the game record on a Main whose room is a FakeChatControl. Moves are fed in as data
 * received from room members, and the record's list, board, exported file and imports are then
 * compared with the main window's table. Each test gets a fresh Main and control from init(),
 * while the temporary directory is shared by the whole run. Import reports through message boxes,
 * which the tests find by object name, wait for, and then answer or close.
 */
#include "fakechatcontrol.h"
#include "shownmessage.h"
#include "record/draughtsposition.h"
#include "record/gamerecorder.h"
#include "record/squarenumbers.h"
#include "record/widgets/gamerecordwindow.h"
#include "record/widgets/replayboard.h"
#include "room/data/chatcodes.h"
#include "shell/mainwindow.h"
#include "sync/gamemessages.h"
#include "toolkit/toolkit.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Reduces the table to a position that can be compared by squares. The colour passed is the same
// for any copy, so a difference between two results comes from the pieces.
DraughtsPosition squaresOf(const Main &main)
{
    return DraughtsPosition::of({main.table().board(), {}}, Pieces::Black);
}

// A move from member `sender` of the piece on square `from` to square `to`.
void moveFromRoom(FakeChatControl &chat, const Main &main, qint32 sender, int from, int to)
{
    // Slots run through black's twelve pieces and then white's: slot 20 is colour 20 / 12 = 1 and
    // piece 20 % 12 = 8, white 8. The first match is moved, so if two pieces stood on `from`, the
    // lower slot would go; a taken piece must be dragged off before its square is used again.
    for (int slot = 0; slot < Pieces::Count; ++slot)
        if (SquareNumbers::locate(main.table().board().all()[size_t(slot)]).square == from) {
            const PiecePlace place = SquareNumbers::placeOn(to);
            chat.raiseDataReceived(sender, GameMessages::moveMessage(qint16(slot / Pieces::PerColour),
                                                                     qint16(slot % Pieces::PerColour),
                                                                     place.left, place.top));
            return;
        }
    // QFAIL marks the test as failed but returns from this helper only; the calling test runs on.
    QFAIL("no piece there");
}

} // namespace

// The "Game record" window on the main window: the list and its board follow the game, a game is
// exported to a file, and a file is imported and set on the board of another copy and its room.
class tst_GameRecordWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every test function and around every row of a
    // data-driven one, so no row sees the board another row left.
    void init();
    void cleanup();

    void menuOpensTheRecord();
    void stepsThroughTheGame();
    void exportedGameSetsTheSameBoardOnAnotherCopy();
    void badFilesSayWhy_data();
    void badFilesSayWhy();
    void importAnsweredNoLeavesTheBoard();
    void wordsFromTheFileStayWords_data();
    void wordsFromTheFileStayWords();

private:
    Main *makeMain(FakeChatControl *&chat);
    QMessageBox *waitForBox(GameRecordWindow *window, const QString &name);

    FakeChatControl *m_chat = nullptr;
    Main *m_main = nullptr;
    QTemporaryDir m_dir;
};

void tst_GameRecordWindow::initTestCase()
{
    Toolkit::initialise(*qApp);
    // If this fails, Qt Test runs none of the test functions, which all rely on the set-up here.
    QVERIFY(m_dir.isValid());
}

// Hands the new control back through `chat`, so that the caller can raise data on it and read its
// calls.
Main *tst_GameRecordWindow::makeMain(FakeChatControl *&chat)
{
    chat = new FakeChatControl;
    // State and alias are set before Main is built, so the window finds a connected room from the
    // start. Only member 2 has a name; member 3, used below, has none.
    chat->state = ChatState::Connected;
    chat->aliases.insert(2, QStringLiteral("Ruby"));
    auto *main = new Main(chat);
    main->show();
    return main;
}

void tst_GameRecordWindow::init()
{
    m_main = makeMain(m_chat);
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_GameRecordWindow::cleanup()
{
    delete m_main;
}

// Looks the box up afresh on each poll, as it may not exist yet, and also asks for it to be
// visible, since a box can be found before it is shown. Gives null when the wait runs out, so
// callers check the result before using it.
QMessageBox *tst_GameRecordWindow::waitForBox(GameRecordWindow *window, const QString &name)
{
    QMessageBox *box = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        box = window->findChild<QMessageBox *>(name);
        return box && box->isVisible();
    });
    return shown ? box : nullptr;
}

void tst_GameRecordWindow::menuOpensTheRecord()
{
    m_main->mnuGameRecord->trigger();
    GameRecordWindow *window = m_main->gameRecordWindow();
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Game record"));
    // The list starts with an entry for the new game, so after n moves it holds n + 1 entries and
    // move n is at row n.
    QCOMPARE(window->entries->count(), 1);
    QCOMPARE(window->entries->item(0)->text(), QStringLiteral("New game"));

    moveFromRoom(*m_chat, *m_main, 2, 24, 19);
    QCOMPARE(window->entries->count(), 2);
    // Pieces are numbered from 0 in the text: white 8 is slot 20 of the table.
    QCOMPARE(window->entries->item(1)->text(), QStringLiteral("Ruby: white 8, 24 \u2192 19"));
    QCOMPARE(window->entries->currentRow(), 1); // it follows the game
    QCOMPARE(window->board->board().places, m_main->table().board());
}

void tst_GameRecordWindow::stepsThroughTheGame()
{
    moveFromRoom(*m_chat, *m_main, 2, 24, 19);
    moveFromRoom(*m_chat, *m_main, 2, 11, 15);
    // The window is first asked for after both moves: the record has to hold them although it was
    // not on show.
    GameRecordWindow *window = m_main->gameRecordWindow();
    window->show();
    const Positions last = m_main->table().board();
    QCOMPARE(window->board->board().places, last);
    window->cmdFirst->click();
    QCOMPARE(window->board->board().places, BoardGeometry::startingLayout());
    QVERIFY(!window->cmdBack->isEnabled());
    // Three entries, rows 0 to 2: two steps lead from the new game to the last move, where Forward
    // has to be disabled.
    window->cmdForward->click();
    window->cmdForward->click();
    QCOMPARE(window->board->board().places, last);
    QVERIFY(!window->cmdForward->isEnabled());
    window->cmdBack->click();
    // Row 1 is the board after 24-19 and before 11-15, so black 9 is back on 11.
    QCOMPARE(SquareNumbers::locate(window->board->board().places.at(Pieces::Black, 9)).square, 11);
    // While an earlier entry is shown, a new one does not take the board away from it.
    moveFromRoom(*m_chat, *m_main, 2, 22, 18);
    // The new move is at row 3, yet the selection stays at row 1, unlike in menuOpensTheRecord(),
    // where the last entry was selected.
    QCOMPARE(window->entries->currentRow(), 1);
    window->cmdLast->click();
    QCOMPARE(window->board->board().places, m_main->table().board());
}

void tst_GameRecordWindow::exportedGameSetsTheSameBoardOnAnotherCopy()
{
    // Both sides' moves as this copy saw them: white's from the room, black's from the room too
    // (a player on another copy), captures with the taken piece dragged off.
    moveFromRoom(*m_chat, *m_main, 3, 11, 15);
    moveFromRoom(*m_chat, *m_main, 2, 22, 18);
    moveFromRoom(*m_chat, *m_main, 3, 15, 22);
    const PiecePlace dead = SquareNumbers::deadPlace(Pieces::White, 0);
    // The jump 15x22 moves only the black piece; the white one stays on 18 until it is moved too.
    // moveFromRoom() cannot do that, as it places pieces on numbered squares and this one goes
    // beside them. Starting at white's first slot makes slot - 12 the piece number.
    for (int slot = Pieces::PerColour; slot < Pieces::Count; ++slot)
        if (SquareNumbers::locate(m_main->table().board().all()[size_t(slot)]).square == 18)
            m_chat->raiseDataReceived(3, GameMessages::moveMessage(1, qint16(slot - 12), dead.left, dead.top));
    moveFromRoom(*m_chat, *m_main, 2, 23, 19);
    const QString path = m_dir.filePath(QStringLiteral("game.pdn"));
    QVERIFY(m_main->gameRecordWindow()->exportTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // simplified() turns line breaks and runs of spaces into single spaces, so the check does not
    // depend on where the lines are wrapped.
    const QString pdn = QString::fromUtf8(file.readAll()).simplified();
    // Dragging the taken piece off must not appear as a move: it is part of 15x22. The * is PDN's
    // mark for a game without a result.
    QVERIFY2(pdn.contains(QStringLiteral("1. 11-15 22-18 2. 15x22 23-19 *")), qPrintable(pdn));
    QVERIFY(pdn.contains(QStringLiteral("[White \"Ruby\"]")));

    FakeChatControl *otherChat = nullptr;
    std::unique_ptr<Main> other(makeMain(otherChat));
    GameRecordWindow *window = other->gameRecordWindow();
    window->show();
    // The question is answered by the test itself, so importFrom() has to return while the box is
    // still open.
    window->importFrom(path);
    QMessageBox *ask = waitForBox(window, QStringLiteral("importQuestion"));
    QVERIFY(ask);
    QVERIFY(ask->informativeText().contains(QStringLiteral("game.pdn")));
    QVERIFY(ask->informativeText().contains(QStringLiteral("White: Ruby")));
    // Cleared just before the answer, so the calls counted below are those that Yes caused.
    otherChat->clearCalls();
    ask->button(QMessageBox::Yes)->click();

    // PDN names squares and not numbered pieces, so the two boards are compared by squares rather
    // than by each piece's exact place.
    QVERIFY(squaresOf(*other).sameSquares(squaresOf(*m_main)));
    // Sent to the room as a set of positions, as a new game is.
    const QList<FakeChatControl::Call> sent = otherChat->callsTo(ChatMember::SendData);
    // One message carries the whole board; the imported moves are not sent one by one.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].arguments.value(0).toInt(), int(ParticipantRef::WholeRoom));
    const GameMessages::Received positions = GameMessages::classify(sent[0].arguments.value(2).value<DataValue>());
    QCOMPARE(positions.kind, GameMessages::Received::Kind::Positions);
    QCOMPARE(positions.positions, other->table().board());
    QCOMPARE(window->entries->item(window->entries->count() - 1)->text(), QStringLiteral("Position set"));
}

void tst_GameRecordWindow::badFilesSayWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");

    QTest::newRow("empty") << QByteArray() << "The file holds no game.";
    QTest::newRow("unclosed comment") << QByteArray("[Event \"x\"]\n1. 11-15 {oops") << "Line 2: a comment";
    QTest::newRow("bad square") << QByteArray("1. 11-45") << "outside 1-32";
    QTest::newRow("other game") << QByteArray("[GameType \"20\"]") << "GameType 20";
    // This file is well formed and fails only when played: 16 is empty at the start, and neither
    // 11-15 nor 22-18 puts a piece there.
    QTest::newRow("from an empty square") << QByteArray("1. 11-15 22-18 2. 16-19")
                                          << "2. 16-19 cannot be played: no piece stands on 16.";
    // The length is given because the data begins with a NUL, where a conversion without it would
    // stop. The 7 bytes are the six written and the literal's own closing NUL.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{[(", 7) << "Line 1";
    QTest::newRow("too large") << QByteArray(2 * 1024 * 1024, ' ') << "too large";
}

void tst_GameRecordWindow::badFilesSayWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    const QString path = m_dir.filePath(QStringLiteral("bad.pdn"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing writes out what is buffered, so importFrom() reads the complete file.
    file.close();

    GameRecordWindow *window = m_main->gameRecordWindow();
    window->show();
    window->importFrom(path);
    QMessageBox *box = waitForBox(window, QStringLiteral("recordProblem"));
    QVERIFY(box);
    QVERIFY2(box->text().contains(says), qPrintable(box->text()));
    box->close();
    QCOMPARE(m_main->table().board(), BoardGeometry::startingLayout());
    // A file that is refused must not lead to the import question as well.
    QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("importQuestion")));
}

void tst_GameRecordWindow::importAnsweredNoLeavesTheBoard()
{
    const QString path = m_dir.filePath(QStringLiteral("no.pdn"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // White to move with one piece a side, far from the starting layout, so the board check below
    // would notice if the game were set despite the No.
    file.write("[FEN \"W:W21:B1\"]\n1... 21-17 *\n");
    file.close();
    GameRecordWindow *window = m_main->gameRecordWindow();
    window->importFrom(path);
    m_chat->clearCalls();
    QMessageBox *ask = waitForBox(window, QStringLiteral("importQuestion"));
    QVERIFY(ask);
    ask->button(QMessageBox::No)->click();
    QCOMPARE(m_main->table().board(), BoardGeometry::startingLayout());
    QVERIFY(m_chat->callsTo(ChatMember::SendData).isEmpty());
}

// A file's name and the game's tags are the file's words, markup or not: the import question
// and the problem boxes show them as written (a file name cannot hold a slash, so no closing tag).
void tst_GameRecordWindow::wordsFromTheFileStayWords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("says");
    // The game is valid here, so the words have to appear in the question; the other two rows end
    // in the problem box.
    QTest::newRow("the question")
        << "<h1>big.pdn" << QByteArray("[Black \"<i>Opal\"]\n[White \"<b>Ruby\"]\n1. 11-15 *\n")
        << "importQuestion" << QStringList{"<h1>big.pdn\n", "Black: <i>Opal. White: <b>Ruby."};
    QTest::newRow("a file that cannot be read") << "<h1>gone.pdn" << QByteArray() << "recordProblem"
                                                << QStringList{"<h1>gone.pdn could not be read"};
    QTest::newRow("words of a file that is no game")
        << "<h1>odd.pdn" << QByteArray("1. 11-15 <h1>x\n") << "recordProblem"
        << QStringList{"this is no part of a game in PDN: <h1>x"};
}

void tst_GameRecordWindow::wordsFromTheFileStayWords()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, box);
    const QString path = m_dir.filePath(name);
    // The block ends the QFile's life, which closes it and writes the content out before the
    // import. With empty content no file is created, and the import meets a missing one.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    GameRecordWindow *window = m_main->gameRecordWindow();
    window->show();
    window->importFrom(path);
    QMessageBox *shown = waitForBox(window, box);
    QVERIFY(shown);
    const QString text = shownText(shown);
    QFETCH(QStringList, says);
    for (const QString &words : says)
        QVERIFY2(text.contains(words), qPrintable(text));
    shown->close();
}

QTEST_MAIN(tst_GameRecordWindow)
#include "tst_gamerecordwindow.moc"
