/*
 * Plays on the real window while a fake chat control stands in for the room. Moves go in by
 * synthetic mouse drags, direct calls or raised chat data, and come out as piece places, the text
 * of the turn indicator and recorded SendData calls. init() connects the fake before building a
 * new window for each test or row. Most tests compare the places of all 24 pieces before and
 * after, so a piece that moves by mistake is noticed too. Places are in twips of the window's
 * client area, 15 to a pixel.
 */
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/pieces.h"
#include "../board/startinglayout.h"
#include "fakechatcontrol.h"
#include "shownmessage.h"
#include "sync/gamemessages.h"
#include "room/data/chatcodes.h"
#include "shell/boardview.h"
#include "shell/mainwindow.h"
#include "shell/movesound.h"
#include "shell/soundplayer.h"
#include "shell/takebackprompt.h"
#include "toolkit/olecolor.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLabel>
#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>
#include "sync/boardversion.h"
#include "sync/gamemessages.h"

namespace {
// Keeps the sounds it is asked to play.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    // Belongs to the test. The window owns the player, so the player must not be asked to play
    // after this list has gone out of scope.
    QStringList *played;
    explicit RecordingSoundPlayer(QStringList *record) : played(record) {}
    void play(const QString &eventId, const QString &description) override
    {
        // Identifier and description go into one string, which lets moveSound() compare both, and
        // the number of sounds, in a single check.
        played->append(eventId + QStringLiteral(": ") + description);
    }
};

// The places of all pieces as the window shows them.
Positions boardOf(const Main &main)
{
    // The places are converted to the form game messages carry, so that the digest computed from
    // them can be compared with one that was sent.
    Positions positions;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        for (Pieces::Colour colour : {Pieces::Black, Pieces::White}) {
            const QPointF at = main.imgBackGround->place({colour, i});
            positions.at(colour, i) = GameMessages::toPlace(float(at.x()), float(at.y()));
        }
    }
    return positions;
}
} // namespace

// Playing on the real window with a scripted chat control: drag and drop through synthetic mouse
// events (so that the stacking of the controls decides where a drop lands), moves sent, game data
// received, and the catch-up on entering a room.
class tst_Playing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drop_data();
    void drop();
    void pressAndReleaseWithoutMoving();
    void dragShowsAnOutlineAndLeavesThePiece();
    void dropWhileNotConnectedStaysLocal_data();
    void dropWhileNotConnectedStaysLocal();
    void broadcastMove();
    void broadcastMoveWhenSendFails();
    void broadcastMoveWhenStateUnreadable();
    void receiveMove_data();
    void receiveMove();
    void receiveIgnored_data();
    void receiveIgnored();
    void receivePositions();
    void receiveRequest();
    void requestWhileNotConnected();
    void twoRequestsInARow();
    void floodOfRequestsIsCoalesced();
    void requestToTheWholeRoomIsNotAnswered();
    void positionsWhileWaitingForTheBoard_data();
    void positionsWhileWaitingForTheBoard();
    void roomEntered();
    void roomEnteredAlone();
    void roomEnteredWithUnreadableFields();
    void newGame_data();
    void newGame();
    void boardMenu_data();
    void boardMenu();
    void moveSound_data();
    void moveSound();
    void playersAndOutsiders();
    void takebackQuestionShowsTheNicknameAsWritten();

private:
    // Lets data rows name a colour by number, 0 for black and 1 for white, as the messages do.
    static Pieces::Piece piece(int colour, int index) { return {Pieces::colourOf(colour), index}; }
    // Drags the piece with the mouse from where it stands to a point of the window (twips).
    void drag(Pieces::Piece piece, const QPoint &toTwips);
    // The piece's top left corner in twips of the window, not of the picture.
    QPointF place(Pieces::Piece piece) const { return m_main->imgBackGround->place(piece); }
    // Where the piece is drawn, in the window's pixels.
    QRect shownAt(Pieces::Piece piece) const
    {
        // pieceRect() counts from the board's own corner. Adding the board's position works
        // because the board is a direct child of the window.
        return m_main->imgBackGround->pieceRect(piece).translated(m_main->imgBackGround->pos());
    }
    // Black 0 to 11, then white 0 to 11. Tests find a piece in the list at colour x PerColour +
    // index, so the order must not change.
    QList<QPointF> allPlaces() const;

    Main *m_main = nullptr;
    FakeChatControl *m_chat = nullptr;
};

void tst_Playing::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_Playing::init()
{
    m_chat = new FakeChatControl;
    // Set before the window is built, and no state change is raised. Tests that alter this value
    // later rely on the window reading it when it needs it.
    m_chat->state = ChatState::Connected;
    m_main = new Main(m_chat);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_Playing::cleanup()
{
    // Deletes the window alone; the fake was handed to it in init() and must not be used
    // afterwards.
    delete m_main;
}

// Presses in the middle of the piece, moves in two steps and releases at the target. All events go
// to the board, as a pressed widget keeps receiving the mouse, and their positions may lie outside
// it, for example over the top bar.
void tst_Playing::drag(Pieces::Piece source, const QPoint &toTwips)
{
    BoardPicture *board = m_main->imgBackGround;
    // A piece is 22 pixels wide, so 11 is its middle.
    const QPoint grab = board->pieceRect(source).topLeft() + QPoint(11, 11);
    const QPoint target(Twips::toPixels(toTwips.x()), Twips::toPixels(toTwips.y()));
    QTest::mousePress(board, Qt::LeftButton, {}, grab);
    // The target is known in window pixels and the grab point in board pixels. Both are brought to
    // the window to find the midpoint, and the result is mapped back to the board.
    QTest::mouseMove(board, board->mapFrom(m_main, (board->mapTo(m_main, grab) + target) / 2));
    QTest::mouseMove(board, board->mapFrom(m_main, target));
    QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFrom(m_main, target));
}

QList<QPointF> tst_Playing::allPlaces() const
{
    QList<QPointF> places;
    // Colour is the outer loop, which gives the order the index formula in drop() and
    // receiveMove() needs.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Pieces::PerColour; ++i)
            places.append(place(piece(c, i)));
    return places;
}

