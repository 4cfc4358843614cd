#pragma once

#include "board/positions.h"
#include "sync/boardkeeper.h"
#include "sync/catchup.h"
#include "sync/clock.h"
#include "sync/gamemessages.h"
#include "sync/sentmoves.h"
#include "sync/turn.h"

#include <QObject>

#include <map>
#include <set>

class DataValue;
class TableRoom;

// What a copy knows of the game, without a window: the places of the 24 pieces, the turn
// indicator, our moves awaiting delivery, the catch-up on entry and the keeper that heals the
// board through faults. The user's acts and the room's events come in as calls; what the window
// should show goes out as signals of plain values; what the room should hear goes to the
// TableRoom.
//
// @code
//   Table table(room);                       // room: a TableRoom over the chat control
//   connect(&table, &Table::placed, window, &Window::movePicture);
//   table.setUpBoard();
//   table.drop({Pieces::White, 7}, {1755, 3255});   // sent to the room
//   table.received(sender, data, Table::Addressed::ToRoom); // the chat control's DataReceived
// @endcode
class Table : public QObject
{
    Q_OBJECT
public:
    explicit Table(TableRoom &room, Clock &clock = Clock::system(), QObject *parent = nullptr);

    const Positions &board() const { return m_board; }
    Turn turn() const { return m_turn; }
    BoardStamp stamp() const { return m_keeper.stampOfBoard(); }
    const CatchUp &catchUp() const { return m_catchUp; }
    const BoardKeeper &keeper() const { return m_keeper; }
    bool waitingForAnswer() const { return m_keeper.waitingForAnswer(); }

    // ---- The user ----

    // The starting layout on this board only.
    void setUpBoard();
    enum class Drop {
        Blocked, // the room refuses game data: the piece stays, a notice says why
        Placed,  // moved here only: not in a room, or the move could not leave
        Sent     // moved and sent to the room
    };
    Drop drop(Pieces::Piece piece, PiecePlace place);
    // Sends a move as it is given, codes that name no piece too, without moving anything here.
    // False when it did not leave; then the turn indicator is unchanged.
    bool sendMove(qint16 colour, qint16 index, PiecePlace place);
    // The starting layout here and, in a room, on every board of the room. The turn indicator
    // keeps what it shows.
    void newGame();
    // The user chose a room to enter: the count of moves starts again there.
    void userEntry();

    // ---- The room ----

    void entryReset();
    void memberJoined(qint32 member);
    void memberLeft(qint32 member);
    // memberCount empty when it could not be read: the catch-up still asks.
    void roomEntered(std::optional<qint32> memberCount);
    // Whom game data was sent to, as the room tells it.
    enum class Addressed { ToRoom, ToUs, Unknown };
    void received(qint32 sender, const DataValue &data, Addressed addressed);
    // The server refused data that had left; reason is already in the pane.
    void refused(qint32 recipient, const DataValue &data, const QString &reason);
    void netsplitBegan();
    void netsplitHealed();
    // The room stopped refusing game data (its +C was lifted).
    void gameDataAllowed();

signals:
    void placed(Pieces::Piece piece, PiecePlace place);
    void turnChanged(Turn turn);
    void notice(const QString &text);
    // Another member's move was applied.
    void moveArrived(qint32 sender, Pieces::Piece piece);
    // True when the entry's request for the board left, false once the board came, a member
    // asked for ours, or nobody was asked.
    void waitingForBoard(bool waiting);

private:
    void place(const GameMessages::Move &move);
    void setTurn(Turn turn);
    void applyPositions(const Positions &positions);
    void settleOwnMoves();
    void tellTakenBack(const GameMessages::Move &move);

    TableRoom &m_room;
    Positions m_board;
    Turn m_turn = Turn::Open;
    CatchUp m_catchUp;
    SentMoves m_sentMoves;
    // Our latest move of each piece in this stay in the room, until another member moves the
    // piece: after an entry again, a move the room's board lacks (made while the link was down,
    // or lost with it) is sent again, or taken back with a line when the piece has moved since.
    struct OwnMove
    {
        GameMessages::Move move;
        QVector<PiecePlace> before; // where our moves of the piece took it from, the first first
        bool offline = false;       // one of them was made while out of the room
    };
    std::map<int, OwnMove> m_ownMoves;
    bool m_inStay = false; // entered a room, and the user has not chosen another since
    bool m_backInStay = false; // this entry is one after a lost link, in the same stay
    // Our last new game in this stay, until a member moves on from it: the board before it.
    // After an entry again it is sent once more when the room's board never saw it.
    std::optional<Positions> m_ownNewGame;
    std::set<qint32> m_deferredRequests;
    // The board before our last new game, until the server could have refused it.
    std::optional<Positions> m_boardBeforeNewGame;
    BoardKeeper m_keeper;
};
