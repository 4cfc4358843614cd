/*
 * Turns a data value into the text of a DATA message and back, reporting each failure as a status.
 * Encoding checks the value against its type's limits before writing it. Decoding matches the
 * command, picks a reader by the type code, and hands arrays to a helper that splits the numbers,
 * then checks the bounds before parsing the elements. Both directions apply the same element limit
 * and index range, so a value that encodes also decodes to an equal one.
 */
#include "room/irc/ctcpdata.h"

#include "room/irc/ctcp.h"

#include <limits>

namespace CtcpData {
namespace {

// The value means something only when the status is Ok; failures carry 0.
struct IntegerResult
{
    Status status;
    qint32 value;
};

// integer = [ "-" ] 1*DIGIT, within [min, max].
IntegerResult parseInteger(QStringView text, qint64 min, qint64 max)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == u'-';
    if (negative)
        ++i;
    // Catches both an empty text and a lone minus sign.
    if (i == text.size())
        return {Status::BadInteger, 0};
    qint64 magnitude = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return {Status::BadInteger, 0};
        // Once the magnitude passes 2^32 it stops growing, so a long run of digits cannot overflow
        // 64 bits. The scan still goes on, so that a later non-digit is reported as BadInteger
        // rather than OutOfRange.
        if (!tooLarge) {
            magnitude = magnitude * 10 + (c - u'0');
            tooLarge = magnitude > (qint64(1) << 32);
        }
    }
    if (tooLarge)
        return {Status::OutOfRange, 0};
    // The sign is applied in 64 bits before the range check, so -2147483648 passes although its
    // magnitude does not fit a qint32.
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < min || value > max)
        return {Status::OutOfRange, 0};
    return {Status::Ok, static_cast<qint32>(value)};
}

// Splits on single spaces; an empty piece means a doubled, leading or trailing space.
bool splitNumbers(QStringView text, QList<QStringView> &pieces)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype space = text.indexOf(u' ', start);
        const QStringView piece = space < 0 ? text.mid(start) : text.mid(start, space - start);
        // "0  1" fails on its second piece. A trailing space fails too, because the next round
        // starts at the end of the text and finds nothing.
        if (piece.isEmpty())
            return false;
        pieces.append(piece);
        // The extra one is the lower bound, so 257 pieces are allowed. Splitting stops at the
        // 258th, which bounds the work on a long text; spacing errors after that point are not
        // seen.
        if (pieces.size() > kMaxElements + 1)
            return true; // the caller reports too many elements
        if (space < 0)
            return true;
        start = space + 1;
    }
}

// The first number is the lower bound and the rest are elements: "0 1 7" is an array from index 0
// holding 1 and 7. A successful split yields at least one piece, so the lower bound is there to
// read.
DecodeResult decodeArray(DataValue::Type type, QStringView payload)
{
    const qint64 min = type == DataValue::Type::Int16Array ? std::numeric_limits<qint16>::min()
                                                           : std::numeric_limits<qint32>::min();
    const qint64 max = type == DataValue::Type::Int16Array ? std::numeric_limits<qint16>::max()
                                                           : std::numeric_limits<qint32>::max();
    QList<QStringView> pieces;
    if (!splitNumbers(payload, pieces))
        return {Status::BadSeparator, {}};
    if (pieces.size() > kMaxElements + 1)
        return {Status::TooManyElements, {}};

    const IntegerResult lower = parseInteger(pieces.at(0), std::numeric_limits<qint32>::min(),
                                             std::numeric_limits<qint32>::max());
    if (lower.status != Status::Ok)
        return {lower.status, {}};
    const qint64 count = pieces.size() - 1;
    // The last index must fit 32 bits: lower bound 2147483647 may hold one element but not two. An
    // empty array has no last index and passes with any lower bound.
    if (count > 0 && qint64(lower.value) + count - 1 > std::numeric_limits<qint32>::max())
        return {Status::BadBounds, {}};

    QVector<qint32> elements;
    elements.reserve(pieces.size() - 1);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const IntegerResult e = parseInteger(pieces.at(i), min, max);
        if (e.status != Status::Ok)
            return {e.status, {}};
        elements.append(e.value);
    }
    if (type == DataValue::Type::Int32Array)
        return {Status::Ok, DataValue::int32Array(elements, lower.value)};
    // Elements were parsed within the 16-bit range, so narrowing them changes no value.
    QVector<qint16> narrow;
    narrow.reserve(elements.size());
    for (qint32 e : elements)
        narrow.append(static_cast<qint16>(e));
    return {Status::Ok, DataValue::int16Array(narrow, lower.value)};
}

} // namespace

