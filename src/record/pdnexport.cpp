#include "record/pdnexport.h"

#include "record/draughtsposition.h"
#include "record/pdnreplay.h"
#include "record/squarenumbers.h"

#include <QHash>
#include <QStringList>

namespace PdnExport {

namespace {

using Kind = SquareNumbers::Location::Kind;
using SquareNumbers::Location;

const QString EventName = QStringLiteral("Tessarin game");
const QString Unknown = QStringLiteral("?");

Pieces::Colour other(Pieces::Colour colour)
{
    return colour == Pieces::Black ? Pieces::White : Pieces::Black;
}

QString colourName(Pieces::Colour colour)
{
    return colour == Pieces::Black ? QStringLiteral("black") : QStringLiteral("white");
}

// What one entry of the game is to the export.
struct Event
{
    enum class Type {
        Step,    // a piece from one square to another
        Removal, // a piece from a square to a dead-piece area
        Note,    // something the squares show but no turn can: said in a comment
        Silent   // nothing a square shows: a move within the dead-piece areas, say
    };
    Type type = Type::Silent;
    int entry = 0; // in the record
    Pieces::Piece piece;
    int from = 0; // squares of a step, or where a removed piece stood
    int to = 0;
    std::optional<int> jumped; // the square a step jumps
    int removal = -1;          // a step's capture: the event that took the jumped piece
    bool attributed = false;   // a removal that is a step's capture
    bool layout = false;       // a Note: the board was laid out
    bool crown = false;        // a Note: a crown put on or taken off
    QString note;
};

bool isManMovingBack(Pieces::Colour colour, int from, int to)
{
    const int rows = SquareNumbers::cell(to).row - SquareNumbers::cell(from).row;
    return colour == Pieces::Black ? rows < 0 : rows > 0;
}

bool onFarRow(Pieces::Colour colour, int square)
{
    const int row = SquareNumbers::cell(square).row;
    return colour == Pieces::Black ? row == BoardGeometry::BoardCells - 1 : row == 0;
}

class Exporter
{
public:
    Exporter(const GameRecord &record, int i)
        : m_record(record), m_start(record.gameStart(i)), m_end(record.gameEnd(i))
    {
    }
    PdnGame run();

private:
    void readEvents(int first);
    void attributeCaptures();
    QStringList oddities(const QVector<int> &ply) const;
    void writePly(const QVector<int> &ply);
    void applyEntry(int entry);
    bool crownShown(const Event &crown) const;
    DraughtsPosition actual() const;
    void settle();
    QString mostFrequent(Pieces::Colour colour) const;

