/*
 * Checks the text form in which typed values travel inside CTCP messages, and the quoting and
 * framing around it. Tables of rows drive the checks. One set takes a value to its exact body and
 * back, two more feed bodies and values that must be refused and compare the status given, and the
 * last two exercise low-level quoting and the splitting of a framed message into command and
 * parameters. The rows share no state, and nothing here needs a network or an event loop.
 */
#include "room/irc/ctcp.h"
#include "room/irc/ctcpdata.h"

#include <QtTest>

// Lets a status be stored in a QVariant, which is how QTest keeps the cells of a data table.
Q_DECLARE_METATYPE(CtcpData::Status)

class TestCtcpData : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with its table by name, so a test and its _data function must be
    // renamed together.
    void roundTrip_data();
    void roundTrip();
    void decodeRefuses_data();
    void decodeRefuses();
    void encodeRefuses_data();
    void encodeRefuses();
    void lowQuoting_data();
    void lowQuoting();
    void ctcpFraming_data();
    void ctcpFraming();
};

// A body is the word DATA, a type number and the payload, parted by single spaces. An array's type
// is 8192 plus its element type, so int16 (2) gives 8194 and int32 (3) gives 8195.
void TestCtcpData::roundTrip_data()
{
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<QString>("body");

    QTest::newRow("int16 1") << DataValue::int16(1) << "DATA 2 1";
    QTest::newRow("int16 min") << DataValue::int16(-32768) << "DATA 2 -32768";
    QTest::newRow("int16 max") << DataValue::int16(32767) << "DATA 2 32767";
    QTest::newRow("int32 1") << DataValue::int32(1) << "DATA 3 1";
    QTest::newRow("int32 min") << DataValue::int32(std::numeric_limits<qint32>::min()) << "DATA 3 -2147483648";
    QTest::newRow("int32 max") << DataValue::int32(std::numeric_limits<qint32>::max()) << "DATA 3 2147483647";
    QTest::newRow("text") << DataValue::text("hello") << "DATA 8 hello";
    // The space after the type stays even when no text follows it.
    QTest::newRow("empty text") << DataValue::text("") << "DATA 8 ";
    QTest::newRow("text with spaces") << DataValue::text("  two  spaces ") << "DATA 8   two  spaces ";
    // The explicit length 8 carries the text past its NUL, where a plain literal would end. CR,
    // LF, NUL and 0x10 become 0x10 followed by r, n, 0 and 0x10. The literals are split because a
    // following d or 0 would be read as part of the hex escape.
    QTest::newRow("text with line breaks")
        << DataValue::text(QString::fromUtf8("a\r\nb\0c\x10" "d", 8)) << QString::fromUtf8("DATA 8 a\x10r\x10nb\x10" "0c\x10\x10" "d");
    QTest::newRow("text utf-8") << DataValue::text(QStringLiteral("\u00e9\U0001F600")) << QStringLiteral("DATA 8 \u00e9\U0001F600");
    // The first 0 of the payload is the lower bound, the second is the first element.
    QTest::newRow("move message") << DataValue::int16Array({0, 1, 7, 1755, 3255}) << "DATA 8194 0 0 1 7 1755 3255";
    QTest::newRow("int16 array bounds") << DataValue::int16Array({-32768, 32767}, -5) << "DATA 8194 -5 -32768 32767";
    QTest::newRow("empty int16 array") << DataValue::int16Array({}) << "DATA 8194 0";
    QTest::newRow("int32 array") << DataValue::int32Array({0, 1, 7, 1755, 3255}) << "DATA 8195 0 0 1 7 1755 3255";
    QTest::newRow("int32 array wide")
        << DataValue::int32Array({std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}, 1)
        << "DATA 8195 1 -2147483648 2147483647";
    // Two elements from 2147483646 occupy that index and 2147483647, the last one an int32 can
    // hold.
    QTest::newRow("array ending at the top index")
        << DataValue::int32Array({7, 8}, std::numeric_limits<qint32>::max() - 1) << "DATA 8195 2147483646 7 8";
    // The documented limit: 256 elements are a value, 257 are not (decodeRefuses, encodeRefuses).
    QTest::newRow("256 elements") << DataValue::int16Array(QVector<qint16>(256, 7)) << "DATA 8194 0" + QString(" 7").repeated(256);
}

