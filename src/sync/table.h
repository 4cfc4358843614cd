#pragma once

#include "board/positions.h"
#include "sync/boardkeeper.h"
#include "sync/boardstate.h"
#include "sync/catchup.h"
#include "sync/clock.h"
#include "sync/gamemessages.h"
#include "sync/seats.h"
#include "sync/sentmoves.h"
#include "sync/turn.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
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
    // The pieces that wear a crown (kings).
    const Crowns &crowns() const { return m_crowns; }
    // The last move on this board, ours or another member's, until the next one; empty before
    // any, and after a new game or a board from the room that no longer shows it.
    struct LastMove
    {
        Pieces::Piece piece;
        PiecePlace from;
        PiecePlace to;
    };
    const std::optional<LastMove> &lastMove() const { return m_lastMove; }
    // Who plays which colour in this game, as this copy has seen it (Seats).
    const Seats &seats() const { return m_seats; }
    // The board before the last move, while there is one to take back: the last move is the
    // latest run of moves by one member (a jump and the pieces it took off the board are one
    // move). Empty at the start of a game, after positions that changed the board, and after a
    // takeback.
    const std::optional<Positions> &boardBeforeLastMove() const { return m_beforeLastMove; }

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
    // A game kept from before (a saved game): its places here and, in a room, on every board of
    // the room, as a new game's are; the turn indicator shows `turn`.
    void continueGame(const Positions &places, Turn turn, Crowns crowns = {});
    // The given places (and crowns) here and, in a room, on every board of the room, as a new game
    // does: a position set from a game record. Every piece must stand on the board picture.
    // False when the room refuses game data (the board stays, and a notice says why).
    bool layOut(const Positions &places, Crowns crowns = {});
    // The user chose a room to enter: the count of moves starts again there.
    void userEntry();
    // Sets or takes off a piece's crown, here and, in a room, on every board of the room. A piece
    // in the dead-piece strip wears none: crowning it does nothing (Placed, nothing sent). Like
    // a drop, Blocked while the room refuses game data; the turn indicator is left alone.
    Drop crown(Pieces::Piece piece, bool crowned);

    // Takeback by agreement: we ask the other player to take back the last move; his copy asks
    // him; on his Yes every board goes back to the board before it, sent as positions.
    static constexpr int kTakebackWaitMs = 60000;
    // How long the other player's copy keeps the question open: less than the asker waits, so
    // that an answer given at the last moment still reaches the asker within its minute.
    static constexpr int kTakebackQuestionMs = 50000;
    enum class TakebackAsk {
        Sent,          // the request went to the room
        NotInRoom,     // not in a room
        Blocked,       // the room refuses game data (a notice says why)
        NotAPlayer,    // we have moved no piece of our own in this game
        NoOpponent,    // nobody else plays the other colour in this game (as far as we saw)
        NothingToTake, // no move since the game, the entry or the last takeback
        AlreadyAsked,  // a request of ours waits for its answer
        NotSent        // the request could not leave
    };
    TakebackAsk askTakeback();
    // The user's answer to the other player's request (takebackAsked). False when there is no
    // request waiting (it timed out, or its asker left).
    bool answerTakeback(bool agree);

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
    // The players changed: a seat was taken or freed, or a new game began.
    void seatsChanged();
    // A member who plays neither colour moved a piece (Seats).
    void outsiderMoved(qint32 member, Pieces::Piece piece);
    // The other player asks us to take back the last move: answer with answerTakeback.
    void takebackAsked(qint32 asker);
    // The request is no longer to be answered: it waited too long, or its asker left.
    void takebackQuestionClosed();
    // What came of our request: the other player's reply, or nothing (empty) within the wait or
    // before he left.
    void takebackAnswered(qint32 opponent, std::optional<GameMessages::TakebackReply> reply);
    // True when the entry's request for the board left, false once the board came, a member
    // asked for ours, or nobody was asked.
    void waitingForBoard(bool waiting);
    // A piece's crown was set or taken off, by anyone, by a board from the room or a new game, or
    // because the piece went to the dead-piece strip (a king taken off the board is no king).
    void crowned(Pieces::Piece piece, bool crowned);
    void lastMoveChanged();
    // The entry's catch-up is over and no member sent the board: this copy was alone in the
    // room, or nobody it asked answered. Our board stands as the room's.
    void nobodySentBoard();

    // For the game record. A piece moved by a move: a member's (member), or ours (member empty):
    // a drop, or our move taken back or made again after an entry.
    void pieceMoved(Pieces::Piece piece, PiecePlace from, PiecePlace to,
                    std::optional<qint32> member);
    // The whole board laid out: a new game or position for the whole room (newGame), ours
    // (member empty) or a member's; otherwise the room's board in answer to our request, with the
    // moves that came while we waited, or our board put back.
    void boardLaidOut(const Positions &positions, bool newGame, std::optional<qint32> member);

