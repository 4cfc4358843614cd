/*
 * Turns a draughts position into and out of two other forms: FEN text and the numbered pieces of a
 * RecordBoard. All of it works on one array of squares indexed 1 to 32, which at, put and clear
 * index unchecked, so callers must pass a valid square. Text is checked in full before a position
 * comes back, while a board is taken as it is.
 */
#include "record/draughtsposition.h"

#include "board/boardgeometry.h"

#include <QList>
#include <QStringList>

namespace {

constexpr int StartRows = 3;
constexpr int MenPerColour = Pieces::PerColour;

QChar colourLetter(Pieces::Colour colour) { return colour == Pieces::Black ? u'B' : u'W'; }

std::optional<Pieces::Colour> colourOfLetter(QChar c)
{
    switch (c.toUpper().unicode()) {
    case u'B':
        return Pieces::Black;
    case u'W':
        return Pieces::White;
    default:
        return std::nullopt;
    }
}

// Takes one or two characters that form a square number. Empty text, 0, 33 or letters give
// nullopt, which makes fromFen reject the whole text.
std::optional<int> squareOf(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok && SquareNumbers::isSquare(n) ? std::optional<int>(n) : std::nullopt;
}

} // namespace

DraughtsPosition DraughtsPosition::standardStart()
{
    DraughtsPosition position;
    // 32 squares over 8 rows are 4 a row, so three rows make 3 * 32 / 8 = 12.
    const int startSquares = StartRows * SquareNumbers::Count / BoardGeometry::BoardCells;
    for (int n = 1; n <= startSquares; ++n) {
        position.put(n, {Pieces::Black, false});
        // White is filled from the far end: n = 1 gives 32 and n = 12 gives 21.
        position.put(SquareNumbers::Count + 1 - n, {Pieces::White, false});
    }
    return position;
}

int DraughtsPosition::count(Pieces::Colour colour) const
{
    int found = 0;
    for (int n = 1; n <= SquareNumbers::Count; ++n)
        if (m_squares[size_t(n)] && m_squares[size_t(n)]->colour == colour)
            ++found;
    return found;
}

QString DraughtsPosition::fen() const
{
    QString text(colourLetter(m_sideToMove));
    for (Pieces::Colour colour : {Pieces::White, Pieces::Black}) {
        text += u':';
        // The letter is written even for a side without pieces: a lone black king on 5 with black
        // to move gives B:W:BK5.
        text += colourLetter(colour);
        QStringList items;
        for (int n = 1; n <= SquareNumbers::Count; ++n) {
            const std::optional<Occupant> &o = m_squares[size_t(n)];
            if (o && o->colour == colour)
                items.append((o->king ? QStringLiteral("K") : QString()) + QString::number(n));
        }
        text += items.join(u',');
    }
    return text;
}

std::optional<DraughtsPosition> DraughtsPosition::fromFen(QStringView text)
{
    QString compact;
    for (QChar c : text)
        if (!c.isSpace() && c != u'"')
            compact += c;
    if (compact.endsWith(u'.'))
        compact.chop(1);
    const QStringList parts = compact.split(u':');
    // split gives at least one part even for empty text, so first() is valid; the length test then
    // guards the front() below.
    if (parts.first().size() != 1)
        return std::nullopt;
    const std::optional<Pieces::Colour> side = colourOfLetter(parts.first().front());
    if (!side)
        return std::nullopt;

    DraughtsPosition position;
    position.setSideToMove(*side);
    for (qsizetype p = 1; p < parts.size(); ++p) {
        const QString &part = parts[p];
        const std::optional<Pieces::Colour> colour = part.isEmpty() ? std::nullopt
                                                                    : colourOfLetter(part.front());
        if (!colour)
            continue; // another program's field (a move count, say)
        const QStringView items = QStringView(part).mid(1);
        // A colour without pieces, as fen writes it, is accepted here. Splitting the empty list
        // would give one empty item, which squareOf rejects.
        if (items.isEmpty())
            continue;
        for (QStringView item : items.split(u',')) {
            const bool king = item.startsWith(u'K', Qt::CaseInsensitive);
            if (king)
                item = item.mid(1);
            // A single square is a range of one, so 7 runs from 7 to 7, and K1-3 puts kings on 1,
            // 2 and 3. A falling range such as 12-9 is rejected.
            const qsizetype dash = item.indexOf(u'-');
            const std::optional<int> first = squareOf(dash < 0 ? item : item.left(dash));
            const std::optional<int> last = dash < 0 ? first : squareOf(item.mid(dash + 1));
            if (!first || !last || *last < *first)
                return std::nullopt;
            for (int n = *first; n <= *last; ++n) {
                // This sees both colours and earlier fields, so W:W21:B20-22 fails at 21.
                if (position.at(n))
                    return std::nullopt;
                position.put(n, {*colour, king});
            }
        }
    }
    // Counted once all fields are in, since a colour may appear in several fields.
    if (position.count(Pieces::Black) > MenPerColour || position.count(Pieces::White) > MenPerColour)
        return std::nullopt;
    return position;
}

DraughtsPosition DraughtsPosition::of(const RecordBoard &board, Pieces::Colour sideToMove)
{
    DraughtsPosition position;
    position.setSideToMove(sideToMove);
    // The loop order decides who stays when two pieces share a square, because put overwrites.
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i) {
            const SquareNumbers::Location at = SquareNumbers::locate(board.places.at(colour, i));
            if (at.kind == SquareNumbers::Location::Kind::Square)
                position.put(at.square, {colour, board.crowned({colour, i})});
        }
    return position;
}

// Hands out each colour's piece numbers in three passes: home squares, other occupied squares,
// then dead places for the numbers left over. Home squares go first, or a piece from elsewhere
// could take a number that belongs to a piece standing at home.
RecordBoard DraughtsPosition::board() const
{
    const Positions start = BoardGeometry::startingLayout();
    RecordBoard board;
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White}) {
        // used marks piece numbers and placed marks squares, so that the second pass gives neither
        // out twice.
        std::array<bool, Pieces::PerColour> used{};
        std::array<bool, SquareNumbers::Count + 1> placed{};
        auto put = [&](int index, int square, PiecePlace place) {
            used[size_t(index)] = true;
            placed[size_t(square)] = true;
            board.places.at(colour, index) = place;
            board.setCrowned({colour, index}, m_squares[size_t(square)]->king);
        };
        // Pieces on their own starting squares first, then the others in the order of squares.
        for (int i = 0; i < Pieces::PerColour; ++i) {
            const SquareNumbers::Location home = SquareNumbers::locate(start.at(colour, i));
            const std::optional<Occupant> &o = m_squares[size_t(home.square)];
            if (o && o->colour == colour)
                put(i, home.square, start.at(colour, i));
        }
        // index only moves forward, as the numbers below it are all used. With black men on 1 and
        // 15, the one on 1 keeps its own number and the one on 15 gets the lowest still unused.
        int index = 0;
        for (int n = 1; n <= SquareNumbers::Count; ++n) {
            const std::optional<Occupant> &o = m_squares[size_t(n)];
            if (!o || o->colour != colour || placed[size_t(n)])
                continue;
            while (index < Pieces::PerColour && used[size_t(index)])
                ++index;
            if (index == Pieces::PerColour)
                break; // more than twelve: fromFen and the moves never make one
            put(index, n, SquareNumbers::placeOn(n));
        }
        int dead = 0;
        for (int i = 0; i < Pieces::PerColour; ++i)
            if (!used[size_t(i)])
                board.places.at(colour, i) = SquareNumbers::deadPlace(colour, dead++);
    }
    return board;
}
