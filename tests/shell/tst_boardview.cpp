#include "board/boardcursor.h"
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/boardpictures.h"
#include "fakechatcontrol.h"
#include "room/data/chatcodes.h"
#include "shell/boardview.h"
#include "shell/mainwindow.h"
#include "sync/gamemessages.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

using namespace BoardGeometry;

Q_DECLARE_METATYPE(PiecePlace)

// The board as this copy shows it, on the real window with a scripted chat control, drawn
// offscreen: the picture turned and not, crowns, the last move's outline, drops on a turned board.
// Pictures are checked against what the board's own drawing functions make of the table's places,
// composed here pixel for pixel, not against a stored screen shot.
class tst_BoardView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void picture_data();
    void picture();
    void dropOnATurnedBoard_data();
    void dropOnATurnedBoard();
    void crowningByMouseKeyAndMenu();
    void flipIsOfferedOnceToBlack();
    void screenAfterMovesIsTheWholeBoardDrawnAgain();
    void aChangeRepaintsOnlyItsCells_data();
    void aChangeRepaintsOnlyItsCells();

private:
    // The board picture as the table's places, crowns and last move should show it.
    QImage expected(bool flipped) const;
    QImage shown() const { return m_main->imgBackGround->grab().toImage(); }
    QList<DataValue> sent() const;

    Main *m_main = nullptr;
    FakeChatControl *m_chat = nullptr;
};

void tst_BoardView::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_BoardView::init()
{
    m_chat = new FakeChatControl;
    m_chat->state = ChatState::Connected;
    m_main = new Main(m_chat);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_BoardView::cleanup()
{
    delete m_main;
}

QList<DataValue> tst_BoardView::sent() const
{
    QList<DataValue> values;
    for (const auto &call : m_chat->callsTo(ChatMember::SendData))
        values.append(call.arguments[2].value<DataValue>());
    return values;
}

QImage tst_BoardView::expected(bool flipped) const
{
    QImage image = BoardPictures::board().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    const Table &table = m_main->table();
    const QPoint origin(PictureLeft / Twips::PerPixel, PictureTop / Twips::PerPixel);
    const auto at = [&](PiecePlace place) {
        if (flipped)
            place = turned(place);
        return QPoint(place.left / Twips::PerPixel, place.top / Twips::PerPixel) - origin;
    };
    if (const auto &move = table.lastMove()) {
        for (PiecePlace place : {move->from, move->to}) {
            const QPoint corner = at(place) + QPoint(PiecePixels / 2, PiecePixels / 2);
            const QPoint cell(corner.x() / CellPixels * CellPixels, corner.y() / CellPixels * CellPixels);
            BoardPictures::outlineCell(painter, QRect(cell, QSize(CellPixels, CellPixels)));
        }
    }
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i) {
            const QRgb disc = colour == Pieces::Black ? BoardPictures::BlackDisc : BoardPictures::WhiteDisc;
            painter.drawImage(at(table.board().at(colour, i)),
                              BoardPictures::piece(disc, 1, table.crowns().has({colour, i})));
        }
    return image;
}

void tst_BoardView::picture_data()
{
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<bool>("moved"); // white 8 one row up, black 9 crowned
    QTest::newRow("the starting picture") << false << false;
    QTest::newRow("turned, before any move") << true << false;
    QTest::newRow("after a move and a crown") << false << true;
    QTest::newRow("turned, after a move and a crown") << true << true;
}

