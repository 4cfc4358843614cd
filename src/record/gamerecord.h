#pragma once

#include "board/pieces.h"
#include "board/positions.h"
#include "record/recordboard.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// One thing the record saw happen on the board.
struct RecordEntry
{
    enum class Kind {
        NewGame, // a new game for the whole room, ours or a member's: the starting layout (at
                 // start too), or a position set from a game record
        Board,   // the whole board laid out inside a game: the room's board in answer to our
                 // request, or our board put back
        Move,    // one piece moved, by a drop here or a move from the room
        Crown    // a piece crowned, or its crown taken off
    };
    Kind kind = Kind::Move;
    QString who;    // the alias of whoever did it; empty when unknown
    QDateTime when;
    Pieces::Piece piece; // Move, Crown
    PiecePlace from;     // Move
    PiecePlace to;       // Move
    bool crowned = false; // Crown: on (true) or off
    Positions board;      // NewGame, Board: every piece's place
    QString room;         // NewGame, Board: the room this copy was in then; empty outside one

    bool laysOut() const { return kind == Kind::NewGame || kind == Kind::Board; }
};

// The list of what one copy saw happen on its board, oldest first, and the boards it leads to.
// It is what was moved, not a judge of it: every move is kept as it came. A game runs from a
// new game up to the next; the board laid out in it otherwise (the room's board on entering, a
// position set) is part of it. The first entry always lays out the board.
//
// @code
//   GameRecord record;
//   record.append(newGameEntry);                  // the first entry lays out the board
//   record.append(moveEntry);
//   RecordBoard shown = record.boardAfter(record.size() - 1);
//   for (int start : record.gameStarts()) ...     // one game from each start to the next
// @endcode
class GameRecord
{
public:
    // Beyond this many entries the oldest give way to a board laid out as they left it.
    static constexpr int MaxEntries = 10000;

    // An entry before the first that lays out the board is dropped: it has nothing to act on.
    void append(const RecordEntry &entry);
    void clear() { m_entries.clear(); }

    const QVector<RecordEntry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The board as it stood after entry i.
    RecordBoard boardAfter(int i) const;
    // The first entry of each game, in order.
    QVector<int> gameStarts() const;
    // The first entry of the game that entry i belongs to, and one past its last.
    int gameStart(int i) const;
    int gameEnd(int i) const;

    // One entry's change to a board.
    static void apply(RecordBoard &board, const RecordEntry &entry);

private:
    QVector<RecordEntry> m_entries;
};