void tst_Playing::drop_data()
{
    // The drop point is in twips of the window's client area; the picture lies at (30, 450).
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPointF>("place");
    // The middle of row r, column c. cell(3, 3) is (1920, 2340), and a piece of 330 centred in a
    // square of 540 leaves 105 on each side, so it comes to rest at (1755, 2175).
    const auto cell = [](int r, int c) { return QPoint(30 + 540 * c + 270, 450 + 540 * r + 270); };
    QTest::newRow("empty playing square 3,3") << 0 << 8 << cell(3, 3) << true << QPointF(1755, 2175);
    // The point (1720, 3620) is inside square 5,3 but beside the piece standing there. The drop is
    // accepted and centred, although the square is occupied.
    QTest::newRow("white 7 to the margin of occupied 5,3") << 1 << 7 << cell(5, 3) + QPoint(-200, 200) << true << QPointF(1755, 3255);
    QTest::newRow("white 7 to 4,2") << 1 << 7 << cell(4, 2) << true << QPointF(1215, 2715);
    QTest::newRow("margin of an occupied cell") << 0 << 8 << QPoint(30 + 540 * 2 + 20, 450 + 20) << true << QPointF(1215, 555);
    // The starting layout puts black 0 at (150, 570), 120 from the square's corner. A drop centres
    // it at 105, so it shifts to (135, 555) on its own square.
    QTest::newRow("margin of its own cell re-centres") << 0 << 0 << QPoint(30 + 20, 450 + 20) << true << QPointF(135, 555);
    // The rows from here to the outer border lie on or beside squares that are not for play. The
    // blockers leave the grid lines uncovered, so a drop there reaches the board, and still it is
    // refused.
    QTest::newRow("blocker over a non-playing square") << 0 << 8 << cell(3, 2) << false << QPointF();
    QTest::newRow("grid line left of a non-playing square") << 0 << 8 << QPoint(30 + 540 * 2, 450 + 540 * 3 + 270) << false << QPointF();
    QTest::newRow("grid line on top of a non-playing square") << 0 << 8 << QPoint(30 + 540 * 2 + 270, 450 + 540 * 3) << false << QPointF();
    QTest::newRow("board's outer border beside 1,0") << 0 << 8 << QPoint(30, 450 + 540 + 270) << false << QPointF();
    // A drop on the drawn piece itself is refused, unlike one on the margin around it: white
    // stands here with its corner at (1230, 3795), and 165 is half its size.
    QTest::newRow("another piece") << 0 << 8 << QPoint(1230 + 165, 3795 + 165) << false << QPointF();
    QTest::newRow("caption Dead Black Checkers") << 1 << 0 << QPoint(5400, 800) << false << QPointF();
    QTest::newRow("red band of row 0") << 1 << 0 << QPoint(4400, 500) << false << QPointF();
    QTest::newRow("top 75 twips of row 1 under the cover") << 1 << 0 << QPoint(5000, 450 + 540 + 45) << false << QPointF();
    QTest::newRow("caption Dead White Checkers") << 0 << 0 << QPoint(5400, 2900) << false << QPointF();
    // Right of the eight columns the same grid goes on for captured pieces. Column 9, row 2 gives
    // 30 + 9 x 540 + 105 = 4995 and 450 + 2 x 540 + 105 = 1635.
    QTest::newRow("upper dead-piece area") << 0 << 0 << QPoint(30 + 540 * 9 + 270, 450 + 540 * 2 + 270) << true << QPointF(4995, 1635);
    QTest::newRow("lower dead-piece area, red margin") << 1 << 0 << QPoint(30 + 540 * 10 + 30, 450 + 540 * 7 + 30) << true << QPointF(5535, 4335);
    QTest::newRow("board's right edge counts as column 8") << 1 << 3 << QPoint(30 + 4320 + 15, 450 + 540 * 6 + 270) << true << QPointF(4455, 3795);
    // 6450 / 540 is 11.9, so the point still belongs to column 11, the last one: 30 + 11 x 540 +
    // 105 = 6075.
    QTest::newRow("column 11") << 0 << 1 << QPoint(30 + 6450, 450 + 540 * 2 + 270) << true << QPointF(6075, 1635);
    // 4325 / 540 is just over 8, one row too many. The row is held at 7, which gives 450 + 7 x 540
    // + 105 = 4335.
    QTest::newRow("bottom border line counts as row 7") << 0 << 1 << QPoint(30 + 540 * 9 + 270, 450 + 4320 + 5) << true << QPointF(4995, 4335);
    QTest::newRow("chat pane") << 0 << 8 << QPoint(1000, 5200) << false << QPointF();
    QTest::newRow("a button of the top bar") << 0 << 8 << QPoint(2500, 200) << false << QPointF();
    QTest::newRow("window background") << 0 << 8 << QPoint(10, 300) << false << QPointF();
}

