/*
 * Turns game events into data values and received values back into events. The builders and
 * classify mirror each other: both take their offsets from the element counts in the header, so a
 * change to a layout has to be made on both sides. Behind a message's own elements comes a tail in
 * fixed order, stamp, crowns, game, written by appendStamp and read by stampAt, crownsAt and
 * gameAt. Nothing in the array names the tail's parts; they are known by position alone. A value
 * that fits no form comes back from classify with the kind Ignored.
 */
#include "sync/gamemessages.h"

#include "board/boardgeometry.h"

#include <cmath>
#include <limits>

namespace GameMessages {

std::optional<qint16> toInt16(float twips)
{
    // NaN and the infinities have no integer value, so they are turned away before the conversion.
    if (!std::isfinite(twips))
        return std::nullopt;
    const double rounded = std::nearbyint(double(twips)); // default rounding: halves to even
    // The range is checked after rounding and before the cast, which is undefined for a value that
    // does not fit. So 32767.4 gives 32767, while 32767.5 rounds to 32768 and comes back empty.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

PiecePlace toPlace(float left, float top)
{
    return {toInt16(left).value_or(0), toInt16(top).value_or(0)};
}

namespace {

void appendStamp(QVector<qint16> &elements, std::optional<BoardStamp> stamp,
                 std::optional<Crowns> crowns = std::nullopt, std::optional<GameStamp> game = std::nullopt)
{
    if (!stamp)
        return;
    // The cast keeps the 16 bits and changes only how they read: version 40000 travels as -25536,
    // and the quint16 cast in stampAt makes it 40000 again.
    elements << qint16(stamp->version) << qint16(stamp->digest);
    // Each part can stand only behind the one before it. Were the crowns written without a stamp,
    // the reader would take the two masks for a version and a digest.
    if (!crowns)
        return;
    elements << crowns->mask(Pieces::Black) << crowns->mask(Pieces::White);
    if (game)
        elements << qint16(game->clock) << qint16(game->tiebreak);
}

// After crowns only: a game after crowns that did not read is no game.
std::optional<GameStamp> gameAt(const QVector<qint32> &elements, int first, bool crownsRead)
{
    if (!crownsRead || elements.size() < first + GameElements)
        return std::nullopt;
    return GameStamp{quint16(elements[first]), quint16(elements[first + 1])};
}

std::optional<Crowns> crownsAt(const QVector<qint32> &elements, int first)
{
    if (elements.size() < first + CrownsElements)
        return std::nullopt;
    return Crowns::fromMasks(elements[first], elements[first + 1]);
}

std::optional<BoardStamp> stampAt(const QVector<qint32> &elements, int first)
{
    // Too few elements mean no stamp rather than a malformed message, as copies that send none end
    // their arrays here.
    if (elements.size() < first + StampElements)
        return std::nullopt;
    return BoardStamp{quint16(elements[first]), quint16(elements[first + 1])};
}

} // namespace

DataValue moveMessage(qint16 colour, qint16 index, qint16 left, qint16 top,
                      std::optional<BoardStamp> stamp, std::optional<Crowns> crowns,
                      std::optional<GameStamp> game)
{
    QVector<qint16> elements{MoveKind, colour, index, left, top};
    appendStamp(elements, stamp, crowns, game);
    return DataValue::int16Array(elements);
}

DataValue positionsRequest()
{
    return DataValue::int16(RequestKind);
}

DataValue positionsMessage(const Positions &positions, std::optional<BoardStamp> stamp,
                           std::optional<Crowns> crowns, bool fromNobody)
{
    QVector<qint16> elements;
    elements.reserve(PositionsElements + StampElements + CrownsElements + FromNobodyElements);
    elements.append(PositionsKind);
    // The places go out in the order of positions.all(), left before top, and classify fills them
    // by the same walk. The order is the only thing that says which piece a pair belongs to.
    for (const PiecePlace &place : positions.all())
        elements << place.left << place.top;
    appendStamp(elements, stamp, crowns);
    // The mark has a fixed index, 49 + 2 + 2 = 53, so it is written only when both parts before it
    // are there.
    if (fromNobody && stamp && crowns)
        elements << 1;
    return DataValue::int16Array(elements);
}

DataValue announcement(BoardStamp stamp, std::optional<Crowns> crowns)
{
    QVector<qint16> elements{AnnouncementKind};
    appendStamp(elements, stamp, crowns);
    return DataValue::int16Array(elements);
}

DataValue crownMessage(Pieces::Piece piece, bool crowned, std::optional<BoardStamp> stamp,
                       std::optional<Crowns> crowns, std::optional<GameStamp> game)
{
    QVector<qint16> elements{CrownKind, piece.colour, qint16(piece.index), qint16(crowned ? 1 : 0)};
    appendStamp(elements, stamp, crowns, game);
    return DataValue::int16Array(elements);
}

DataValue takebackRequest(BoardStamp stamp)
{
    QVector<qint16> elements{TakebackRequestKind};
    appendStamp(elements, stamp);
    return DataValue::int16Array(elements);
}

DataValue takebackAnswer(TakebackReply reply, BoardStamp asked)
{
    QVector<qint16> elements{TakebackAnswerKind, qint16(reply)};
    appendStamp(elements, asked);
    return DataValue::int16Array(elements);
}

Received classify(const DataValue &data)
{
    Received received;
    if (data.type() == DataValue::Type::Int16 && data.integer() == RequestKind) {
        received.kind = Received::Kind::Request;
        return received;
    }
    // From here on only arrays count; anything else leaves with the kind still Ignored.
    if (data.type() != DataValue::Type::Int16Array || data.lowerBound() != 0)
        return received;
    const QVector<qint32> &e = data.elements();
    if (e.isEmpty())
        return received;
    // The size is tested before the elements are read, since && stops at the first failure. A
    // longer array passes, so elements added at the end do not make a message unreadable. The
    // index is tested at full width, before it is narrowed.
    if (e[0] == MoveKind && e.size() >= MoveElements && Pieces::isIndex(e[2])
        && BoardGeometry::isOnPicture(qint16(e[3]), qint16(e[4]))) {
        received.kind = Received::Kind::Move;
        received.move = {Pieces::colourOf(e[1]), int(e[2]),
                         {qint16(e[3]), qint16(e[4])}};
        // In a move the stamp starts at element 5, the crowns at 7 and the game at 9; in a crown
        // message, one element shorter, at 4, 6 and 8.
        received.stamp = stampAt(e, MoveElements);
        received.crowns = crownsAt(e, MoveElements + StampElements);
        received.game = gameAt(e, MoveElements + StampElements + CrownsElements, received.crowns.has_value());
    } else if (e[0] == PositionsKind && e.size() >= PositionsElements) {
        received.kind = Received::Kind::Positions;
        int next = 1;
        for (PiecePlace &place : received.positions.all()) {
            place.left = qint16(e[next++]);
            place.top = qint16(e[next++]);
        }
        received.stamp = stampAt(e, PositionsElements);
        received.crowns = crownsAt(e, PositionsElements + StampElements);
        const int mark = PositionsElements + StampElements + CrownsElements;
        received.fromNobody = e.size() >= mark + FromNobodyElements && e[mark] == 1;
        // The places are checked once all are filled in. A single one off the picture returns a
        // fresh Received, which drops the kind, the stamp and the places already read.
        for (const PiecePlace &place : received.positions.all()) {
            if (!BoardGeometry::isOnPicture(place.left, place.top))
                return {};
        }
    } else if (e[0] == AnnouncementKind && e.size() >= 1 + StampElements) {
        received.kind = Received::Kind::Announcement;
        received.stamp = stampAt(e, 1);
        received.crowns = crownsAt(e, 1 + StampElements);
    } else if (e[0] == CrownKind && e.size() >= CrownElements && Pieces::isIndex(e[2])
               && (e[3] == 0 || e[3] == 1)) {
        received.kind = Received::Kind::Crown;
        received.move.colour = Pieces::colourOf(e[1]);
        received.move.index = int(e[2]);
        received.crowned = e[3] == 1;
        received.stamp = stampAt(e, CrownElements);
        received.crowns = crownsAt(e, CrownElements + StampElements);
        received.game = gameAt(e, CrownElements + StampElements + CrownsElements, received.crowns.has_value());
    } else if (e[0] == TakebackRequestKind && e.size() >= TakebackRequestElements) {
        received.kind = Received::Kind::TakebackRequest;
        // The size test above covers the stamp, so it is present here, and likewise in an answer.
        received.stamp = stampAt(e, 1);
    } else if (e[0] == TakebackAnswerKind && e.size() >= TakebackAnswerElements
               && e[1] >= qint32(TakebackReply::Declined) && e[1] <= qint32(TakebackReply::Unable)) {
        // The reply was compared with the lowest and highest named values first, so the cast gives
        // one of the three.
        received.kind = Received::Kind::TakebackAnswer;
        received.reply = TakebackReply(e[1]);
        received.stamp = stampAt(e, 2);
    }
    return received;
}

} // namespace GameMessages
