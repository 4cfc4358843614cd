#include "sync/gamemessages.h"

#include <cmath>
#include <limits>

namespace GameMessages {

std::optional<qint16> toInt16(float twips)
{
    if (!std::isfinite(twips))
        return std::nullopt;
    const double rounded = std::nearbyint(double(twips)); // default rounding: halves to even
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

DataValue moveMessage(qint16 colour, qint16 index, qint16 left, qint16 top)
{
    return DataValue::int16Array({MoveKind, colour, index, left, top});
}

DataValue positionsRequest()
{
    return DataValue::int16(RequestKind);
}

DataValue positionsMessage(const Places &places)
{
    QVector<qint16> elements(PositionsElements, 0);
    elements[0] = PositionsKind;
    for (int i = 0; i < PieceCount; ++i) {
        elements[2 * i + 1] = toInt16(places[i].left).value_or(0);
        elements[2 * i + 2] = toInt16(places[i].top).value_or(0);
    }
    return DataValue::int16Array(elements);
}

Received classify(const DataValue &data)
{
    Received received;
    if (data.type() == DataValue::Type::Int16 && data.integer() == RequestKind) {
        received.kind = Received::Kind::Request;
        return received;
    }
    if (data.type() != DataValue::Type::Int16Array || data.lowerBound() != 0)
        return received;
    const QVector<qint32> &e = data.elements();
    if (e.isEmpty())
        return received;
    if (e[0] == MoveKind && e.size() >= MoveElements && e[2] >= 0 && e[2] < PiecesPerColour) {
        received.kind = Received::Kind::Move;
        received.move = {e[1] == Black ? Black : White, int(e[2]), qint16(e[3]), qint16(e[4])};
    } else if (e[0] == PositionsKind && e.size() >= PositionsElements) {
        received.kind = Received::Kind::Positions;
        for (int i = 1; i < PositionsElements; ++i)
            received.positions[size_t(i - 1)] = qint16(e[i]);
    }
    return received;
}

} // namespace GameMessages