// Follows one drag to its end: the places, the message sent and the turn indicator. A refused drop
// must leave all three as they were.
void tst_Playing::drop()
{
    QFETCH(int, colour);
    QFETCH(int, index);
    QFETCH(QPoint, to);
    QFETCH(bool, accepted);
    QFETCH(QPointF, place);
    const Pieces::Piece source = piece(colour, index);
    const QList<QPointF> before = allPlaces();
    drag(source, to);

    QList<QPointF> expected = before;
    if (accepted)
        expected[colour * Pieces::PerColour + index] = place;
    // The whole list is compared, so a drop that disturbs any other piece fails even if the
    // dragged one is right.
    QCOMPARE(allPlaces(), expected);

    const auto sent = m_chat->callsTo(ChatMember::SendData);
    if (!accepted) {
        QVERIFY(sent.isEmpty());
        QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Up to you!"));
        return;
    }
    // One drop makes one message, addressed to the whole room and not to a single member.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].arguments[0].toInt(), ParticipantRef::WholeRoom);
    QCOMPARE(sent[0].arguments[1].toInt(), DataScope::Room);
    // The five elements every copy reads, then this copy's board stamp after the move.
    const DataValue move = sent[0].arguments[2].value<DataValue>();
    QCOMPARE(move.type(), DataValue::Type::Int16Array);
    // Kind 0 marks a move, followed by colour, index, left and top. The expected places are
    // narrowed to 16 bits, since that is the size of the elements sent.
    QCOMPARE(move.elements().mid(0, 5), (QVector<qint32>{0, colour, index, qint32(qint16(place.x())),
                                                        qint32(qint16(place.y()))}));
    // Five elements for the move, two for the board stamp and two for the crowns.
    QCOMPARE(move.count(), 9);
    // The first half of the stamp is 1 after the first move of a new window; its second half is
    // the digest of the board.
    QCOMPARE(move.element(5), 1);
    // The element is signed while the digest is not, so it is turned back to quint16 before
    // comparing. The digest is taken from the window after the drop, which shows that the message
    // describes the new board.
    QCOMPARE(quint16(*move.element(6)), BoardVersion::digest(boardOf(*m_main)));
    QCOMPARE(move.element(7), 0); // no crowns, black's and white's
    QCOMPARE(move.element(8), 0);
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("No"));
}

void tst_Playing::pressAndReleaseWithoutMoving()
{
    BoardPicture *board = m_main->imgBackGround;
    const QList<QPointF> before = allPlaces();
    // A click without movement is no drop. The piece is not even centred on its square, which a
    // real drop there would do.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->pieceRect(piece(0, 9)).topLeft() + QPoint(11, 11));
    QCOMPARE(allPlaces(), before);
    QVERIFY(m_chat->calls.isEmpty());
}

void tst_Playing::dragShowsAnOutlineAndLeavesThePiece()
{
    const Pieces::Piece source = piece(1, 4);
    BoardPicture *board = m_main->imgBackGround;
    // The corner is kept twice, in window and in board pixels: the outline is a child of the
    // window, while the mouse events are sent to the board.
    const QPoint start = shownAt(source).topLeft();
    const QPoint inBoard = board->pieceRect(source).topLeft(); // the piece's corner on the board
    QTest::mousePress(board, Qt::LeftButton, {}, inBoard + QPoint(5, 5));
    QVERIFY(board->isDragging());
    // The press was 5 pixels inside the piece, so moving to (60, -40) shifts the corner by (55,
    // -45), the offset expected of the outline below.
    QTest::mouseMove(board, inBoard + QPoint(60, -40));
    QCOMPARE(shownAt(source).topLeft(), start);
    // The outline has the piece's size and follows the pointer.
    QWidget *outline = nullptr;
    // The outline has no accessor here. It is recognised as the visible direct child of the window
    // that lets mouse events through.
    for (QWidget *w : m_main->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->isVisible())
            outline = w;
    QVERIFY(outline);
    QCOMPARE(outline->size(), shownAt(source).size());
    QCOMPARE(outline->pos(), start + QPoint(55, -45));
    QTest::mouseRelease(board, Qt::LeftButton, {}, inBoard + QPoint(60, -40));
    QVERIFY(!board->isDragging());
}

void tst_Playing::dropWhileNotConnectedStaysLocal_data()
{
    QTest::addColumn<qint16>("state");
    QTest::newRow("disconnected") << qint16(ChatState::Disconnected);
    QTest::newRow("connecting") << qint16(ChatState::Connecting);
}

void tst_Playing::dropWhileNotConnectedStaysLocal()
{
    QFETCH(qint16, state);
    // Just the fake's value changes and the window is not told. The drop below stays local, so the
    // state is read from the chat control at the moment of the move.
    m_chat->state = state;
    drag(piece(0, 8), QPoint(30 + 540 * 3 + 270, 450 + 540 * 3 + 270));
    QCOMPARE(place(piece(0, 8)), QPointF(1755, 2175));
    QVERIFY(m_chat->callsTo(ChatMember::SendData).isEmpty());
    // The indicator changes with a move that was sent. One that stays on this board leaves the
    // turn with us.
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Up to you!"));
    QCOMPARE(OleColor::backColor(m_main->lblYourTurn), OleColor::PaleYellow);
}

void tst_Playing::broadcastMove()
{
    // Arguments go out unchanged, even ones no piece has.
    m_main->BroadcastMove(5, 20, 1755, 3255);
    const auto sent = m_chat->callsTo(ChatMember::SendData);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].arguments[2].value<DataValue>().elements().mid(0, 5),
             (QVector<qint32>{0, 5, 20, 1755, 3255}));
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("No"));
    QCOMPARE(OleColor::backColor(m_main->lblYourTurn), OleColor::StateRed);
}

// A failed send is attempted once and not repeated, and the turn indicator keeps its text, because
// the others have not seen the move.
void tst_Playing::broadcastMoveWhenSendFails()
{
    // Members listed here report failure when used. The fake still records the attempt, so it can
    // be counted.
    m_chat->failing = {ChatMember::SendData};
    m_main->BroadcastMove(1, 7, 1755, 3255);
    QCOMPARE(m_chat->callsTo(ChatMember::SendData).size(), 1);
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Up to you!"));
}

void tst_Playing::broadcastMoveWhenStateUnreadable()
{
    m_chat->state = ChatState::Disconnected;
    // The value says disconnected, but reading it fails. The move is sent all the same: an unknown
    // state does not count as being out of the room.
    m_chat->failing = {ChatMember::ConnectionState};
    m_main->BroadcastMove(1, 7, 1755, 3255);
    QCOMPARE(m_chat->callsTo(ChatMember::SendData).size(), 1);
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("No"));
}