// Both directions are held to the written-out body, so an encoder and a decoder that agree with
// each other but not with the format still fail.
void TestCtcpData::roundTrip()
{
    QFETCH(DataValue, value);
    QFETCH(QString, body);
    const CtcpData::EncodeResult encoded = CtcpData::encode(value);
    QCOMPARE(encoded.status, CtcpData::Status::Ok);
    QCOMPARE(encoded.body, body);
    const CtcpData::DecodeResult decoded = CtcpData::decode(body);
    QCOMPARE(decoded.status, CtcpData::Status::Ok);
    QCOMPARE(decoded.value.type(), value.type());
    QVERIFY(decoded.value == value);
}

void TestCtcpData::decodeRefuses_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<CtcpData::Status>("status");
    using S = CtcpData::Status;

    QTest::newRow("other ctcp") << "VERSION" << S::NotData;
    QTest::newRow("DATAX") << "DATAX 2 1" << S::NotData;
    QTest::newRow("lower-case command") << "data 2 1" << S::NotData;
    QTest::newRow("no type") << "DATA" << S::UnknownType;
    QTest::newRow("empty type") << "DATA " << S::UnknownType;
    QTest::newRow("unknown type") << "DATA 4 1" << S::UnknownType;
    // A type number has one spelling only, so 02 is not taken for 2.
    QTest::newRow("type with leading zero") << "DATA 02 1" << S::UnknownType;
    QTest::newRow("type 8192 (array of nothing)") << "DATA 8192 0" << S::UnknownType;
    QTest::newRow("int16 no payload") << "DATA 2" << S::BadInteger;
    QTest::newRow("int16 empty payload") << "DATA 2 " << S::BadInteger;
    QTest::newRow("int16 plus sign") << "DATA 2 +1" << S::BadInteger;
    QTest::newRow("int16 lone minus") << "DATA 2 -" << S::BadInteger;
    QTest::newRow("int16 hex") << "DATA 2 0x10" << S::BadInteger;
    QTest::newRow("int16 fraction") << "DATA 2 1.5" << S::BadInteger;
    // Unicode counts these as digits too, but only ASCII 0 to 9 may form a number.
    QTest::newRow("int16 arabic-indic digit") << QStringLiteral("DATA 2 \u0661") << S::BadInteger;
    QTest::newRow("int16 fullwidth digit") << QStringLiteral("DATA 2 \uFF11") << S::BadInteger;
    QTest::newRow("int16 trailing space") << "DATA 2 1 " << S::BadInteger;
    QTest::newRow("int16 two numbers") << "DATA 2 1 2" << S::BadInteger;
    QTest::newRow("int16 over") << "DATA 2 32768" << S::OutOfRange;
    QTest::newRow("int16 under") << "DATA 2 -32769" << S::OutOfRange;
    QTest::newRow("int32 over") << "DATA 3 2147483648" << S::OutOfRange;
    QTest::newRow("int32 under") << "DATA 3 -2147483649" << S::OutOfRange;
    // Too large even for 64 bits, yet still well-formed, so it must be reported as out of range
    // and not as a bad integer.
    QTest::newRow("int32 huge") << "DATA 3 99999999999999999999999999999" << S::OutOfRange;
    QTest::newRow("array no payload") << "DATA 8194" << S::BadInteger;
    // In arrays a surplus space is a separator error, while after a single integer it makes the
    // integer itself bad.
    QTest::newRow("array doubled space") << "DATA 8194 0  1" << S::BadSeparator;
    QTest::newRow("array trailing space") << "DATA 8194 0 1 " << S::BadSeparator;
    QTest::newRow("array leading space") << "DATA 8194  0 1" << S::BadSeparator;
    // A tab separates nothing, so the whole of "0, tab, 1" is read as one malformed number.
    QTest::newRow("array tab") << "DATA 8194 0\t1" << S::BadInteger;
    QTest::newRow("int16 array element over") << "DATA 8194 0 1 32768" << S::OutOfRange;
    QTest::newRow("int32 array element over") << "DATA 8195 0 2147483648" << S::OutOfRange;
    QTest::newRow("lower bound over") << "DATA 8194 2147483648 1" << S::OutOfRange;
    // The second element would need index 2147483648, one past the int32 maximum.
    QTest::newRow("bounds leave index range") << "DATA 8195 2147483647 1 2" << S::BadBounds;
    QTest::newRow("bad element") << "DATA 8195 0 1 x 3" << S::BadInteger;
    QTest::newRow("257 elements") << "DATA 8194 0" + QString(" 1").repeated(257) << S::TooManyElements;
    QTest::newRow("far too many elements") << "DATA 8195 0" + QString(" 1").repeated(5000) << S::TooManyElements;
    QTest::newRow("text bad quote") << "DATA 8 a\x10x" << S::BadQuoting;
    QTest::newRow("text lone quote at end") << "DATA 8 a\x10" << S::BadQuoting;
    QTest::newRow("text with ctcp delimiter") << "DATA 8 a\x01" "b" << S::BadText;
}