void tst_BoardView::picture()
{
    QFETCH(bool, flipped);
    QFETCH(bool, moved);
    if (moved) {
        m_chat->raiseDataReceived(2, GameMessages::moveMessage(Pieces::White, 8, 1755, 2715));
        m_chat->raiseDataReceived(2, GameMessages::crownMessage({Pieces::Black, 9}, true));
        QVERIFY(m_main->table().lastMove());
        QVERIFY(m_main->table().crowns().has({Pieces::Black, 9}));
    }
    m_main->boardView().setFlipped(flipped);
    QCOMPARE(m_main->boardView().flipAction()->isChecked(), flipped);
    QCoreApplication::processEvents();

    // The 8 x 8 board (the strip's captions lie over the rest).
    const QRect board(0, 0, BoardCells * CellPixels, BoardCells * CellPixels);
    const QImage want = expected(flipped).copy(board);
    // The window where the picture lies: the picture with the pieces over it.
    const QImage window = m_main->grab(m_main->imgBackGround->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(window.size(), shown().size());
    QCOMPARE(window.copy(board), want);
    if (!moved) {
        // No outline before any move: the board, strip and all, is the picture as drawn with the
        // pieces on it.
        QCOMPARE(shown().convertToFormat(QImage::Format_RGB32), expected(flipped));
    }
    if (flipped) {
        // Black 0 starts in the top left corner's row; turned, it stands in the bottom row at the
        // right.
        const QPoint centre = QPoint(7 * CellPixels, 7 * CellPixels) + QPoint(CellPixels, CellPixels) / 2;
        QCOMPARE(window.pixel(centre) & 0xffffff, BoardPictures::BlackDisc & 0xffffff);
    }
}

void tst_BoardView::dropOnATurnedBoard_data()
{
    QTest::addColumn<int>("row");    // where the pointer is, as shown
    QTest::addColumn<int>("column");
    QTest::addColumn<PiecePlace>("place");
    // Shown row 4, column 4 is the board's row 3, column 3: its middle at 30 + 1620 + 270 twips.
    QTest::newRow("on the board") << 4 << 4 << PiecePlace{1755, 2175};
    QTest::newRow("in the strip, which does not turn") << 3 << 9 << PiecePlace{4995, 2175};
}

void tst_BoardView::dropOnATurnedBoard()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(PiecePlace, place);
    m_main->boardView().setFlipped(true);
    const Pieces::Piece black9{Pieces::Black, 9};
    BoardPicture *board = m_main->imgBackGround;
    const QPoint point = board->geometry().topLeft()
        + QPoint(column * CellPixels + CellPixels / 2, row * CellPixels + CellPixels / 2);

    QVERIFY(board->deliverDrop(black9, point));

    QCOMPARE(m_main->table().board().at(Pieces::Black, 9), place);
    const GameMessages::Received r = GameMessages::classify(sent().last());
    QCOMPARE(r.kind, GameMessages::Received::Kind::Move);
    QCOMPARE(r.move.place, place); // as it travels: not turned
    // Shown under the pointer.
    QVERIFY(board->pieceRect(black9).translated(board->pos()).contains(point));
    // And the last move is outlined where the view shows it: the cell under the pointer.
    const QRect cell(QPoint(column, row) * CellPixels, QSize(CellPixels, CellPixels));
    QVERIFY(m_main->imgBackGround->outlined().contains(cell));
}

void tst_BoardView::crowningByMouseKeyAndMenu()
{
    const Pieces::Piece white8{Pieces::White, 8};
    BoardPicture *board = m_main->imgBackGround;
    const QPoint middle(PiecePixels / 2, PiecePixels / 2);
    QTest::mouseDClick(board, Qt::LeftButton, {}, board->pieceRect(white8).topLeft() + middle);
    QVERIFY(m_main->table().crowns().has({Pieces::White, 8}));
    const GameMessages::Received r = GameMessages::classify(sent().last());
    QCOMPARE(r.kind, GameMessages::Received::Kind::Crown);
    QCOMPARE(r.move.piece(), (Pieces::Piece{Pieces::White, 8}));
    QVERIFY(r.crowned);
    // The piece shows its crown, and says so.
    QCOMPARE(board->grab(board->pieceRect(white8)).toImage().convertToFormat(QImage::Format_RGB32),
             BoardPictures::piece(BoardPictures::WhiteDisc, 1, true).convertToFormat(QImage::Format_RGB32));
    QTRY_VERIFY(board->pieceName(white8).contains(QStringLiteral("king")));
    QVERIFY(!board->isDragging()); // a double-click leaves no drag going

    // K on the board's frame takes it off again.
    m_main->boardCursor->setFocus();
    m_main->boardCursor->setCell({5, 1}); // white 8 starts at row 5, column 1
    QVERIFY(m_main->boardCursor->pieceAt({5, 1}) == white8);
    QTest::keyClick(m_main->boardCursor, Qt::Key_K);
    QVERIFY(!m_main->table().crowns().has({Pieces::White, 8}));
    QVERIFY(!GameMessages::classify(sent().last()).crowned);

    // The menu's entry over a piece on the board; none for a piece in the strip.
    QAction *crown = m_main->boardView().crownAction(white8, this);
    QVERIFY(crown);
    crown->trigger();
    QVERIFY(m_main->table().crowns().has({Pieces::White, 8}));
    m_chat->raiseDataReceived(2, GameMessages::moveMessage(Pieces::White, 8, 4485, 2835));
    QVERIFY(!m_main->table().crowns().has({Pieces::White, 8})); // taken off the board
    QVERIFY(!m_main->boardView().crownAction(white8, this));
}