void tst_Playing::receiveMove_data()
{
    QTest::addColumn<DataValue>("data");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("place");
    QTest::newRow("white 7") << DataValue::int16Array({0, 1, 7, 1755, 3255}) << 1 << 7 << QPointF(1755, 3255);
    // Colours other than 0 are not refused. Here 5 is read as white, so the row expects the same
    // result as the one before.
    QTest::newRow("colour 5 is white") << DataValue::int16Array({0, 5, 7, 1755, 3255}) << 1 << 7 << QPointF(1755, 3255);
    // Elements after the fifth do not spoil a move. (500, 600) is no square's centre either: a
    // received place is used as it comes and not moved to the grid.
    QTest::newRow("black 3, extra elements") << DataValue::int16Array({0, 0, 3, 500, 600, 9}) << 0 << 3 << QPointF(500, 600);
}

void tst_Playing::receiveMove()
{
    QFETCH(DataValue, data);
    QFETCH(int, colour);
    QFETCH(int, index);
    QFETCH(QPointF, place);
    QList<QPointF> expected = allPlaces();
    expected[colour * Pieces::PerColour + index] = place;
    // The number is the sender's participant id. raiseDataReceived() gives no word on whom the
    // data was addressed to.
    m_chat->raiseDataReceived(42, data);
    QCOMPARE(allPlaces(), expected);
    QCOMPARE(shownAt(piece(colour, index)).topLeft(), QPoint(Twips::toPixels(place.x()), Twips::toPixels(place.y())));
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Yes"));
    QCOMPARE(OleColor::backColor(m_main->lblYourTurn), OleColor::StateGreen);
    // Taking in a move must not cause a call of our own. If it did, two windows could answer each
    // other without end.
    QVERIFY(m_chat->calls.isEmpty());
}

void tst_Playing::receiveIgnored_data()
{
    QTest::addColumn<DataValue>("data");
    // Indices run from 0 to 11, so 12 is the first that names no piece.
    QTest::newRow("index 12") << DataValue::int16Array({0, 0, 12, 500, 500});
    QTest::newRow("off the board picture") << DataValue::int16Array({0, 0, 0, -1000, 30000});
    QTest::newRow("four elements") << DataValue::int16Array({0, 0, 3, 500});
    // The contents would be a valid move, but the array does not count its elements from 0, and
    // that alone rules it out.
    QTest::newRow("lower bound 1") << DataValue::int16Array({0, 0, 3, 500, 600}, 1);
    QTest::newRow("kind 1 array") << DataValue::int16Array({1, 0, 3, 500, 600});
    QTest::newRow("kind 4 array") << DataValue::int16Array({4, 0, 3, 500, 600});
    QTest::newRow("positions with 48 elements") << DataValue::int16Array(QVector<qint16>(48, 100) << 0);
    // The same five values as an accepted move, in 32-bit elements. The type is part of the
    // format, not just the numbers.
    QTest::newRow("32-bit move") << DataValue::int32Array({0, 1, 7, 1755, 3255});
    // A request for the board is the number 1 in 16 bits. This and the next two rows each change
    // either its width or its value.
    QTest::newRow("32-bit 1") << DataValue::int32(1);
    QTest::newRow("16-bit 0") << DataValue::int16(0);
    QTest::newRow("16-bit 2") << DataValue::int16(2);
    QTest::newRow("text") << DataValue::text(QStringLiteral("0 1 7 1755 3255"));
}

void tst_Playing::receiveIgnored()
{
    QFETCH(DataValue, data);
    const QList<QPointF> before = allPlaces();
    m_chat->raiseDataReceived(42, data);
    QCOMPARE(allPlaces(), before);
    // A message that is not understood must leave no trace: no piece moves, the indicator keeps
    // its text and no call is made.
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Up to you!"));
    QVERIFY(m_chat->calls.isEmpty());
}

void tst_Playing::receivePositions()
{
    m_main->BroadcastMove(0, 0, 1, 1); // the indicator reads "No" and must stay so
    m_chat->clearCalls();
    // One element for the kind, 48 for the places, and one more at the end that has to be
    // tolerated.
    QVector<qint16> e(50);
    e[0] = 2;
    // Each element holds its own index plus 1000, so a place read from the wrong position shows at
    // once which element was used.
    for (int i = 1; i < 50; ++i)
        e[i] = qint16(1000 + i);
    m_chat->raiseDataReceived(42, DataValue::int16Array(e));
    for (int i = 0; i < Pieces::PerColour; ++i) {
        // Black i is at elements 2i + 1 and 2i + 2, white i at 2i + 25 and 2i + 26. For i = 11
        // white ends at 48, the last place.
        QCOMPARE(place(piece(0, i)), QPointF(1000 + 2 * i + 1, 1000 + 2 * i + 2));
        QCOMPARE(place(piece(1, i)), QPointF(1000 + 2 * i + 25, 1000 + 2 * i + 26));
    }
    // A whole board is not a move by the other side, so it does not pass the turn.
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("No"));
    // Taken as an answer (the fake cannot say to whom they were sent), the positions draw one
    // line at most: the announcement of the board they made.
    QVERIFY(m_chat->calls.size() <= 1);
    for (const FakeChatControl::Call &call : m_chat->calls)
        QCOMPARE(call.arguments.value(2).value<DataValue>().element(0), std::optional<qint32>(GameMessages::AnnouncementKind));
}

