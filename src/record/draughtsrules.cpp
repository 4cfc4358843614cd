/*
 * Generates the legal moves of four draughts variants and plays a move on a copy of the position.
 * legalMoves turns the variant into Rules, runs a CaptureSearch from each piece of the side to
 * move, and collects plain steps with addSteps only when no capture was found. The search goes
 * depth first and builds its moves in one shared DraughtsMove, so each jump added is taken off
 * again before the next is tried. after does not check its move, which must have been made for
 * that same position.
 */
#include "record/draughtsrules.h"

#include "record/squarenumbers.h"

#include <QStringList>

#include <algorithm>

QString DraughtsMove::notation() const
{
    QStringList squares;
    for (int square : path)
        squares.append(QString::number(square));
    return squares.join(isCapture() ? u'x' : u'-');
}

namespace DraughtsRules {

namespace {

using BoardGeometry::Cell;

// What sets the variants apart. The defaults equal the values for Pool and also serve a value
// outside the enum.
struct Rules
{
    bool menJumpBackwards = true;
    bool flyingKings = true;
    // What a man that reaches the far row in the middle of a capture does.
    enum class CrownInCapture { EndsTheMove, GoesOnAsKing, GoesOnAsMan } crownInCapture =
        CrownInCapture::GoesOnAsMan;
    bool mostPiecesCompulsory = false;
};

Rules rulesOf(Variant variant)
{
    using C = Rules::CrownInCapture;
    switch (variant) {
    case Variant::English:
        return {false, false, C::EndsTheMove, false};
    case Variant::Russian:
        return {true, true, C::GoesOnAsKing, false};
    case Variant::Brazilian:
        return {true, true, C::GoesOnAsMan, true};
    case Variant::Pool:
        return {true, true, C::GoesOnAsMan, false};
    }
    return {};
}

constexpr int kDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

int forwardOf(Pieces::Colour colour)
{
    return colour == Pieces::Black ? 1 : -1;
}

int crownRowOf(Pieces::Colour colour)
{
    return colour == Pieces::Black ? BoardGeometry::BoardCells - 1 : 0;
}

// A cell off the board has no number, and that empty result is what ends the diagonal walks below.
std::optional<int> squareAt(int row, int column)
{
    return SquareNumbers::number(Cell{row, column});
}

// The captures of one piece, found by trying every way of jumping on from each landing.
class CaptureSearch
{
public:
    // The origin must hold a piece, since its colour and rank are read without a test. The
    // position, rules and result list are held by reference and must outlive the search.
    CaptureSearch(const DraughtsPosition &position, const Rules &rules, int origin, QList<DraughtsMove> &found)
        : m_position(position)
        , m_rules(rules)
        , m_origin(origin)
        , m_mover(position.at(origin)->colour)
        , m_wasKing(position.at(origin)->king)
        , m_found(found)
    {
    }

    void run()
    {
        m_move.path = {m_origin};
        jumpOn(m_origin, m_wasKing);
    }

private:
    // The piece that moves has left its square; the pieces it took stay until the move ends.
    bool occupied(int square) const { return square != m_origin && m_position.at(square).has_value(); }
    // The origin counts as free both here and in occupied, which lets a capture pass over or end
    // on the square it began from.
    bool takeable(int square) const
    {
        const auto occupant = m_position.at(square);
        return square != m_origin && occupant && occupant->colour != m_mover && !m_move.captured.contains(square);
    }

    // king is the rank at this point of the move; it differs from m_wasKing once a man has been
    // crowned on the way.
    void jumpOn(int at, bool king)
    {
        bool jumped = false;
        const Cell cell = SquareNumbers::cell(at);
        for (const auto &[dr, dc] : kDirections) {
            if (!king && !m_rules.menJumpBackwards && dr != forwardOf(m_mover))
                continue;
            int row = cell.row + dr;
            int column = cell.column + dc;
            // A flying king slides over free squares to the first piece or the edge; others look
            // only at the neighbouring square. Either way row and column then name the possible
            // victim.
            if (king && m_rules.flyingKings) {
                while (const std::optional<int> free = squareAt(row, column)) {
                    if (occupied(*free))
                        break;
                    row += dr;
                    column += dc;
                }
            }
            const std::optional<int> victim = squareAt(row, column);
            if (!victim || !takeable(*victim))
                continue;
            // Starts just beyond the victim. A man or short king tries one landing; a flying king
            // tries each free square up to the next piece or the edge.
            do {
                row += dr;
                column += dc;
                const std::optional<int> landing = squareAt(row, column);
                if (!landing || occupied(*landing))
                    break;
                jumped = true;
                hop(*victim, *landing, king);
            } while (king && m_rules.flyingKings);
        }
        // Without the isCapture test, a piece that cannot jump at all would be recorded with a
        // move that goes nowhere.
        if (!jumped && m_move.isCapture())
            finish(at, king);
    }