private:
    // sendMove: the stamp the move left with, empty when it did not leave.
    std::optional<BoardStamp> sendStampedMove(qint16 colour, qint16 index, PiecePlace place);
    // This board to the whole room, as a new game (or a takeback) goes; the keeper counts it once
    // it left. False when it did not leave.
    bool sendBoardToRoom();
    void place(const GameMessages::Move &move);
    // place, as a move for the record.
    void movePiece(const GameMessages::Move &move, std::optional<qint32> member);
    void setTurn(Turn turn);
    void applyPositions(const Positions &positions);
    void settleOwnMoves();
    // Whether our move stands on this board, to be sent again after a split. No member has moved
    // the piece since, yet our board shows it where our moves took it from: an answer from a
    // board that never saw the move (the other side's) put it back. It stands here again.
    bool ownMoveStands(const GameMessages::Move &move);
    void tellTakenBack(const GameMessages::Move &move);
    // Crowns: one piece's, or all of them; a piece off the board wears none.
    void setCrown(Pieces::Piece piece, bool crowned);
    void applyCrowns(Crowns crowns);
    bool sendCrown(Pieces::Piece piece, bool crowned);
    // A received stamp as the keeper compares it: the sender's crowns folded into its digest,
    // or ours when it tells none (a copy that knows no crowns).
    std::optional<BoardStamp> comparable(const GameMessages::Received &received) const;
    void setLastMove(std::optional<LastMove> move);
    // Seats and the board before the last move follow a move of `mover`; boardBefore is the
    // board before it. A move of ours has mover empty when our member cannot be read.
    void noteMove(std::optional<qint32> mover, const GameMessages::Move &move,
                  const Positions &boardBefore);
    void setSeats(const Seats &seats);
    void forgetLastMove();
    void takebackRequested(qint32 sender, BoardStamp stamp);
    void takebackReplied(qint32 sender, GameMessages::TakebackReply reply, BoardStamp asked);
    void closeTakebackQuestion();
    // The board goes back to positions, a takeback: the seats stay, and whoever made the move
    // taken back is to move again.
    void takeBackTo(const Positions &positions);
    // The piece goes to the place on the board state, silently; a move into the dead-piece strip
    // takes its crown off there, which setCrown then shows.
    void setPlace(const GameMessages::Move &move);

    TableRoom &m_room;
    // The board: every place and crown is set by an act of m_state, whose board m_board and
    // m_crowns show. For now every act, ours or received, goes on top as it arrives, stamped
    // here; received acts are to be taken with their own stamps (ReceivedAct).
    BoardState m_state;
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
        // The last of them left for the room: the moves made while out before it are overtaken
        // by it, and when nobody sends the board it stands as any move made in the room does.
        bool left = false;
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
    bool m_takebackSent = false; // those positions were a takeback of ours, not a new game
    BoardKeeper m_keeper;
    Crowns m_crowns;
    Crowns m_crownsBeforeNewGame;
    // Our latest crown of each piece that left in this stay, until another member crowns the
    // piece: the heal of a split sends it again.
    std::map<int, bool> m_ownCrowns;
    // Pieces whose crown was sent again (after a split) since the user last crowned them: a
    // refusal of that copy undoes nothing, the first one arrived.
    std::set<int> m_resentCrowns;
    std::optional<LastMove> m_lastMove;

    Seats m_seats;
    std::optional<Positions> m_beforeLastMove;
    std::optional<qint32> m_lastMover;
    // Our request to take back, until the other player answers or the wait ends.
    struct TakebackRequest
    {
        qint32 opponent = 0;
        BoardStamp stamp;
    };
    std::optional<TakebackRequest> m_takebackAsked;
    std::unique_ptr<Clock::Timer> m_takebackWait;
    // The other player's request, while our user is asked.
    struct TakebackQuestion
    {
        qint32 asker = 0;
        BoardStamp stamp;
    };
    std::optional<TakebackQuestion> m_takebackQuestion;
    std::unique_ptr<Clock::Timer> m_takebackQuestionTimer;
    // The last request our user answered: made again, it is not answered again.
    std::optional<TakebackQuestion> m_takebackReplied;
    // Our board when we last told an asker at once that we cannot take back: once per board,
    // however many requests come.
    std::optional<BoardStamp> m_unableToldFor;
    // The last request to take back that a player made in the room, and the other player, whose
    // agreeing answer to it announces his takeback on every copy, until he answers.
    struct TakebackSeen
    {
        qint32 answerer = 0;
        BoardStamp stamp;
    };
    std::optional<TakebackSeen> m_takebackSeen;
    // A player agreed to take back: his next positions to the room are the takeback, not a new
    // game, and leave the seats as they are.
    std::optional<qint32> m_takebackFrom;
};