void tst_Playing::receiveRequest()
{
    // Black 3 moved on this board only, while out of the room: the answer is the board as it
    // stands, not as it started.
    const qint16 state = m_chat->state;
    // Out of the room for one drop, so that it changes this board and sends nothing.
    m_chat->state = ChatState::Disconnected;
    // Counted from the picture's corner: column 1, row 3, which comes to rest at (675, 2175), the
    // values found in elements 7 and 8 below.
    m_main->imgBackGround->DragDrop(piece(0, 3), 540 * 1 + 270, 540 * 3 + 270);
    m_chat->state = state;
    m_chat->calls.clear();
    m_chat->raiseDataReceived(42, DataValue::int16(1));
    const auto sent = m_chat->callsTo(ChatMember::SendData);
    QCOMPARE(sent.size(), 1);
    // The answer goes back to the member who asked and to nobody else.
    QCOMPARE(sent[0].arguments[0].toInt(), 42);
    QCOMPARE(sent[0].arguments[1].toInt(), DataScope::Participant);
    const DataValue v = sent[0].arguments[2].value<DataValue>();
    QCOMPARE(v.type(), DataValue::Type::Int16Array);
    // 49 elements every copy reads, then the board stamp and the crowns, then the mark of a board
    // that no member sent: this copy was never sent the room's.
    QCOMPARE(v.count(), 54);
    QCOMPARE(v.element(53), 1);
    // Still 0, although a piece has moved: the drop made out of the room did not raise this
    // number, while the digest in the next element does describe the changed board.
    QCOMPARE(v.element(49), 0);
    QCOMPARE(quint16(*v.element(50)), BoardVersion::digest(boardOf(*m_main)));
    QCOMPARE(v.element(0), 2);
    QCOMPARE(v.element(1), 150);  // black 0
    QCOMPARE(v.element(2), 570);
    QCOMPARE(v.element(7), 675);  // black 3, moved
    QCOMPARE(v.element(8), 2175);
    QCOMPARE(v.element(25), 690); // white 0
    QCOMPARE(v.element(26), 4335);
    QCOMPARE(v.element(48), 3255); // white 11 top
    // Sending the board is no move, so the turn stays with us.
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Up to you!"));
}

void tst_Playing::requestWhileNotConnected()
{
    // A request that arrives while the connection is still being made is left without an answer.
    m_chat->state = ChatState::Connecting;
    m_chat->raiseDataReceived(42, DataValue::int16(1));
    QVERIFY(m_chat->callsTo(ChatMember::SendData).isEmpty());
}

void tst_Playing::twoRequestsInARow()
{
    m_chat->raiseDataReceived(42, DataValue::int16(1));
    // White 0 moves between the two requests. The second answer must show 2295 where the first had
    // 690, which proves that each one is read from the board when it is made.
    m_chat->raiseDataReceived(43, DataValue::int16Array({0, 1, 0, 2295, 2715}));
    m_chat->raiseDataReceived(44, DataValue::int16(1));
    const auto sent = m_chat->callsTo(ChatMember::SendData);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].arguments[0].toInt(), 42);
    QCOMPARE(sent[1].arguments[0].toInt(), 44);
    QCOMPARE(sent[0].arguments[2].value<DataValue>().element(25), 690);
    QCOMPARE(sent[1].arguments[2].value<DataValue>().element(25), 2295);
    QCOMPARE(sent[1].arguments[2].value<DataValue>().element(26), 2715);
}

// A member that asks again and again gets one answer at once and one more when the gap is over,
// with the board as it is then; another member is answered as before.
void tst_Playing::floodOfRequestsIsCoalesced()
{
    // Picks the answers by addressee, since the record mixes those for members 42 and 43.
    const auto answersTo = [this](qint32 id) {
        QList<DataValue> got;
        for (const auto &call : m_chat->callsTo(ChatMember::SendData))
            if (call.arguments[0].toInt() == id)
                got.append(call.arguments[2].value<DataValue>());
        return got;
    };
    // Forty requests without a pause: the first is answered at once, and the other 39 share one
    // later answer.
    for (int i = 0; i < 40; ++i)
        m_chat->raiseDataReceived(42, DataValue::int16(1));
    m_chat->raiseDataReceived(43, DataValue::int16(1));
    QCOMPARE(answersTo(42).size(), 1);
    QCOMPARE(answersTo(43).size(), 1);
    // The board changes while the later requests wait.
    m_chat->raiseDataReceived(44, DataValue::int16Array({0, 1, 0, 2295, 2715}));
    // The second answer is due when the gap ends. The extra two seconds leave room for a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(answersTo(42).size(), 2, BoardKeeper::kAnswerGapMs + 2000);
    QCOMPARE(answersTo(42).at(1).element(25), 2295);
    QCOMPARE(answersTo(42).at(1).element(26), 2715);
    // Waits for longer than another gap to show that the waiting requests were used up by one
    // answer and did not leave a third behind.
    QTest::qWait(BoardKeeper::kAnswerGapMs + 500);
    QCOMPARE(answersTo(42).size(), 2);
    QCOMPARE(answersTo(43).size(), 1);
    // Once the gap is over, a new request is answered at once.
    m_chat->raiseDataReceived(42, DataValue::int16(1));
    QCOMPARE(answersTo(42).size(), 3);
}

void tst_Playing::requestToTheWholeRoomIsNotAnswered()
{
    // The signal is emitted by hand because the scope is what matters here, and
    // raiseDataReceived() does not set one.
    emit m_chat->DataReceived(42, DataValue::int16(1), QVariant(qint16(DataScope::Room)));
    // Leaves time for a delayed answer. Without the wait, one that came late would go unnoticed.
    QTest::qWait(100);
    QVERIFY(m_chat->callsTo(ChatMember::SendData).isEmpty());
    emit m_chat->DataReceived(42, DataValue::int16(1), QVariant(qint16(DataScope::Participant)));
    QCOMPARE(m_chat->callsTo(ChatMember::SendData).size(), 1);
}

void tst_Playing::positionsWhileWaitingForTheBoard_data()
{
    QTest::addColumn<qint32>("sender");
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("moveStands");
    // The member asked answers with its board, read before the move reached it: the move that
    // came meanwhile is applied again on top.
    QTest::newRow("the answer, to us alone") << 11 << int(DataScope::Participant) << true;
    // A member starts a new game after the move: every copy lays out the starting layout, and
    // the move is over.
    QTest::newRow("a new game, to the room") << 12 << int(DataScope::Room) << false;
}