void tst_BoardView::flipIsOfferedOnceToBlack()
{
    const auto dropOn = [this](Pieces::Piece p, int row, int column) {
        m_main->imgBackGround->deliverDrop(
            p, m_main->imgBackGround->geometry().topLeft()
                   + QPoint(column * CellPixels + CellPixels / 2, row * CellPixels + CellPixels / 2));
    };
    // A capture (to the strip) of a white piece says nothing of this user's side.
    dropOn({Pieces::White, 8}, 5, 9);
    QVERIFY(m_chat->notices.isEmpty());
    dropOn({Pieces::Black, 9}, 3, 3);
    QCOMPARE(m_chat->notices.size(), 1);
    QVERIFY(m_chat->notices[0].contains(QStringLiteral("Flip board")));
    dropOn({Pieces::Black, 9}, 4, 4);
    QCOMPARE(m_chat->notices.size(), 1); // once
}

// A move repaints only what it changed (the pieces' squares, the outline's cells): what the
// screen holds after a run of moves, the flip and a crown is what the window draws from scratch.
void tst_BoardView::screenAfterMovesIsTheWholeBoardDrawnAgain()
{
    struct Step
    {
        const char *what;
        std::function<void()> act;
    };
    const auto move = [this](Pieces::Colour colour, int index, qint16 left, qint16 top) {
        return [=, this] { m_chat->raiseDataReceived(2, GameMessages::moveMessage(colour, index, left, top)); };
    };
    const QList<Step> steps = {
        {"white 8 one row up", move(Pieces::White, 8, 1755, 2715)},
        {"black 9 to the middle", move(Pieces::Black, 9, 1755, 2175)},
        {"white 8 to the strip", move(Pieces::White, 8, 4485, 2835)},
        {"a crown", [this] { m_chat->raiseDataReceived(2, GameMessages::crownMessage({Pieces::Black, 9}, true)); }},
        {"turned", [this] { m_main->boardView().setFlipped(true); }},
        {"black 9 on, turned", move(Pieces::Black, 9, 2295, 2715)},
        {"white 0 on, turned", move(Pieces::White, 0, 2295, 3255)},
        {"back", [this] { m_main->boardView().setFlipped(false); }},
        {"white 0 again", move(Pieces::White, 0, 2835, 2715)},
    };
    // The picture and its strip, with the captions and covers over them.
    const QRect board = m_main->imgBackGround->geometry();
    QScreen *screen = m_main->screen();
    for (const Step &step : steps) {
        step.act();
        QTest::qWait(20); // the repaint is posted, and flushed to the screen
        const QImage onScreen = screen->grabWindow(m_main->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = m_main->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(onScreen.copy(board) == drawn.copy(board), step.what);
    }
    QVERIFY(m_main->table().lastMove());
}

namespace {

// The parts of a control that it paints, as its paint events ask.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *control) { control->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

void tst_BoardView::aChangeRepaintsOnlyItsCells_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a move from the room") << "move";
    QTest::newRow("a crown from the room") << "crown";
    QTest::newRow("a move of ours") << "drop";
}

// The board draws its own pieces: a change paints the squares of the pieces it moved or crowned
// and the cells whose outline came or went, nothing else of the board.
void tst_BoardView::aChangeRepaintsOnlyItsCells()
{
    QFETCH(QString, change);
    BoardPicture *board = m_main->imgBackGround;
    const Pieces::Piece white8{Pieces::White, 8};
    QTest::qWait(50); // the first frames are out
    PaintWatch watch(board);
    const QRect before = board->pieceRect(white8);
    const QList<QRect> outlinedBefore = board->outlined();
    if (change == QLatin1String("move"))
        m_chat->raiseDataReceived(2, GameMessages::moveMessage(Pieces::White, 8, 1755, 2715));
    else if (change == QLatin1String("crown"))
        m_chat->raiseDataReceived(2, GameMessages::crownMessage(white8, true));
    else
        QVERIFY(board->deliverDrop(white8, board->geometry().topLeft()
                                               + QPoint(2 * CellPixels + CellPixels / 2, 4 * CellPixels + CellPixels / 2)));
    QRegion allowed = QRegion(before) + board->pieceRect(white8);
    for (const QRect &cell : outlinedBefore + board->outlined())
        allowed += cell;
    QTRY_VERIFY((QRegion(board->pieceRect(white8)) - watch.painted).isEmpty());
    QTest::qWait(50);
    QVERIFY2((watch.painted - allowed).isEmpty(),
             qPrintable(QStringLiteral("painted beyond the change: %1 rectangles, bounding %2,%3 %4x%5")
                            .arg((watch.painted - allowed).rectCount())
                            .arg((watch.painted - allowed).boundingRect().x())
                            .arg((watch.painted - allowed).boundingRect().y())
                            .arg((watch.painted - allowed).boundingRect().width())
                            .arg((watch.painted - allowed).boundingRect().height())));
    // What it painted is what the whole board shows.
    QCOMPARE(board->grab().toImage().convertToFormat(QImage::Format_RGB32), expected(false));
}

QTEST_MAIN(tst_BoardView)
#include "tst_boardview.moc"
