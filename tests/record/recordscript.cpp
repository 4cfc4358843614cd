/*
 * Turns a script of space-separated words into a GameRecord, working out the board as it goes.
 * recordOf adds a new-game entry first, then takes the words from left to right. Before each word
 * it asks the record for the board after its last entry, so a square number means whatever stands
 * there at that point. The order of the words therefore matters, and a word that fits no form, or
 * that names an empty square as the place of a piece, ends the program through qFatal.
 */
#include "recordscript.h"

#include "board/boardgeometry.h"
#include "record/draughtsposition.h"
#include "record/squarenumbers.h"

#include <QStringList>

namespace {

// Slots are searched from the highest down and white fills the upper half, so when two pieces
// share a square the white one is found. After 11-15 23-19 15-19, a word about 19 means the white
// piece.
Pieces::Piece pieceOn(const RecordBoard &board, int square)
{
    for (int slot = Pieces::Count - 1; slot >= 0; --slot) {
        const SquareNumbers::Location at = SquareNumbers::locate(board.places.all()[size_t(slot)]);
        if (at.kind == SquareNumbers::Location::Kind::Square && at.square == square)
            return {slot < Pieces::PerColour ? Pieces::Black : Pieces::White, slot % Pieces::PerColour};
    }
    qFatal("no piece on %d", square);
    return {};
}

QString playerOf(Pieces::Colour colour)
{
    return colour == Pieces::Black ? QStringLiteral("Opal") : QStringLiteral("Ruby");
}

} // namespace

GameRecord recordOf(const QString &script)
{
    GameRecord record;
    QDateTime when(QDate(2024, 5, 1), QTime(20, 0));
    // Entries are stamped ten seconds apart, the first at 20:00:10. Those that lay out the board
    // get the room's name, the others an empty one.
    auto add = [&](RecordEntry e) {
        e.when = when = when.addSecs(10);
        e.room = e.laysOut() ? QStringLiteral("//irc.example.net/#Checkers") : QString();
        record.append(e);
    };
    auto layOut = [&](RecordEntry::Kind kind, const Positions &places) {
        RecordEntry e;
        e.kind = kind;
        e.board = places;
        add(e);
    };
    layOut(RecordEntry::Kind::NewGame, BoardGeometry::startingLayout());

    for (const QString &word : script.split(u' ', Qt::SkipEmptyParts)) {
        // The new-game entry added before the loop keeps this index at 0 or above.
        const RecordBoard board = record.boardAfter(record.size() - 1);
        RecordEntry e;
        if (word == u"new") {
            layOut(RecordEntry::Kind::NewGame, BoardGeometry::startingLayout());
        } else if (word.startsWith(u"fen:") || word.startsWith(u"board:")) {
            // This form is tested before the dash because a FEN may hold ranges such as 21-32. The
            // cut is at the first colon, so fen:B:W18:B14 gives B:W18:B14; value() throws if that
            // is no position.
            const QString fen = word.mid(word.indexOf(u':') + 1);
            const RecordBoard laid = DraughtsPosition::fromFen(fen).value().board();
            layOut(word.startsWith(u"fen:") ? RecordEntry::Kind::NewGame : RecordEntry::Kind::Board,
                   laid.places);
            // The layout entry takes over the places but not the crowns, so each king gets a Crown
            // entry of its own after it. One word can thus add several entries.
            for (int slot = 0; slot < Pieces::Count; ++slot)
                if (laid.crowns.test(size_t(slot))) {
                    RecordEntry crown;
                    crown.kind = RecordEntry::Kind::Crown;
                    crown.piece = {slot < Pieces::PerColour ? Pieces::Black : Pieces::White,
                                   slot % Pieces::PerColour};
                    crown.crowned = true;
                    add(crown);
                }
        } else if (word.contains(u'-')) {
            const QStringList squares = word.split(u'-');
            e.piece = pieceOn(board, squares[0].toInt());
            e.from = board.places.at(e.piece.colour, e.piece.index);
            e.to = SquareNumbers::placeOn(squares[1].toInt());
            e.who = playerOf(e.piece.colour);
            add(e);
        } else if (word.startsWith(u'x') || word.startsWith(u'l')) {
            e.piece = pieceOn(board, word.mid(1).toInt());
            e.from = board.places.at(e.piece.colour, e.piece.index);
            e.who = playerOf(e.piece.colour == Pieces::Black ? Pieces::White : Pieces::Black);
            if (word.startsWith(u'x')) {
                // The number of this colour's pieces already in the dead area is the index of the
                // new place: 0 for the first one taken, 1 for the second.
                int dead = 0;
                for (int i = 0; i < Pieces::PerColour; ++i)
                    if (SquareNumbers::locate(board.places.at(e.piece.colour, i)).kind
                        == SquareNumbers::Location::Kind::DeadArea)
                        ++dead;
                e.to = SquareNumbers::deadPlace(e.piece.colour, dead);
            } else {
                // The next cell in the same row has the other colour. It is the one to the right,
                // except from column 7, the last, where column 6 keeps the piece on the board.
                const BoardGeometry::Cell cell = SquareNumbers::cell(word.mid(1).toInt());
                const int column = cell.column == 7 ? 6 : cell.column + 1;
                e.to = {qint16(BoardGeometry::PictureLeft + 540 * column + 105),
                        qint16(BoardGeometry::PictureTop + 540 * cell.row + 105)};
            }
            add(e);
        } else if (word.startsWith(u'+')) {
            const Pieces::Colour colour = word[1] == u'b' ? Pieces::Black : Pieces::White;
            // Of several dead pieces of the colour, the one with the lowest index comes back.
            for (int i = 0; i < Pieces::PerColour; ++i)
                if (SquareNumbers::locate(board.places.at(colour, i)).kind
                    == SquareNumbers::Location::Kind::DeadArea) {
                    e.piece = {colour, i};
                    break;
                }
            e.from = board.places.at(e.piece.colour, e.piece.index);
            e.to = SquareNumbers::placeOn(word.mid(2).toInt());
            e.who = playerOf(colour);
            add(e);
        } else if (word.startsWith(u'k') || word.startsWith(u'u')) {
            e.kind = RecordEntry::Kind::Crown;
            e.piece = pieceOn(board, word.mid(1).toInt());
            e.crowned = word.startsWith(u'k');
            add(e);
        } else {
            qFatal("unknown word %s", qPrintable(word));
        }
    }
    return record;
}
