// Game data from other members: the DATA body as it arrives, decoded and told apart. Whatever is
// taken as a move or a set of positions leaves every piece where a drop could put it, and reads
// back the same when sent again.

#include "board/boardgeometry.h"
#include "room/irc/ctcpdata.h"
#include "sync/gamemessages.h"

#include "fuzzcheck.h"

namespace {

void check(const DataValue &value)
{
    using GameMessages::Received;
    const Received r = GameMessages::classify(value);
    switch (r.kind) {
    case Received::Kind::Ignored:
    case Received::Kind::Request:
        return;
    case Received::Kind::Move: {
        const GameMessages::Move &m = r.move;
        FUZZ_CHECK(!(m.index < 0 || m.index >= Pieces::PerColour || !BoardGeometry::isOnPicture(m.place.left, m.place.top)));
        const Received again = GameMessages::classify(
            GameMessages::moveMessage(qint16(m.colour), qint16(m.index), m.place.left, m.place.top, r.stamp));
        FUZZ_CHECK(!(again.kind != Received::Kind::Move || again.move.index != m.index || again.move.colour != m.colour || again.move.place.left != m.place.left || again.move.place.top != m.place.top || !(again.stamp == r.stamp)));
        return;
    }
    case Received::Kind::Positions: {
        for (const PiecePlace &p : r.positions.all()) {
            FUZZ_CHECK(BoardGeometry::isOnPicture(p.left, p.top));
        }
        const Received again = GameMessages::classify(GameMessages::positionsMessage(r.positions, r.stamp));
        FUZZ_CHECK(!(again.kind != Received::Kind::Positions || !(again.stamp == r.stamp)));
        for (int i = 0; i < Pieces::Count; ++i) {
            FUZZ_CHECK(!(again.positions.all()[i].left != r.positions.all()[i].left || again.positions.all()[i].top != r.positions.all()[i].top));
        }
        return;
    }
    case Received::Kind::Announcement:
        FUZZ_CHECK(r.stamp);
        return;
    case Received::Kind::TakebackRequest: {
        FUZZ_CHECK(r.stamp);
        const Received again = GameMessages::classify(GameMessages::takebackRequest(*r.stamp));
        FUZZ_CHECK(!(again.kind != Received::Kind::TakebackRequest || !(again.stamp == r.stamp)));
        return;
    }
    case Received::Kind::TakebackAnswer: {
        FUZZ_CHECK(r.stamp);
        const Received again = GameMessages::classify(GameMessages::takebackAnswer(r.reply, *r.stamp));
        FUZZ_CHECK(!(again.kind != Received::Kind::TakebackAnswer || again.reply != r.reply || !(again.stamp == r.stamp)));
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As text: a DATA body from the network.
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const CtcpData::DecodeResult decoded = CtcpData::decode(body);
    if (decoded.status == CtcpData::Status::Ok)
        check(decoded.value);

    // As 16-bit elements: arrays of any length and content, which text rarely reaches.
    QVector<qint16> elements;
    for (size_t i = 0; i + 1 < size && elements.size() < CtcpData::kMaxElements; i += 2)
        elements.append(qint16(quint16(data[i]) | quint16(data[i + 1]) << 8));
    check(DataValue::int16Array(elements));
    if (!elements.isEmpty())
        check(DataValue::int16(elements.first()));
    return 0;
}
