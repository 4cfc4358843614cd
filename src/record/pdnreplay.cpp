/*
 * Plays a parsed PDN game through to its last position, or up to the first thing in it that cannot
 * be played. replay() gets the start from startOf(), applies the opening comment, then calls
 * play() and comment() in turn for each move until a status other than Ok comes back. The position
 * so far lives in m_position, and each of the two changes it only on success. A capture given by
 * its ends alone goes through jumpTo(), a depth-first search.
 */
#include "record/pdnreplay.h"

#include <QRegularExpression>

namespace {

using Occupant = DraughtsPosition::Occupant;
const QString FenTag = QStringLiteral("FEN");
// The most jumps searched for a capture given by its ends: every piece of a colour taken.
constexpr int MaxJumps = Pieces::PerColour;

Pieces::Colour other(Pieces::Colour colour)
{
    return colour == Pieces::Black ? Pieces::White : Pieces::Black;
}

// Black moves towards higher rows, so its far row is squares 29-32; white's is squares 1-4.
bool onFarRow(Pieces::Colour colour, int square)
{
    const int row = SquareNumbers::cell(square).row;
    return colour == Pieces::Black ? row == BoardGeometry::BoardCells - 1 : row == 0;
}

// Jumps from `from` to `to` over pieces of the other colour than `mover`, taking each piece it
// jumps off `position`; false, with `position` as it may be left, when there is no such way.
bool jumpTo(DraughtsPosition &position, int from, int to, Pieces::Colour mover, int depth)
{
    if (depth >= MaxJumps)
        return false;
    const BoardGeometry::Cell at = SquareNumbers::cell(from);
    for (int dr : {-2, 2})
        for (int dc : {-2, 2}) {
            const std::optional<int> landing = SquareNumbers::number({at.row + dr, at.column + dc});
            if (!landing || position.at(*landing))
                continue;
            // The landing lies two rows and two columns from `from`, so jumped() has a value here.
            const int middle = *SquareNumbers::jumped(from, *landing);
            const std::optional<Occupant> taken = position.at(middle);
            if (!taken || taken->colour == mover)
                continue;
            position.clear(middle);
            if (*landing == to)
                return true;
            // The deeper search works on a copy, so a dead end further on leaves `position`
            // missing only the piece at `middle`, which is put back below. For 11x25 with enemies
            // on 15 and 22, the way found is 11 to 18 over 15, then 18 to 25 over 22.
            DraughtsPosition tried = position;
            if (jumpTo(tried, *landing, to, mover, depth + 1)) {
                position = tried;
                return true;
            }
            position.put(middle, *taken);
        }
    return false;
}

} // namespace

std::optional<DraughtsPosition> PdnReplay::startOf(const PdnGame &game)
{
    const QString fen = game.tag(FenTag);
    if (fen.trimmed().isEmpty())
        return DraughtsPosition::standardStart();
    return DraughtsPosition::fromFen(fen);
}

PdnReplay::Status PdnReplay::play(const PdnMove &move)
{
    if (move.squares.size() < 2)
        return Status::EmptySquare;
    const int from = move.squares.first();
    const std::optional<Occupant> piece = m_position.at(from);
    if (!piece)
        return Status::EmptySquare;
    DraughtsPosition next = m_position;
    // Lifting the piece first lets a chain of jumps pass over or end on the square it started
    // from.
    next.clear(from);
    int at = from;
    for (qsizetype i = 1; i < move.squares.size(); ++i) {
        const int to = move.squares[i];
        if (next.at(to))
            return Status::Occupied;
        if (move.capture) {
            // Two squares a single jump apart are tried only as that jump; other distances are
            // taken as the ends of a longer chain.
            if (const std::optional<int> middle = SquareNumbers::jumped(at, to)) {
                const std::optional<Occupant> taken = next.at(*middle);
                if (!taken || taken->colour == piece->colour)
                    return Status::NoCapture;
                next.clear(*middle);
            } else if (!jumpTo(next, at, to, piece->colour, 0)) {
                return Status::NoCapture;
            }
        }
        at = to;
    }
    // Only the last square counts for the crown: a man that touches the far row in the middle of a
    // capture stays a man.
    next.put(at, {piece->colour, piece->king || onFarRow(piece->colour, at)});
    next.setSideToMove(other(piece->colour));
    m_position = next;
    return Status::Ok;
}

PdnReplay::Status PdnReplay::comment(QStringView text)
{
    static const QRegularExpression command(QStringLiteral(R"(\[%fen\s+([^\]]*)\])"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = command.match(text);
    if (!match.hasMatch())
        return Status::Ok;
    const std::optional<DraughtsPosition> position = DraughtsPosition::fromFen(match.capturedView(1));
    if (!position)
        return Status::BadFen;
    m_position = *position;
    return Status::Ok;
}

PdnReplay::Result PdnReplay::replay(const PdnGame &game)
{
    Result result;
    const std::optional<DraughtsPosition> start = startOf(game);
    if (!start) {
        result.status = Status::BadFen;
        return result;
    }
    PdnReplay replay(*start);
    result.status = replay.comment(game.openingComment);
    for (int i = 0; i < game.moves.size() && result.status == Status::Ok; ++i) {
        result.status = replay.play(game.moves[i]);
        if (result.status == Status::Ok)
            result.status = replay.comment(game.moves[i].comment);
        // A bad comment is charged to the move it follows. A bad opening comment keeps the loop
        // from starting, so failedMove stays -1.
        if (result.status != Status::Ok)
            result.failedMove = i;
    }
    result.position = replay.position();
    return result;
}