EncodeResult encode(const DataValue &value)
{
    QString payload;
    switch (value.type()) {
    case DataValue::Type::Empty:
        return {Status::EmptyValue, {}};
    case DataValue::Type::Int16:
    case DataValue::Type::Int32: {
        const qint32 v = value.integer().value_or(0);
        if (value.type() == DataValue::Type::Int16
            && (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max()))
            return {Status::OutOfRange, {}};
        payload = QString::number(v);
        break;
    }
    case DataValue::Type::Text: {
        const QString text = value.textValue();
        // Low-level quoting leaves \x01 as it is, so it has to be refused here. Unpaired
        // surrogates are refused because UTF-8 cannot represent them.
        if (text.contains(Ctcp::kDelimiter) || !text.isValidUtf16())
            return {Status::BadText, {}};
        payload = Ctcp::lowQuote(text);
        break;
    }
    case DataValue::Type::Int16Array:
    case DataValue::Type::Int32Array: {
        if (value.count() > kMaxElements)
            return {Status::TooManyElements, {}};
        // Same limit as in decodeArray, summed in 64 bits so that the check itself cannot
        // overflow.
        if (value.count() > 0
            && qint64(value.lowerBound()) + value.count() - 1 > std::numeric_limits<qint32>::max())
            return {Status::BadBounds, {}};
        // The lower bound is written even for an empty array, whose payload is then that number
        // alone.
        payload = QString::number(value.lowerBound());
        for (qint32 e : value.elements()) {
            if (value.type() == DataValue::Type::Int16Array
                && (e < std::numeric_limits<qint16>::min() || e > std::numeric_limits<qint16>::max()))
                return {Status::OutOfRange, {}};
            payload += u' ' + QString::number(e);
        }
        break;
    }
    }
    // An empty text still gets the space after its type, giving "DATA 8 "; decode reads that as an
    // empty text.
    return {Status::Ok,
            QLatin1String(kCommand) + u' ' + QString::number(value.typeCode()) + u' ' + payload};
}

DecodeResult decode(QStringView body)
{
    const QLatin1String command(kCommand);
    // The command must end the body or be followed by a space, so "DATABASE 1" is NotData.
    if (!body.startsWith(command) || (body.size() > command.size() && body.at(command.size()) != u' '))
        return {Status::NotData, {}};
    // "DATA" with or without a single space after it names no type.
    if (body.size() <= command.size() + 1)
        return {Status::UnknownType, {}};
    const QStringView rest = body.mid(command.size() + 1);
    const qsizetype space = rest.indexOf(u' ');
    const QStringView type = space < 0 ? rest : rest.left(space);
    const bool hasPayload = space >= 0;
    const QStringView payload = hasPayload ? rest.mid(space + 1) : QStringView();

    // Types are compared as text, not as numbers, so "08" ends as UnknownType. A missing payload
    // counts as empty text here, while the numeric types below refuse it.
    if (type == u"8") {
        const std::optional<QString> text = Ctcp::lowDequote(payload);
        if (!text)
            return {Status::BadQuoting, {}};
        // Dequoting passes a bare \x01 through, so it is checked afterwards, keeping to what
        // encode would accept.
        if (text->contains(Ctcp::kDelimiter))
            return {Status::BadText, {}};
        return {Status::Ok, DataValue::text(*text)};
    }
    if (type == u"2" || type == u"3") {
        if (!hasPayload)
            return {Status::BadInteger, {}};
        const bool narrow = type == u"2";
        // The whole payload must be one number; a space before or after it is a non-digit and
        // gives BadInteger.
        const IntegerResult v = parseInteger(
            payload, narrow ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min(),
            narrow ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max());
        if (v.status != Status::Ok)
            return {v.status, {}};
        return {Status::Ok, narrow ? DataValue::int16(static_cast<qint16>(v.value))
                                   : DataValue::int32(v.value)};
    }
    if (type == u"8194" || type == u"8195") {
        if (!hasPayload)
            return {Status::BadInteger, {}};
        return decodeArray(type == u"8194" ? DataValue::Type::Int16Array
                                           : DataValue::Type::Int32Array,
                           payload);
    }
    return {Status::UnknownType, {}};
}

} // namespace CtcpData