void TestCtcpData::decodeRefuses()
{
    QFETCH(QString, body);
    const CtcpData::DecodeResult r = CtcpData::decode(body);
    QTEST(r.status, "status");
    // A refusal hands back no partial value: in "0 1 x 3" the 1 that precedes the bad element must
    // not reach the caller.
    QCOMPARE(r.value.type(), DataValue::Type::Empty);
}

void TestCtcpData::encodeRefuses_data()
{
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<CtcpData::Status>("status");
    using S = CtcpData::Status;

    QTest::newRow("empty value") << DataValue() << S::EmptyValue;
    QTest::newRow("text with ctcp delimiter") << DataValue::text("a\x01" "b") << S::BadText;
    // Half of a surrogate pair has no valid UTF-8 form.
    QTest::newRow("text with a lone surrogate") << DataValue::text(QString(QChar(0xD800))) << S::BadText;
    QTest::newRow("257 elements") << DataValue::int32Array(QVector<qint32>(257, 1)) << S::TooManyElements;
    QTest::newRow("bounds leave index range")
        << DataValue::int32Array({1, 2}, std::numeric_limits<qint32>::max()) << S::BadBounds;
}

void TestCtcpData::encodeRefuses()
{
    QFETCH(DataValue, value);
    const CtcpData::EncodeResult r = CtcpData::encode(value);
    QTEST(r.status, "status");
    QVERIFY(r.body.isEmpty());
}

void TestCtcpData::lowQuoting_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("nothing to quote") << "abc" << "abc";
    QTest::newRow("NUL") << QString(QChar(0)) << "\x10" "0";
    QTest::newRow("LF CR") << "\n\r" << "\x10n\x10r";
    QTest::newRow("M-QUOTE") << "\x10" << "\x10\x10";
    // Dequoting has to read from left to right, taking the doubled 0x10 as one character and
    // leaving the n alone. Replacing 0x10 n first would turn it into a line feed.
    QTest::newRow("M-QUOTE then n") << "\x10n" << "\x10\x10n";
}

void TestCtcpData::lowQuoting()
{
    QFETCH(QString, plain);
    QFETCH(QString, quoted);
    QCOMPARE(Ctcp::lowQuote(plain), quoted);
    QCOMPARE(Ctcp::lowDequote(quoted), std::optional<QString>(plain));
}

void TestCtcpData::ctcpFraming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("params");

    QTest::newRow("data") << "\x01" "DATA 2 1\x01" << true << "DATA" << "2 1";
    QTest::newRow("no params") << "\x01VERSION\x01" << true << "VERSION" << "";
    // The closing delimiter may be missing, but one in the middle of the text makes the message
    // invalid.
    QTest::newRow("no closing delimiter") << "\x01" "ACTION waves" << true << "ACTION" << "waves";
    QTest::newRow("plain text") << "hello" << false << "" << "";
    QTest::newRow("empty command") << "\x01\x01" << false << "" << "";
    QTest::newRow("delimiter inside") << "\x01PING a\x01" "b\x01" << false << "" << "";
}

void TestCtcpData::ctcpFraming()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<Ctcp::Message> m = Ctcp::parse(text);
    QCOMPARE(m.has_value(), valid);
    // Rows that are not valid leave nothing to compare, so their command and params cells are
    // placeholders.
    if (m) {
        QTEST(m->command, "command");
        QTEST(m->params, "params");
    }
}

// Runs without an application object, so tests added here cannot rely on one.
QTEST_APPLESS_MAIN(TestCtcpData)
#include "tst_ctcpdata.moc"