// Enters a room, lets a move arrive before the requested board, then delivers the board. Whether
// the move survives depends on who sent the board and to whom.
void tst_Playing::positionsWhileWaitingForTheBoard()
{
    QFETCH(qint32, sender);
    QFETCH(int, scope);
    QFETCH(bool, moveStands);
    const QList<QPointF> start = allPlaces();
    m_chat->participantCount = 3;
    m_chat->ownParticipantID = 7;
    // Same order as a real entry: the list is reset, the members are added, and then the room is
    // entered. The member to ask is chosen from that list.
    m_chat->raiseEntryReset();
    for (qint32 id : {7, 11, 12})
        m_chat->raiseParticipantAdded(id);
    m_chat->raiseRoomEntered(); // asks 11
    QVERIFY(m_main->table().waitingForAnswer());

    // The move is applied at once, even though the board is still awaited.
    m_chat->raiseDataReceived(12, DataValue::int16Array({0, 1, 0, 2295, 2715}));
    QCOMPARE(place(piece(1, 0)), QPointF(2295, 2715));
    // The braces make a list with one element, the kind 2; parentheses would make two zeros. The
    // places follow in the order of allPlaces(), which is the order of the message.
    QVector<qint16> layout{2};
    for (const QPointF &p : start)
        layout << qint16(p.x()) << qint16(p.y());
    emit m_chat->DataReceived(sender, DataValue::int16Array(layout), QVariant(qint16(scope)));

    QList<QPointF> expected = start;
    // PerColour is the position of white 0, the first piece after the twelve black ones.
    if (moveStands)
        expected[Pieces::PerColour] = QPointF(2295, 2715);
    QCOMPARE(allPlaces(), expected);
    // The wait is over in both cases, so a later board is no longer taken as the awaited answer.
    QVERIFY(!m_main->table().waitingForAnswer());
}

void tst_Playing::roomEntered()
{
    m_chat->topic = QStringLiteral("friendly games");
    m_chat->userName = QStringLiteral("Player1_");
    m_chat->roomPath = QStringLiteral("//127.0.0.1:6667/#Checkers");
    m_chat->participantCount = 3;
    m_chat->ownParticipantID = 7;
    m_chat->raiseEntryReset();
    m_chat->raiseParticipantAdded(7, QStringLiteral("Player1_"));
    m_chat->raiseParticipantAdded(11, QStringLiteral("a"));
    m_chat->raiseParticipantAdded(12, QStringLiteral("b"));
    const QList<QPointF> before = allPlaces();
    m_chat->raiseRoomEntered();
    QCOMPARE(m_main->txtTopic->text(), QStringLiteral("friendly games"));
    QCOMPARE(m_main->lblUserName->text(), QStringLiteral("Player1_"));
    QCOMPARE(m_main->lblRoomPath->text(), QStringLiteral("//127.0.0.1:6667/#Checkers"));
    const auto sent = m_chat->callsTo(ChatMember::SendData);
    QCOMPARE(sent.size(), 1);
    // Our own id, 7, is first in the list and is passed over; the next member, 11, is asked.
    QCOMPARE(sent[0].arguments[0].toInt(), 11);
    QCOMPARE(sent[0].arguments[1].toInt(), DataScope::Participant);
    // The request is the 16-bit number 1, the same value receiveRequest() hands in from the other
    // side.
    QCOMPARE(sent[0].arguments[2].value<DataValue>(), DataValue::int16(1));
    QCOMPARE(allPlaces(), before); // entering does not reset the board
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Up to you!"));
}

void tst_Playing::roomEnteredAlone()
{
    m_chat->participantCount = 1;
    m_chat->raiseEntryReset();
    m_chat->raiseParticipantAdded(1);
    m_chat->raiseRoomEntered();
    // With nobody else there is no one to ask, yet the entry counts as done, so the window does
    // not go on waiting to enter.
    QVERIFY(m_main->table().catchUp().enteredRoom());
    QVERIFY(m_chat->callsTo(ChatMember::SendData).isEmpty());
}

void tst_Playing::roomEnteredWithUnreadableFields()
{
    m_main->txtTopic->setText(QStringLiteral("typed"));
    m_main->lblUserName->setText(QStringLiteral("before"));
    m_chat->roomPath = QStringLiteral("//h/#r");
    // Topic, user name and member count cannot be read, while the room path can. The failed fields
    // keep their old text, and the path is still updated.
    m_chat->failing = {ChatMember::Topic, ChatMember::UserName, ChatMember::ParticipantCount};
    m_chat->raiseParticipantAdded(11);
    m_chat->raiseParticipantAdded(1);
    m_chat->raiseRoomEntered();
    QCOMPARE(m_main->txtTopic->text(), QStringLiteral("typed"));
    QCOMPARE(m_main->lblUserName->text(), QStringLiteral("before"));
    QCOMPARE(m_main->lblRoomPath->text(), QStringLiteral("//h/#r"));
    const auto sent = m_chat->callsTo(ChatMember::SendData);
    QCOMPARE(sent.size(), 1); // an unknown count still asks
    QCOMPARE(sent[0].arguments[0].toInt(), 11);
}

// Each way of answering the question, in and out of a room. A "yes" lays out the board in any
// state, but the new game is sent just when connected.
void tst_Playing::newGame_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("answer"); // how the question is answered
    QTest::addColumn<QString>("focus");  // where the focus is when Ctrl+N is pressed
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<bool>("sent");
    const int on = ChatState::Connected, off = ChatState::Disconnected,
              connecting = ChatState::Connecting;
    QTest::newRow("in a room, Enter") << on << "Enter" << "board" << true << true;
    QTest::newRow("in a room, Yes") << on << "Yes" << "board" << true << true;
    QTest::newRow("in a room, focus in the topic box") << on << "Enter" << "txtTopic" << true << true;
    QTest::newRow("in a room, Esc") << on << "Esc" << "board" << false << false;
    QTest::newRow("in a room, No") << on << "No" << "board" << false << false;
    QTest::newRow("not in a room") << off << "Enter" << "board" << true << false;
    QTest::newRow("while entering") << connecting << "Yes" << "board" << true << false;
    QTest::newRow("not in a room, Esc") << off << "Esc" << "board" << false << false;
}

