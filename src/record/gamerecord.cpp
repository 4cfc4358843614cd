/*
 * Keeps a bounded list of board events and rebuilds a board by replaying them from the first entry
 * onto a fresh RecordBoard. That needs a first entry that lays out the board, which append demands
 * at the start and restores when it trims. Games are not stored but found from the NewGame
 * entries, with entry 0 counting as a start whatever its kind.
 */
#include "record/gamerecord.h"

namespace {
// How many of the oldest entries give way at once when the record is full.
constexpr int TrimBy = GameRecord::MaxEntries / 10;
} // namespace

void GameRecord::apply(RecordBoard &board, const RecordEntry &entry)
{
    switch (entry.kind) {
    case RecordEntry::Kind::NewGame:
        board.places = entry.board;
        board.crowns.reset();
        break;
    // Crowns stay as they are, unlike in a new game.
    case RecordEntry::Kind::Board:
        board.places = entry.board;
        break;
    case RecordEntry::Kind::Move:
        board.places.at(entry.piece.colour, entry.piece.index) = entry.to;
        break;
    case RecordEntry::Kind::Crown:
        board.setCrowned(entry.piece, entry.crowned);
        break;
    }
}

void GameRecord::append(const RecordEntry &entry)
{
    if (m_entries.isEmpty() && !entry.laysOut())
        return;
    // At 10000 entries the first 1000 go; 9000 remain, and the board entry and the new one make
    // 9002 if no crowns are carried.
    if (m_entries.size() >= MaxEntries) {
        // The oldest give way to the board they left, so that what remains replays alike.
        RecordEntry board;
        board.kind = RecordEntry::Kind::Board;
        // Replayed before the removal, as it needs the entries about to go.
        const RecordBoard left = boardAfter(TrimBy - 1);
        board.board = left.places;
        board.when = m_entries[TrimBy - 1].when;
        board.room = m_entries[TrimBy - 1].room;
        m_entries.remove(0, TrimBy);
        m_entries.prepend(board);
        // Crowns the board carried, kept as entries right after it.
        for (int slot = Pieces::Count - 1; slot >= 0; --slot) {
            // Slots run downwards because each crown is inserted at 1, ahead of those before it,
            // so they end in rising order. Slot 17 is white's piece 5.
            if (!left.crowns.test(size_t(slot)))
                continue;
            RecordEntry crown;
            crown.kind = RecordEntry::Kind::Crown;
            crown.piece = {slot < Pieces::PerColour ? Pieces::Black : Pieces::White,
                           slot % Pieces::PerColour};
            crown.crowned = true;
            crown.when = board.when;
            m_entries.insert(1, crown);
        }
    }
    m_entries.append(entry);
}

RecordBoard GameRecord::boardAfter(int i) const
{
    RecordBoard board;
    // A negative i gives a board with nothing applied; one past the end gives the latest board.
    for (int k = 0; k <= i && k < size(); ++k)
        apply(board, m_entries[k]);
    return board;
}

QVector<int> GameRecord::gameStarts() const
{
    QVector<int> starts;
    for (int k = 0; k < size(); ++k)
        if (k == 0 || m_entries[k].kind == RecordEntry::Kind::NewGame)
            starts.append(k);
    return starts;
}

int GameRecord::gameStart(int i) const
{
    int start = 0;
    for (int s : gameStarts())
        if (s <= i)
            start = s;
    return start;
}

// With games starting at 0, 40 and 90, entry 55 has start 40 and end 90.
int GameRecord::gameEnd(int i) const
{
    for (int s : gameStarts())
        if (s > i)
            return s;
    return size();
}