    const GameRecord &m_record;
    int m_start;
    int m_end;
    QVector<Event> m_events;
    RecordBoard m_board;          // the record's board, as the turns are written
    RecordBoard::Crowns m_farRow; // men that reached the far row: crowned as PDN has it
    PdnReplay m_replay{DraughtsPosition()};
    PdnGame m_game;
    QStringList m_notes; // to go into the comment after the last turn written
    Pieces::Colour m_toMove = Pieces::Black;
};

void Exporter::readEvents(int first)
{
    RecordBoard board = m_board;
    for (int k = first; k < m_end; ++k) {
        const RecordEntry &entry = m_record.entries()[k];
        Event e;
        e.entry = k;
        e.piece = entry.piece;
        const QString colour = colourName(entry.piece.colour);
        switch (entry.kind) {
        case RecordEntry::Kind::NewGame: // never inside a game
        case RecordEntry::Kind::Board:
            e.type = Event::Type::Note;
            e.layout = true;
            e.note = QStringLiteral("the board was set anew");
            break;
        case RecordEntry::Kind::Crown: {
            const Location at = SquareNumbers::locate(board.places.at(entry.piece.colour,
                                                                      entry.piece.index));
            if (at.kind != Kind::Square)
                break;
            e.type = Event::Type::Note;
            e.crown = true;
            e.note = (entry.crowned ? QStringLiteral("the %1 piece on %2 was crowned")
                                    : QStringLiteral("the %1 piece on %2 lost its crown"))
                         .arg(colour)
                         .arg(at.square);
            break;
        }
        case RecordEntry::Kind::Move: {
            const Location from = SquareNumbers::locate(board.places.at(entry.piece.colour,
                                                                        entry.piece.index));
            const Location to = SquareNumbers::locate(entry.to);
            e.from = from.square;
            e.to = to.square;
            if (from.kind == Kind::Square && to.kind == Kind::Square && from != to) {
                e.type = Event::Type::Step;
                e.jumped = SquareNumbers::jumped(from.square, to.square);
            } else if (from.kind == Kind::Square && to.kind == Kind::DeadArea) {
                e.type = Event::Type::Removal;
            } else if (from.kind == Kind::Square && to.kind != Kind::Square) {
                e.type = Event::Type::Note;
                e.note = (to.kind == Kind::LightSquare
                              ? QStringLiteral("the %1 piece on %2 went to a light square")
                              : QStringLiteral("the %1 piece on %2 left the board"))
                             .arg(colour)
                             .arg(from.square);
            } else if (from.kind != Kind::Square && to.kind == Kind::Square) {
                e.type = Event::Type::Note;
                e.note = (from.kind == Kind::DeadArea
                              ? QStringLiteral("a %1 piece came back onto %2")
                              : QStringLiteral("a %1 piece came onto %2"))
                             .arg(colour)
                             .arg(to.square);
            }
            break;
        }
        }
        GameRecord::apply(board, entry);
        m_events.append(e);
    }
}

// A removal takes a piece off the square a jump went over: it is that jump's capture when the
// jump came first and the piece has stayed there since (the latest such jump), or else when the
// jump comes next in the same turn (no step of the removed piece's side between). A layout ends
// the search either way.
void Exporter::attributeCaptures()
{
    auto jumpsOver = [this](const Event &step, const Event &removal) {
        return step.type == Event::Type::Step && step.jumped == removal.from && step.removal < 0
            && step.piece.colour != removal.piece.colour;
    };
    for (int r = 0; r < m_events.size(); ++r) {
        const Event &removal = m_events[r];
        if (removal.type != Event::Type::Removal)
            continue;
        int capture = -1;
        for (int s = r - 1; s >= 0 && capture < 0; --s) {
            const Event &e = m_events[s];
            if (e.layout || (e.type != Event::Type::Silent && e.piece == removal.piece))
                break;
            if (jumpsOver(e, removal))
                capture = s;
        }
        for (int s = r + 1; s < m_events.size() && capture < 0; ++s) {
            const Event &e = m_events[s];
            if (e.layout || (e.type != Event::Type::Silent && e.piece == removal.piece)
                || (e.type == Event::Type::Step && e.piece.colour == removal.piece.colour))
                break;
            if (jumpsOver(e, removal))
                capture = s;
        }
        if (capture >= 0) {
            m_events[capture].removal = r;
            m_events[r].attributed = true;
        }
    }
}

QStringList Exporter::oddities(const QVector<int> &ply) const
{
    QStringList odd;
    const Event &first = m_events[ply.first()];
    const std::optional<DraughtsPosition::Occupant> mover = m_replay.position().at(first.from);
    const Pieces::Colour colour = first.piece.colour;
    if (colour != m_toMove)
        odd.append(QStringLiteral("%1 moved twice").arg(colourName(colour)));
    for (int s : ply) {
        const Event &e = m_events[s];
        if (e.removal < 0 && e.jumped)
            odd.append(QStringLiteral("jumps %1 but takes nothing").arg(*e.jumped));
        else if (e.removal < 0 && !SquareNumbers::neighbours(e.from, e.to))
            odd.append(QStringLiteral("%1 and %2 are not neighbours").arg(e.from).arg(e.to));
        if (mover && !mover->king && isManMovingBack(colour, e.from, e.to))
            odd.append(QStringLiteral("a man goes back"));
    }
    odd.removeDuplicates();
    return odd;
}

void Exporter::applyEntry(int entry)
{
    GameRecord::apply(m_board, m_record.entries()[entry]);
    const RecordEntry &e = m_record.entries()[entry];
    if (e.kind == RecordEntry::Kind::Board || e.kind == RecordEntry::Kind::NewGame)
        m_farRow.reset();
    else if (e.kind == RecordEntry::Kind::Crown && !e.crowned)
        m_farRow.set(size_t(Pieces::slotOf(e.piece)), false);
}

// Whether the squares already show the crown an entry puts on or takes off.
bool Exporter::crownShown(const Event &crown) const
{
    const bool on = m_board.crowned(crown.piece) || m_farRow.test(size_t(Pieces::slotOf(crown.piece)));
    return on == m_record.entries()[crown.entry].crowned;
}

DraughtsPosition Exporter::actual() const
{
    RecordBoard board = m_board;
    board.crowns |= m_farRow;
    return DraughtsPosition::of(board, m_toMove);
}

// Before a turn and at the end: where the squares differ from what the written turns lead to,
// the comment holds the position; then the comment goes after the last turn written.
void Exporter::settle()
{
    const DraughtsPosition now = actual();
    if (!now.sameSquares(m_replay.position())) {
        m_notes.append(QStringLiteral("[%fen %1]").arg(now.fen()));
        m_replay.setPosition(now);
    }
    if (m_notes.isEmpty())
        return;
    QString &comment = m_game.moves.isEmpty() ? m_game.openingComment : m_game.moves.last().comment;
    m_notes.prepend(comment);
    m_notes.removeAll(QString());
    comment = m_notes.join(QStringLiteral("; "));
    m_notes.clear();
}

void Exporter::writePly(const QVector<int> &ply)
{
    settle();
    PdnMove move;
    move.squares.append(m_events[ply.first()].from);
    for (int s : ply)
        move.squares.append(m_events[s].to);
    move.capture = m_events[ply.first()].removal >= 0;
    const Pieces::Colour colour = m_events[ply.first()].piece.colour;
    const QStringList odd = oddities(ply);

    for (int s : ply) {
        applyEntry(m_events[s].entry);
        if (m_events[s].removal >= 0)
            applyEntry(m_events[m_events[s].removal].entry);
    }
    const Pieces::Piece piece = m_events[ply.first()].piece;
    if (onFarRow(colour, move.squares.last()))
        m_farRow.set(size_t(Pieces::slotOf(piece)));

    if (m_replay.play(move) != PdnReplay::Status::Ok) {
        m_notes.append(QStringLiteral("%1 moved %2, which no turn can show")
                           .arg(colourName(colour), move.text()));
        return;
    }
    if (!odd.isEmpty())
        move.comment = QStringLiteral("not a legal-looking step: %1").arg(odd.join(QStringLiteral(", ")));
    m_game.moves.append(move);
    m_toMove = other(colour);
}

QString Exporter::mostFrequent(Pieces::Colour colour) const
{
    QHash<QString, int> steps;
    QString best;
    for (const Event &e : m_events) {
        if (e.type != Event::Type::Step || e.piece.colour != colour)
            continue;
        const QString &who = m_record.entries()[e.entry].who;
        if (who.isEmpty())
            continue;
        const int n = ++steps[who];
        if (best.isEmpty() || n > steps.value(best))
            best = who;
    }
    return best.isEmpty() ? Unknown : best;
}

PdnGame Exporter::run()
{
    int first = m_start;
    while (first < m_end && m_record.entries()[first].kind != RecordEntry::Kind::Move)
        ++first;
    m_board = m_record.boardAfter(first - 1);
    readEvents(first);
    attributeCaptures();

    // The game starts with the side whose piece steps first.
    for (const Event &e : m_events)
        if (e.type == Event::Type::Step) {
            m_toMove = e.piece.colour;
            break;
        }
    const DraughtsPosition start = DraughtsPosition::of(m_board, m_toMove);

    const RecordEntry &opening = m_record.entries()[m_start];
    QString room;
    for (int k = m_start; k < m_end && room.isEmpty(); ++k)
        room = m_record.entries()[k].room;
    m_game.setTag(QStringLiteral("Event"), EventName);
    m_game.setTag(QStringLiteral("Site"), room.isEmpty() ? Unknown : room);
    m_game.setTag(QStringLiteral("Date"), opening.when.isValid()
                      ? opening.when.toLocalTime().toString(QStringLiteral("yyyy.MM.dd"))
                      : QStringLiteral("????.??.??"));
    m_game.setTag(QStringLiteral("Black"), mostFrequent(Pieces::Black));
    m_game.setTag(QStringLiteral("White"), mostFrequent(Pieces::White));
    m_game.setTag(QStringLiteral("Result"), QStringLiteral("*"));
    m_game.setTag(QStringLiteral("GameType"), QStringLiteral("21"));
    if (start != DraughtsPosition::standardStart())
        m_game.setTag(QStringLiteral("FEN"), start.fen());
    m_replay.setPosition(start);

    for (int k = 0; k < m_events.size(); ++k) {
        const Event &e = m_events[k];
        if (e.attributed)
            continue; // written with its capture
        if (e.type != Event::Type::Step) {
            if (e.type == Event::Type::Removal)
                m_notes.append(QStringLiteral("the %1 piece on %2 was taken off")
                                   .arg(colourName(e.piece.colour))
                                   .arg(e.from));
            else if (e.type == Event::Type::Note && !(e.crown && crownShown(e)))
                m_notes.append(e.note);
            applyEntry(e.entry);
            continue;
        }
        // A capture goes on with the same piece's next capture from where it landed.
        QVector<int> ply{k};
        for (int n = k + 1; m_events[ply.last()].removal >= 0 && n < m_events.size(); ++n) {
            const Event &next = m_events[n];
            if (next.type == Event::Type::Silent || next.attributed)
                continue;
            if (next.type != Event::Type::Step || !(next.piece == e.piece) || next.removal < 0
                || next.from != m_events[ply.last()].to)
                break;
            ply.append(n);
        }
        // Silent events and captures inside the ply are applied with it or after it.
        for (int n = k + 1; n < ply.last(); ++n)
            if (m_events[n].type == Event::Type::Silent)
                applyEntry(m_events[n].entry);
        writePly(ply);
        k = ply.last();
    }
    settle();
    return m_game;
}

} // namespace

PdnGame game(const GameRecord &record, int i)
{
    if (record.isEmpty())
        return {};
    return Exporter(record, i).run();
}

} // namespace PdnExport