// Starts from a game with moves on both sides, asks for a new game with the keyboard and answers
// the question. The board must not change until then.
void tst_Playing::newGame()
{
    QFETCH(int, state);
    QFETCH(QString, answer);
    QFETCH(QString, focus);
    QFETCH(bool, laidOut);
    QFETCH(bool, sent);

    // A game under way: a piece moved and captured, the turn indicator on "Yes".
    drag(piece(0, 9), {30 + 540 * 3 + 270, 450 + 540 * 3 + 270});
    drag(piece(1, 4), {30 + 540 * 9 + 270, 450 + 540 * 2 + 270});
    // A received move puts the indicator on "Yes", a text that a new window does not have, so a
    // reset of it would be seen.
    m_chat->raiseDataReceived(2, GameMessages::moveMessage(1, 8, 1215, 2715));
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Yes"));
    const QList<QPointF> during = allPlaces();
    QList<QPointF> start;
    for (const auto &p : StartingLayout::Black)
        start.append(QPointF(p[0], p[1]));
    for (const auto &p : StartingLayout::White)
        start.append(QPointF(p[0], p[1]));
    // Guards the test itself: if the moves had changed nothing, laying out the board could not be
    // observed.
    QVERIFY(during != start);

    // The fake's value decides whether the game is sent, and SetState() brings the window's
    // controls into line. Its own recorded call is cleared next.
    m_chat->state = qint16(state);
    m_main->SetState(qint16(state));
    m_chat->clearCalls();
    QWidget *focused = focus == QLatin1String("txtTopic") ? static_cast<QWidget *>(m_main->txtTopic)
                                                          : m_main->imgBackGround;
    // The board may not accept the focus at all. In that case it stays where it was, and the
    // shortcut must work from there.
    if (focused->focusPolicy() != Qt::NoFocus)
        focused->setFocus();
    QTest::keyClick(m_main, Qt::Key_N, Qt::ControlModifier);
    auto *question = m_main->findChild<QMessageBox *>(QStringLiteral("newGameQuestion"));
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(allPlaces(), during); // nothing before the answer
    // Turns null when the box is deleted. Waiting for that shows the answer has been handled
    // completely and no old question is left behind.
    QPointer<QMessageBox> guard(question);
    if (answer == QLatin1String("Enter"))
        QTest::keyClick(question, Qt::Key_Return);
    else if (answer == QLatin1String("Esc"))
        QTest::keyClick(question, Qt::Key_Escape);
    else
        question->button(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
    QTRY_VERIFY(!guard);

    QCOMPARE(allPlaces(), laidOut ? start : during);
    QCOMPARE(m_main->lblYourTurn->text(), QStringLiteral("Yes")); // as it was
    const auto calls = m_chat->callsTo(ChatMember::SendData);
    // At most one message. Refusing the new game, or agreeing to it outside a room, sends nothing.
    QCOMPARE(calls.size(), sent ? 1 : 0);
    if (!sent)
        return;
    QCOMPARE(calls[0].arguments[0].toInt(), int(ParticipantRef::WholeRoom));
    QCOMPARE(calls[0].arguments[1].toInt(), int(DataScope::Room));
    const DataValue value = calls[0].arguments[2].value<DataValue>();
    // The places every copy reads, then the stamp that puts the new game ahead of the game
    // before, and its crowns (none).
    QCOMPARE(value.count(), GameMessages::PositionsElements + GameMessages::StampElements + GameMessages::CrownsElements);
    // The message is read back by the same function that sorts incoming data, so this also shows
    // that a receiver would take it as positions with a stamp.
    const GameMessages::Received received = GameMessages::classify(value);
    QCOMPARE(received.kind, GameMessages::Received::Kind::Positions);
    QVERIFY(received.stamp);
    QVERIFY(received.crowns && received.crowns->isEmpty());
    QList<QPointF> carried;
    for (const PiecePlace &p : received.positions.all())
        carried.append(QPointF(p.left, p.top));
    QCOMPARE(carried, start);
}

void tst_Playing::boardMenu_data()
{
    // A right click at a point of the window (twips), and whether the board's menu opens.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("menu");
    QTest::newRow("on a piece") << QPoint(150 + 165, 570 + 165) << true;
    QTest::newRow("on a blocker") << QPoint(30 + 540 + 270, 450 + 270) << true;
    QTest::newRow("on an empty square") << QPoint(30 + 540 * 2 + 270, 450 + 540 * 3 + 270) << true;
    QTest::newRow("on a caption cover") << QPoint(5000, 750) << true;
    QTest::newRow("on the dead-piece area") << QPoint(5000, 1500) << true;
    QTest::newRow("on the chat pane") << QPoint(1000, 5500) << false;
    QTest::newRow("on the turn indicator") << QPoint(1500, 150) << false;
}

void tst_Playing::boardMenu()
{
    QFETCH(QPoint, at);
    QFETCH(bool, menu);
    const QPoint inWindow(Twips::toPixels(at.x()), Twips::toPixels(at.y()));
    // The event is sent to the topmost widget at the point, as the system would do. Blockers and
    // covers must therefore open the board's menu too, not just the board.
    QWidget *under = m_main->childAt(inWindow);
    QVERIFY(under);
    const QPoint local = under->mapFrom(m_main, inWindow);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, under->mapToGlobal(local));
    QApplication::sendEvent(under, &event);

    // The menu is open and sendEvent() has already returned, so it does not block; the popup can
    // be examined here.
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu) {
        // Another control may open a menu of its own. What matters is that it is not the board's,
        // and it is closed to leave nothing open for the next row.
        QVERIFY(!popup || popup->objectName() != QLatin1String("boardMenu"));
        if (popup)
            popup->close();
        return;
    }
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("boardMenu"));
    QList<QAction *> actions = popup->actions();
    // The second test is reached just when the board itself was hit, as local is in the
    // coordinates of the widget under the pointer and pieceAt() needs the board's.
    if (under == m_main->imgBackGround && m_main->imgBackGround->pieceAt(local)) {
        // Over a piece on the board, a separator and its crown come last.
        QCOMPARE(actions.size(), 8);
        QVERIFY(actions.value(6)->isSeparator());
        QCOMPARE(actions.value(7)->objectName(), QStringLiteral("mnuCrown"));
        actions = actions.mid(0, 6);
    }
    QCOMPARE(actions.size(), 6);
    QCOMPARE(actions[0], m_main->mnuNewGame);
    QCOMPARE(actions[1], m_main->boardView().flipAction());
    QCOMPARE(actions[2], m_main->takeback().action());
    QVERIFY(actions[3]->isSeparator());
    QCOMPARE(actions[4], m_main->moveSound().action());
    QVERIFY(actions[4]->isCheckable() && actions[4]->isChecked()); // on by default
    QCOMPARE(actions[5], m_main->mnuGameRecord);
    QCOMPARE(m_main->mnuGameRecord->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QCOMPARE(m_main->mnuNewGame->text(), QStringLiteral("New game"));
    QCOMPARE(m_main->mnuNewGame->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(m_main->boardView().flipAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // Choosing it asks first.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(m_main->findChild<QMessageBox *>(QStringLiteral("newGameQuestion")));
}

// One event per row. Of these, just a well-formed move by another member is heard, and that one is
// silent when the sound is turned off.
void tst_Playing::moveSound_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("heard");
    QTest::newRow("another member's move") << QStringLiteral("move") << true << true;
    QTest::newRow("sound turned off") << QStringLiteral("move") << false << false;
    QTest::newRow("our own move") << QStringLiteral("drop") << true << false;
    QTest::newRow("a new game from the room") << QStringLiteral("positions") << true << false;
    QTest::newRow("a request for the board") << QStringLiteral("request") << true << false;
    QTest::newRow("a move that is not well-formed") << QStringLiteral("bad move") << true << false;
}

void tst_Playing::moveSound()
{
    QFETCH(QString, event);
    QFETCH(bool, soundOn);
    QStringList played;
    // Replaces the real player before anything happens, so no sound is played during the run and
    // each one asked for is recorded.
    m_main->moveSound().setPlayer(std::make_unique<RecordingSoundPlayer>(&played));
    m_chat->aliases.insert(42, QStringLiteral("Opal"));
    // The item is checked at the start, so triggering it once turns the sound off.
    if (!soundOn)
        m_main->moveSound().action()->trigger(); // the board menu's item, unchecked

    if (event == QLatin1String("move"))
        m_chat->raiseDataReceived(42, GameMessages::moveMessage(1, 7, 1755, 3255));
    else if (event == QLatin1String("drop"))
        drag(piece(1, 8), QPoint(1215 + 165, 2715 + 165));
    else if (event == QLatin1String("positions"))
        m_chat->raiseDataReceived(42, GameMessages::positionsMessage(BoardGeometry::startingLayout()));
    else if (event == QLatin1String("request"))
        m_chat->raiseDataReceived(42, GameMessages::positionsRequest());
    else
        m_chat->raiseDataReceived(42, DataValue::int16Array({0, 1, 12, 1755, 3255}));

    QFETCH(bool, heard);
    // The sender appears by alias and the piece by colour and index. Comparing the whole list also
    // rules out a second sound for the same move.
    QCOMPARE(played, heard ? QStringList{QStringLiteral("message-new-instant: Opal moved white 7")} : QStringList{});
}

void tst_Playing::playersAndOutsiders()
{
    m_chat->aliases.insert(42, QStringLiteral("Opal"));
    m_chat->aliases.insert(43, QStringLiteral("Cy"));
    // The pair holds the ids of the white and the black player in this order, and 0 stands for
    // nobody yet.
    QCOMPARE(m_chat->players, (QPair<qint32, qint32>{0, 0}));
    // We move black, Opal white: the list marks us both.
    drag(piece(0, 9), QPoint(1755 + 165, 2175 + 165));
    m_chat->raiseDataReceived(42, GameMessages::moveMessage(1, 8, 1215, 2715));
    // A colour goes to whoever moved it first: white to 42, black to us. This is why Cy's move of
    // a black piece below is reported as an outsider's.
    QCOMPARE(m_chat->players, (QPair<qint32, qint32>{42, m_chat->ownParticipantID}));
    // Our own move of a black piece draws the offer to flip the board, and nothing else.
    QVERIFY(m_chat->notices.filter(QStringLiteral("moved a")).isEmpty());
    m_chat->notices.clear();
    // Cy, who plays neither, moves a black piece: the pane names him.
    m_chat->raiseDataReceived(43, GameMessages::moveMessage(0, 10, 2295, 2175));
    QCOMPARE(m_chat->notices, QStringList{QStringLiteral("Cy moved a black piece")});
    // A new game: nobody plays yet.
    m_main->NewGame();
    QCOMPARE(m_chat->players, (QPair<qint32, qint32>{0, 0}));
}

// A nickname is the member's own choice, markup included: the question shows it as written.
void tst_Playing::takebackQuestionShowsTheNicknameAsWritten()
{
    // Markup that would show as a heading, without its tags, if the text were taken as rich text.
    const QString nick = QStringLiteral("<h1>Opal</h1>");
    m_chat->aliases.insert(42, nick);
    drag(piece(0, 9), QPoint(1755 + 165, 2175 + 165));
    m_chat->raiseDataReceived(42, GameMessages::moveMessage(1, 8, 1215, 2715));
    // A request names the board it refers to: 2 for the two moves made so far, and the digest of
    // the board as it stands. Both are taken to match the table here.
    m_chat->raiseDataReceived(42, GameMessages::takebackRequest({2, BoardVersion::digest(m_main->table().board())}));
    QMessageBox *box = nullptr;
    // The assignment is inside the check on purpose: it is repeated on each try until the box
    // exists, and the pointer is then ready for use.
    QTRY_VERIFY((box = m_main->findChild<QMessageBox *>(QStringLiteral("takebackQuestion"))));

    const QString shown = shownText(box);
    // The nickname must be found with its tags, in the text as the user sees it and not as it was
    // set.
    QVERIFY2(shown.contains(nick + QStringLiteral(" asks to take back the last move.")), qPrintable(shown));
    // Answers the question so that it does not stay open when the window is deleted.
    box->button(QMessageBox::No)->click();
}

QTEST_MAIN(tst_Playing)
#include "tst_playing.moc"
