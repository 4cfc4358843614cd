#pragma once

#include "board/crowns.h"
#include "board/positions.h"

#include <QList>

#include <array>
#include <optional>

// Who made an act and when, in an order every copy shares: a Lamport clock first (a copy counts
// past every stamp it took, so an act made after another one was heard is greater), then the
// member's tiebreak for two acts made at once. A clock of 0 is no act: the opening of a game.
struct ActStamp
{
    quint64 clock = 0;
    quint16 member = 0;

    bool isAct() const { return clock != 0; }
    friend bool operator<(const ActStamp &a, const ActStamp &b)
    {
        return a.clock != b.clock ? a.clock < b.clock : a.member < b.member;
    }
    friend bool operator>(const ActStamp &a, const ActStamp &b) { return b < a; }
    friend bool operator<=(const ActStamp &a, const ActStamp &b) { return !(b < a); }
    friend bool operator==(const ActStamp &a, const ActStamp &b)
    {
        return a.clock == b.clock && a.member == b.member;
    }
    friend bool operator!=(const ActStamp &a, const ActStamp &b) { return !(a == b); }
};

// One act on a board: a move or a crown of one piece in a game, or the opening of a new game (a
// new game, a takeback, a game continued or imported), which replaces the whole board.
struct BoardAct
{
    enum class Kind { Move, Crown, Open };
    Kind kind = Kind::Move;
    // Empty for an act from a copy that sends no stamp: the copy that takes it stamps it, with
    // the sender's tiebreak, as one past everything it has seen in the game it shows.
    std::optional<ActStamp> stamp;
    ActStamp game; // a move's or crown's: the opening of the game it was made in
    quint16 sender = 0;
    Pieces::Piece piece;
    PiecePlace place;   // a move's
    bool crowned = false; // a crown's
    Positions positions; // an opening's
    Crowns crowns;       // an opening's
};

// What a copy keeps of the board, as a value two copies can combine (a state-based CRDT): the
// game shown (its opening stamp and layout) and, for each piece, two registers, its place and
// its crown, each with the stamp of the act that set it. merge() is commutative, associative and
// idempotent, so copies that heard the same acts, in whatever order, from whomever and however
// often, hold equal states and show the same board.
//
//   - An opening replaces the whole board when its stamp is greater than the game shown: the
//     registers of the game before are dropped, so two games never mix.
//   - A move or crown of the game shown is taken when its stamp is greater than its register's.
//   - A move or crown of a game not yet seen (its opening was missed or is still on the way) is
//     kept aside until its opening comes. The laws hold exactly while at most kMaxAhead games
//     are so awaited at once; past that the furthest ahead are dropped (see joinRegisters).
//   - A move into the dead-piece strip also takes the piece's crown off, with the move's stamp;
//     a piece shows a crown only where it stands on the 8 x 8 board.
//
// @code
//   BoardState state(BoardGeometry::startingLayout());
//   const BoardAct act = state.move({Pieces::White, 7}, {1755, 3255}, myTiebreak);  // send it
//   ...
//   if (state.take(received) == BoardState::Taken::Changed) showBoard(state.positions());
// @endcode
class BoardState
{
public:
    // A received act whose stamp leads this copy's clock by more than this is not taken: see
    // take(). A game's acts number in the hundreds; an honest act leads a copy that heard all
    // before it by one.
    static constexpr quint64 kMaxLead = 4096;
    // Games not yet seen whose acts are kept aside. Honest play opens one game at a time; a
    // room awaits more than one only across a split, where each side may open some.
    static constexpr int kMaxAhead = 64;

    explicit BoardState(const Positions &opening = {}, Crowns crowns = {});

    Positions positions() const;
    Crowns crowns() const;
    ActStamp game() const { return m_game.stamp; }
    // The greatest clock this copy took; its next act is one past it.
    quint64 clock() const { return m_clock; }
    ActStamp placeStamp(Pieces::Piece piece) const;

    // Our own acts: each is stamped one past everything seen, taken, and returned to be sent.
    BoardAct move(Pieces::Piece piece, PiecePlace place, quint16 member);
    BoardAct crown(Pieces::Piece piece, bool crowned, quint16 member);
    BoardAct open(const Positions &positions, Crowns crowns, quint16 member);

    enum class Taken {
        Changed,    // the board shown changed
        Unchanged,  // an act already heard, one that lost to a greater stamp, or of a game
                    // before the one shown (kept aside when of a game after it)
        TooFarAhead // not taken: its stamp leads our clock by more than kMaxLead
    };
    // A received act. An act that leads by more than kMaxLead is not taken and our clock does not
    // follow it, so that no member can move the clocks of a room to the end of their range in
    // one line; an honest act never leads so far, except over a copy that missed acts, whose
    // board then differs and is mended by merge(), which follows any lead.
    Taken take(const BoardAct &act);
    // Another copy's whole state, received in an exchange.
    void merge(const BoardState &other);

    // A clock as it travels, its low 16 bits, read as the value nearest this copy's clock (as
    // serial numbers are): on the wire no value is the greatest, as a stamp says at most 32767
    // ahead or 32768 behind.
    quint64 readClock(quint16 wire) const;

    friend bool operator==(const BoardState &a, const BoardState &b);

private:
    template<typename T>
    struct Register
    {
        ActStamp stamp; // none: the game's opening
        T value{};
    };
    struct Registers
    {
        std::array<Register<PiecePlace>, Pieces::Count> places{};
        std::array<Register<bool>, Pieces::Count> crowns{};
        bool join(const Registers &other);
        bool equals(const Registers &other) const;
    };
    struct Game
    {
        ActStamp stamp;
        Positions positions;
        Crowns crowns;
    };
    struct Ahead
    {
        ActStamp game;
        Registers registers;
    };

    // One of ours, stamped one past everything seen, in the game shown.
    BoardAct ownAct(BoardAct::Kind kind, Pieces::Piece piece, quint16 member) const;
    bool joinGame(const Game &game);
    bool joinRegisters(ActStamp game, const Registers &registers);
    bool apply(const BoardAct &act, ActStamp stamp);
    void see(quint64 clock);

    Game m_game;
    Registers m_registers;
    QList<Ahead> m_ahead; // ascending by game, at most kMaxAhead, all after m_game
    quint64 m_clock = 0;
};