    // For 1x10x19 the path grows from 1 to 1, 10 and then 1, 10, 19 while captured becomes 6, 15.
    // Each level removes its own jump on the way back, leaving the shared move as it found it.
    void hop(int victim, int landing, bool king)
    {
        m_move.path.append(landing);
        m_move.captured.append(victim);
        const bool reachesFarRow = !king && SquareNumbers::cell(landing).row == crownRowOf(m_mover);
        using C = Rules::CrownInCapture;
        // The man stops even if another jump is open. Passing false still crowns it, because
        // finish looks at the row as well.
        if (reachesFarRow && m_rules.crownInCapture == C::EndsTheMove)
            finish(landing, false);
        else
            jumpOn(landing, king || (reachesFarRow && m_rules.crownInCapture == C::GoesOnAsKing));
        m_move.path.removeLast();
        m_move.captured.removeLast();
    }

    void finish(int at, bool king)
    {
        DraughtsMove move = m_move;
        // A man crowned on the way counts wherever it ends; one that passed the far row as a man
        // counts only if it also ends there. A piece that began as a king is not marked.
        move.crowns = !m_wasKing && (king || SquareNumbers::cell(at).row == crownRowOf(m_mover));
        m_found.append(move);
    }

    const DraughtsPosition &m_position;
    const Rules &m_rules;
    const int m_origin;
    const Pieces::Colour m_mover;
    const bool m_wasKing;
    QList<DraughtsMove> &m_found;
    DraughtsMove m_move;
};

void addSteps(const DraughtsPosition &position, const Rules &rules, int from, QList<DraughtsMove> &found)
{
    const DraughtsPosition::Occupant piece = *position.at(from);
    const Cell cell = SquareNumbers::cell(from);
    for (const auto &[dr, dc] : kDirections) {
        if (!piece.king && dr != forwardOf(piece.colour))
            continue;
        int row = cell.row + dr;
        int column = cell.column + dc;
        do {
            const std::optional<int> to = squareAt(row, column);
            if (!to || position.at(*to))
                break;
            DraughtsMove move;
            move.path = {from, *to};
            // row is still that of this landing, since the step onwards comes after.
            move.crowns = !piece.king && row == crownRowOf(piece.colour);
            found.append(move);
            row += dr;
            column += dc;
        } while (piece.king && rules.flyingKings);
    }
}

} // namespace

Pieces::Colour firstToMove(Variant variant)
{
    return variant == Variant::English || variant == Variant::Pool ? Pieces::Black : Pieces::White;
}

QList<DraughtsMove> legalMoves(const DraughtsPosition &position, Variant variant)
{
    const Rules rules = rulesOf(variant);
    QList<DraughtsMove> captures;
    for (int square = 1; square <= SquareNumbers::Count; ++square) {
        const auto occupant = position.at(square);
        if (occupant && occupant->colour == position.sideToMove())
            CaptureSearch(position, rules, square, captures).run();
    }
    // One capture by any piece rules out the plain steps of them all.
    if (!captures.isEmpty()) {
        if (rules.mostPiecesCompulsory) {
            // The maximum is taken over all pieces together: captures of 1, 3 and 3 men leave the
            // two that take 3.
            const qsizetype most = std::max_element(captures.begin(), captures.end(), [](const auto &a, const auto &b) {
                                       return a.captured.size() < b.captured.size();
                                   })->captured.size();
            captures.removeIf([most](const DraughtsMove &move) { return move.captured.size() < most; });
        }
        return captures;
    }
    QList<DraughtsMove> steps;
    for (int square = 1; square <= SquareNumbers::Count; ++square) {
        const auto occupant = position.at(square);
        if (occupant && occupant->colour == position.sideToMove())
            addSteps(position, rules, square, steps);
    }
    return steps;
}

DraughtsPosition after(const DraughtsPosition &position, const DraughtsMove &move)
{
    DraughtsPosition next = position;
    // The piece is copied before its square is cleared, and put comes after the clearing: a
    // capture may end where it began, and clearing last would erase the piece.
    DraughtsPosition::Occupant piece = *position.at(move.from());
    next.clear(move.from());
    for (int square : move.captured)
        next.clear(square);
    piece.king = piece.king || move.crowns;
    next.put(move.to(), piece);
    next.setSideToMove(position.sideToMove() == Pieces::Black ? Pieces::White : Pieces::Black);
    return next;
}

} // namespace DraughtsRules
