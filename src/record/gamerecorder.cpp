/*
 * Turns what the table signals into entries of the game record. The moved and laidOut slots filter
 * out what changes no cell and add the alias of whoever acted, while crowned keeps every call. All
 * three end in add, which stamps the time, appends the entry and then emits changed, so a listener
 * already finds it in record().
 */
#include "record/gamerecorder.h"

#include "board/boardgeometry.h"
#include "record/squarenumbers.h"
#include "sync/table.h"

namespace {

// Compares the cells under the centres of the two places, so a piece that shifted a little but
// still has its centre in the same cell counts as unmoved.
bool sameCell(PiecePlace a, PiecePlace b)
{
    const int half = BoardGeometry::PieceTwips / 2;
    const BoardGeometry::Cell ca = BoardGeometry::cellAt(a.left + half, a.top + half);
    const BoardGeometry::Cell cb = BoardGeometry::cellAt(b.left + half, b.top + half);
    return ca.row == cb.row && ca.column == cb.column;
}

} // namespace

GameRecorder::GameRecorder(Table &table, Names names, QObject *parent)
    : QObject(parent), m_names(std::move(names))
{
    connect(&table, &Table::pieceMoved, this, &GameRecorder::moved);
    connect(&table, &Table::boardLaidOut, this, &GameRecorder::laidOut);
}

QString GameRecorder::aliasOf(std::optional<qint32> member) const
{
    return m_names.alias ? m_names.alias(member) : QString();
}

void GameRecorder::add(RecordEntry entry)
{
    entry.when = m_names.now ? m_names.now() : QDateTime::currentDateTime();
    m_record.append(entry);
    emit changed();
}

void GameRecorder::moved(Pieces::Piece piece, PiecePlace from, PiecePlace to,
                         std::optional<qint32> member)
{
    if (sameCell(from, to))
        return;
    RecordEntry entry;
    entry.kind = RecordEntry::Kind::Move;
    entry.piece = piece;
    entry.from = from;
    entry.to = to;
    entry.who = aliasOf(member);
    add(entry);
}

void GameRecorder::laidOut(const Positions &positions, bool newGame, std::optional<qint32> member)
{
    // A new game, or the first layout of an empty record, is kept without comparing; the test for
    // empty also keeps the index below from becoming -1.
    if (!newGame && !m_record.isEmpty()) {
        // The room's board: kept only where a piece stands elsewhere than on ours.
        const Positions ours = m_record.boardAfter(m_record.size() - 1).places;
        bool differs = false;
        // Compared piece by piece, so two pieces of one colour that changed places count as a
        // difference.
        for (int slot = 0; slot < Pieces::Count; ++slot)
            differs = differs || !sameCell(ours.all()[size_t(slot)], positions.all()[size_t(slot)]);
        if (!differs)
            return;
    }
    RecordEntry entry;
    entry.kind = newGame ? RecordEntry::Kind::NewGame : RecordEntry::Kind::Board;
    entry.board = positions;
    entry.who = aliasOf(member);
    if (m_names.room)
        entry.room = m_names.room();
    add(entry);
}

void GameRecorder::crowned(Pieces::Piece piece, bool crowned)
{
    RecordEntry entry;
    entry.kind = RecordEntry::Kind::Crown;
    entry.piece = piece;
    entry.crowned = crowned;
    add(entry); // by whom, the table does not say
}
