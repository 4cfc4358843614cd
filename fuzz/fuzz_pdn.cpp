// A PDN file chosen for import: read, played through, and written back. Whatever reads as a game
// writes back to the same game; whatever plays through gives a board with every piece on the
// picture and no more than twelve of a colour.

#include "board/boardgeometry.h"
#include "record/draughtsposition.h"
#include "record/pdnreader.h"
#include "record/pdnreplay.h"
#include "record/pdnwriter.h"

#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto position = DraughtsPosition::fromFen(QString::fromUtf8(bytes))) {
        FUZZ_CHECK(DraughtsPosition::fromFen(position->fen()) == position);
        FUZZ_CHECK(position->count(Pieces::Black) <= Pieces::PerColour);
        FUZZ_CHECK(position->count(Pieces::White) <= Pieces::PerColour);
    }

    const PdnReader::Result read = PdnReader::read(bytes);
    if (read.status != PdnReader::Status::Ok)
        return 0;
    FUZZ_CHECK(read.game.moves.size() <= PdnReader::MaxMoves);
    for (const PdnMove &move : read.game.moves) {
        FUZZ_CHECK(move.squares.size() >= 2 && move.squares.size() <= PdnReader::MaxSquaresInMove);
        for (int square : move.squares)
            FUZZ_CHECK(SquareNumbers::isSquare(square));
    }

    const PdnReader::Result again = PdnReader::read(PdnWriter::write(read.game).toUtf8());
    FUZZ_CHECK(again.status == PdnReader::Status::Ok);
    FUZZ_CHECK(again.game.tags == read.game.tags);
    FUZZ_CHECK(again.game.result == read.game.result);
    FUZZ_CHECK(again.game.moves.size() == read.game.moves.size());
    for (qsizetype i = 0; i < read.game.moves.size(); ++i) {
        FUZZ_CHECK(again.game.moves[i].squares == read.game.moves[i].squares);
        FUZZ_CHECK(again.game.moves[i].capture == read.game.moves[i].capture);
    }

    const PdnReplay::Result replay = PdnReplay::replay(read.game);
    if (replay.status != PdnReplay::Status::Ok)
        return 0;
    const RecordBoard board = replay.position.board();
    for (const PiecePlace &p : board.places.all())
        FUZZ_CHECK(BoardGeometry::isOnPicture(p.left, p.top));
    FUZZ_CHECK(DraughtsPosition::of(board, replay.position.sideToMove()) == replay.position);
    return 0;
}
