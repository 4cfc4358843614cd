/*
 * Pins down the game data that copies exchange, both as it is built and as it is read back. The
 * builders put a kind in element 0 of a 16-bit array, then that kind's fixed elements, then
 * optional parts in a set order: stamp, crowns, game. classify turns a value into a Received and
 * answers Ignored for what does not fit. Further tests hold new messages to what older readers
 * understand and to the length of one IRC line, so a change of layout has to satisfy all of these
 * together.
 */
#include "board/boardgeometry.h"
#include "sync/gamemessages.h"

#include <QtTest>

#include <limits>

using namespace GameMessages;

// Qt Test runs a slot ending in _data first and then the slot of the same name once for each row
// it added, so the two names must stay in step.
class tst_GameMessages : public QObject
{
    Q_OBJECT
private slots:
    void moveMessage();
    void positionsMessage();
    void positionsRequest();
    void toInt16_data();
    void toInt16();
    void toPlace_data();
    void toPlace();
    void classify_data();
    void classify();
    void classifyPositions();
    void positionsRoundTrip();
    void stamps_data();
    void stamps();
    void stampedPositionsKeepTheirPlaces();
    void crowns_data();
    void crowns();
    void olderCopiesReadCrownedMessagesAsBefore_data();
    void olderCopiesReadCrownedMessagesAsBefore();
    void gameAfterTheCrowns_data();
    void gameAfterTheCrowns();
    void longestLinesFit_data();
    void longestLinesFit();
};

void tst_GameMessages::moveMessage()
{
    // The arguments follow the kind 0 in their order: colour, index, left, top. Without a stamp
    // the message ends there, at five elements.
    const DataValue v = GameMessages::moveMessage(1, 7, 1755, 3255);
    QCOMPARE(v.type(), DataValue::Type::Int16Array);
    // The lower bound is part of the format: classify ignores an array that starts at 1.
    QCOMPARE(v.lowerBound(), 0);
    QCOMPARE(v.elements(), (QVector<qint32>{0, 1, 7, 1755, 3255}));
}

void tst_GameMessages::positionsMessage()
{
    Positions positions;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        // Each colour and each coordinate has its own range of values, so an element in the wrong
        // place shows. The negative tops lie off the board picture: the builder sends them as they
        // are, and it is classify that refuses such places.
        positions.at(Pieces::Black, i) = {qint16(100 + i), qint16(-200 - i)};
        positions.at(Pieces::White, i) = {qint16(1000 + i), qint16(-2000 - i)};
    }
    const DataValue v = GameMessages::positionsMessage(positions);
    QCOMPARE(v.type(), DataValue::Type::Int16Array);
    QCOMPARE(v.lowerBound(), 0);
    // One element for the kind and two for each of the 24 pieces.
    QCOMPARE(v.count(), 49);
    QCOMPARE(v.element(0), 2);
    // Black i at 2i+1 and 2i+2, white i at 2i+25 and 2i+26.
    for (int i = 0; i < Pieces::PerColour; ++i) {
        // For i = 11 black ends at elements 23 and 24; white starts at 25 and 26 and ends at 47
        // and 48.
        QCOMPARE(v.element(2 * i + 1), 100 + i);
        QCOMPARE(v.element(2 * i + 2), -200 - i);
        QCOMPARE(v.element(2 * i + 25), 1000 + i);
        QCOMPARE(v.element(2 * i + 26), -2000 - i);
    }
}

void tst_GameMessages::positionsRequest()
{
    const DataValue v = GameMessages::positionsRequest();
    // The request is a single value, not an array, so its type sets it apart from the kinds that
    // element 0 of an array names.
    QCOMPARE(v.type(), DataValue::Type::Int16);
    QCOMPARE(v.integer(), 1);
}

void tst_GameMessages::toInt16_data()
{
    QTest::addColumn<float>("twips");
    // The marker lies outside the 16-bit range, so it cannot be mistaken for a converted value.
    QTest::addColumn<int>("expected"); // -99999: no value
    QTest::newRow("whole") << 1755.f << 1755;
    // Halves go to the even neighbour, so 150.5 goes down and 151.5 goes up. Rounding halves
    // upwards would give 151 here.
    QTest::newRow("150.5 to even") << 150.5f << 150;
    QTest::newRow("151.5 to even") << 151.5f << 152;
    QTest::newRow("-0.5 to even") << -0.5f << 0;
    QTest::newRow("below half") << 10.49f << 10;
    QTest::newRow("above half") << 10.51f << 11;
    QTest::newRow("largest") << 32767.f << 32767;
    QTest::newRow("smallest") << -32768.f << -32768;
    // The range is checked on the rounded value: 32767.5 lies halfway, goes to the even 32768, and
    // that no longer fits.
    QTest::newRow("rounds past the top") << 32767.5f << -99999;
    QTest::newRow("too large") << 40000.f << -99999;
    QTest::newRow("too small") << -32769.f << -99999;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << -99999;
}

void tst_GameMessages::toInt16()
{
    QFETCH(float, twips);
    QFETCH(int, expected);
    const auto v = GameMessages::toInt16(twips);
    if (expected == -99999)
        QVERIFY(!v);
    else
        QCOMPARE(v, std::optional<qint16>(qint16(expected)));
}

// Each coordinate is converted by itself. One that has no 16-bit value becomes 0 and the other is
// kept, so 32767.5 and 570 give 0 and 570.
void tst_GameMessages::toPlace_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<int>("sentLeft");
    QTest::addColumn<int>("sentTop");
    QTest::newRow("whole") << 1755.f << 3255.f << 1755 << 3255;
    QTest::newRow("halves to even") << 150.5f << 151.5f << 150 << 152;
    QTest::newRow("both out of range") << 40000.f << -40000.f << 0 << 0;
    QTest::newRow("left out of range") << 32767.5f << 570.f << 0 << 570;
    QTest::newRow("top not a number") << -120.f << std::numeric_limits<float>::quiet_NaN() << -120 << 0;
}

void tst_GameMessages::toPlace()
{
    QFETCH(float, left);
    QFETCH(float, top);
    const PiecePlace place = GameMessages::toPlace(left, top);
    // QTEST fetches the named column and compares it with the value; the types must be the same,
    // and the columns hold int, hence the casts.
    QTEST(int(place.left), "sentLeft");
    QTEST(int(place.top), "sentTop");
}

void tst_GameMessages::classify_data()
{
    QTest::addColumn<DataValue>("data");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    using K = Received::Kind;
    // Rows for Ignored leave the last four columns at 0; the test does not compare them for that
    // kind. The kind goes in as an int, so the enumeration needs no metatype declaration.
    auto row = [](const char *name, const DataValue &v, K kind, int colour = 0, int index = 0,
                  int left = 0, int top = 0) {
        QTest::newRow(name) << v << int(kind) << colour << index << left << top;
    };
    using Pieces::Black;
    using Pieces::White;
    row("move", DataValue::int16Array({0, 1, 7, 1755, 3255}), K::Move, White, 7, 1755, 3255);
    row("move of black", DataValue::int16Array({0, 0, 3, 500, 600}), K::Move, Black, 3, 500, 600);
    row("colour 5 means white", DataValue::int16Array({0, 5, 7, 1755, 3255}), K::Move, White, 7, 1755, 3255);
    // Index 11 is the highest there is. Elements 5 to 8 lie where a stamp and crowns go, but the
    // move itself comes from the first five whatever follows them.
    row("elements beyond 6 ignored", DataValue::int16Array({0, 0, 11, 500, 600, 7, 8, 99, 98}), K::Move, Black, 11, 500, 600);
    // A piece stands wholly on the board picture (30, 450; 6465 x 4335 twips), dead-piece areas
    // included, or the move is not from a copy that plays by the board's geometry.
    row("top left corner of the picture", DataValue::int16Array({0, 1, 0, 30, 450}), K::Move, White, 0, 30, 450);
    // The picture ends at 30 + 6465 = 6495 and 450 + 4335 = 4785. A piece takes 330 twips each
    // way, which leaves 6165 and 4455 as the last places where it still fits.
    row("bottom right corner of the picture", DataValue::int16Array({0, 1, 0, 6165, 4455}), K::Move, White, 0, 6165, 4455);
    row("a twip left of the picture", DataValue::int16Array({0, 1, 0, 29, 450}), K::Ignored);
    row("a twip above the picture", DataValue::int16Array({0, 1, 0, 30, 449}), K::Ignored);
    row("a twip beyond the right edge", DataValue::int16Array({0, 1, 0, 6166, 450}), K::Ignored);
    row("a twip below the bottom edge", DataValue::int16Array({0, 1, 0, 30, 4456}), K::Ignored);
    row("negative places", DataValue::int16Array({0, 1, 0, -300, -20}), K::Ignored);
    row("the lowest 16-bit place", DataValue::int16Array({0, 1, 0, -32768, -32768}), K::Ignored);
    row("index 12", DataValue::int16Array({0, 0, 12, 100, 100}), K::Ignored);
    row("index -1", DataValue::int16Array({0, 0, -1, 100, 100}), K::Ignored);
    // A move needs five elements; with the top missing nothing of it is used.
    row("four elements", DataValue::int16Array({0, 0, 3, 500}), K::Ignored);
    row("one element", DataValue::int16Array({0}), K::Ignored);
    // There is no element 0 to read here, so the count has to be checked before the kind.
    row("empty array", DataValue::int16Array({}), K::Ignored);
    row("lower bound 1", DataValue::int16Array({0, 0, 3, 500, 600}, 1), K::Ignored);
    row("kind 1 in an array", DataValue::int16Array({1, 0, 3, 500, 600}), K::Ignored);
    // Element 3 of a crown message must be 1 for set or 0 for taken off; 500 is neither, and the
    // whole message is dropped.
    row("crown neither set nor taken off", DataValue::int16Array({4, 0, 3, 500, 600}), K::Ignored);
    row("crown", DataValue::int16Array({4, 1, 7, 1}), K::Crown, White, 7);
    row("crown taken off", DataValue::int16Array({4, 0, 3, 0}), K::Crown, Black, 3);
    // The index is held to 0 to 11 for crowns as it is for moves.
    row("crown of index 12", DataValue::int16Array({4, 0, 12, 1}), K::Ignored);
    row("crown with three elements", DataValue::int16Array({4, 0, 3}), K::Ignored);
    row("crown in 32 bits", DataValue::int32Array({4, 0, 3, 1}), K::Ignored);
    row("kind 7, which no copy sends", DataValue::int16Array({7, 0, 3, 1}), K::Ignored);
    // The kind and 47 more elements: one short of the 49 that a whole board takes.
    row("positions with 48 elements", DataValue::int16Array(QVector<qint16>{2} + QVector<qint16>(47, 0)), K::Ignored);
    row("move as 32-bit array", DataValue::int32Array({0, 1, 7, 1755, 3255}), K::Ignored);
    row("request", DataValue::int16(1), K::Request);
    row("16-bit 0", DataValue::int16(0), K::Ignored);
    row("16-bit 2", DataValue::int16(2), K::Ignored);
    // The width counts as well as the number: only a 16-bit 1 is a request.
    row("32-bit 1", DataValue::int32(1), K::Ignored);
    row("text", DataValue::text(QStringLiteral("1")), K::Ignored);
    row("empty", DataValue(), K::Ignored);
}

void tst_GameMessages::classify()
{
    QFETCH(DataValue, data);
    QFETCH(int, kind);
    const Received r = GameMessages::classify(data);
    QCOMPARE(int(r.kind), kind);
    // A crown message names its piece through the colour and index of move, but has no place, so
    // left and top are compared for moves alone.
    if (r.kind == Received::Kind::Move || r.kind == Received::Kind::Crown) {
        QTEST(int(r.move.colour), "colour");
        QTEST(r.move.index, "index");
    }
    if (r.kind == Received::Kind::Move) {
        QTEST(int(r.move.place.left), "left");
        QTEST(int(r.move.place.top), "top");
    }
}

void tst_GameMessages::classifyPositions()
{
    QVector<qint16> elements(50);
    elements[0] = 2;
    // The values run from 510 to 990, which keeps every piece on the picture; otherwise classify
    // would refuse the board before the order of its elements could be tested.
    for (int i = 1; i < 50; ++i)
        elements[i] = qint16(500 + i * 10);
    const Received r = GameMessages::classify(DataValue::int16Array(elements));
    QCOMPARE(r.kind, Received::Kind::Positions);
    // Black i from elements 2i+1 and 2i+2, white i from 2i+25 and 2i+26; element 49 is ignored.
    for (int i = 0; i < Pieces::PerColour; ++i) {
        QCOMPARE(r.positions.at(Pieces::Black, i), (PiecePlace{qint16(500 + 20 * i + 10), qint16(500 + 20 * i + 20)}));
        QCOMPARE(r.positions.at(Pieces::White, i), (PiecePlace{qint16(500 + 20 * i + 250), qint16(500 + 20 * i + 260)}));
    }
    // One piece off the picture, and every piece at the lowest 16-bit place: the whole board is refused.
    elements[47] = 29;
    QCOMPARE(GameMessages::classify(DataValue::int16Array(elements)).kind, Received::Kind::Ignored);
    QVector<qint16> wild(49, -32768);
    // The kind is put back after the fill, so the array is refused for its places and not for an
    // unknown kind.
    wild[0] = 2;
    QCOMPARE(GameMessages::classify(DataValue::int16Array(wild)).kind, Received::Kind::Ignored);
}

void tst_GameMessages::positionsRoundTrip()
{
    Positions sent;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        // Black runs along from the bottom left corner place and white from the top right one. All
        // stay within 30 to 6165 and 450 to 4455, as classify accepts no other board.
        sent.at(Pieces::Black, i) = {qint16(30 + i), qint16(4455 - i)};
        sent.at(Pieces::White, i) = {qint16(6165 - i * 7), qint16(450 + i * 11)};
    }
    const Received r = GameMessages::classify(GameMessages::positionsMessage(sent));
    QCOMPARE(r.kind, Received::Kind::Positions);
    QVERIFY(r.positions == sent);
}

// A stamp is two elements, version then digest, right after the fixed part of its kind: elements 5
// and 6 of a move, 1 and 2 of an announcement or takeback request, 2 and 3 of a takeback answer.
void tst_GameMessages::stamps_data()
{
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<int>("kind"); // Received::Kind
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<quint16>("version");
    QTest::addColumn<quint16>("digest");

    const auto kindOf = [](Received::Kind k) { return int(k); };
    QTest::newRow("move with stamp")
        << GameMessages::moveMessage(1, 7, 1755, 3255, BoardStamp{41, 0xBEEF})
        << kindOf(Received::Kind::Move) << true << quint16(41) << quint16(0xBEEF);
    QTest::newRow("move without stamp") << GameMessages::moveMessage(1, 7, 1755, 3255)
                                        << kindOf(Received::Kind::Move) << false << quint16(0) << quint16(0);
    // Half a stamp counts as none, but the move before it is complete and still holds.
    QTest::newRow("move with half a stamp") << DataValue::int16Array({0, 1, 7, 1755, 3255, 41})
                                            << kindOf(Received::Kind::Move) << false << quint16(0) << quint16(0);
    // The elements are signed and the stamp is not, so the upper half of the range travels as
    // negative numbers: -1 is read as 65535 and -32768 as 32768.
    QTest::newRow("move, version past 32767") << DataValue::int16Array({0, 1, 7, 1755, 3255, -1, -32768})
                                              << kindOf(Received::Kind::Move) << true << quint16(65535) << quint16(32768);
    QTest::newRow("announcement") << GameMessages::announcement(BoardStamp{7, 12})
                                  << kindOf(Received::Kind::Announcement) << true << quint16(7) << quint16(12);
    // Here the stamp is the whole content, so without both halves the message is ignored, unlike a
    // move that loses only its stamp.
    QTest::newRow("announcement too short") << DataValue::int16Array({3, 7})
                                            << kindOf(Received::Kind::Ignored) << false << quint16(0) << quint16(0);
    QTest::newRow("announcement in 32 bits") << DataValue::int32Array({3, 7, 12})
                                             << kindOf(Received::Kind::Ignored) << false << quint16(0) << quint16(0);
    // Takeback: the request carries the asker's stamp, the answer the stamp it answers.
    QTest::newRow("takeback request") << GameMessages::takebackRequest(BoardStamp{9, 0xBEEF})
                                      << kindOf(Received::Kind::TakebackRequest) << true << quint16(9) << quint16(0xBEEF);
    QTest::newRow("takeback request, elements after")
        << DataValue::int16Array({5, 9, 12, 77}) << kindOf(Received::Kind::TakebackRequest) << true
        << quint16(9) << quint16(12);
    QTest::newRow("takeback request too short") << DataValue::int16Array({5, 9})
                                                << kindOf(Received::Kind::Ignored) << false << quint16(0) << quint16(0);
    QTest::newRow("takeback answer")
        << GameMessages::takebackAnswer(GameMessages::TakebackReply::Agreed, BoardStamp{9, 12})
        << kindOf(Received::Kind::TakebackAnswer) << true << quint16(9) << quint16(12);
    // Element 1 is the reply. A number that stands for no reply voids the message, though a full
    // stamp follows it.
    QTest::newRow("takeback answer with an unknown reply") << DataValue::int16Array({6, 3, 9, 12})
                                                           << kindOf(Received::Kind::Ignored) << false << quint16(0) << quint16(0);
    QTest::newRow("takeback answer too short") << DataValue::int16Array({6, 1, 9})
                                               << kindOf(Received::Kind::Ignored) << false << quint16(0) << quint16(0);
}

void tst_GameMessages::stamps()
{
    QFETCH(DataValue, value);
    QFETCH(int, kind);
    QFETCH(bool, stamped);
    QFETCH(quint16, version);
    QFETCH(quint16, digest);
    const Received r = GameMessages::classify(value);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.stamp.has_value(), stamped);
    if (stamped)
        QCOMPARE(*r.stamp, (BoardStamp{version, digest}));
    // The one answer that the rows expect to be accepted is Agreed; a row with another reply would
    // need a column for it.
    if (r.kind == Received::Kind::TakebackAnswer)
        QCOMPARE(r.reply, GameMessages::TakebackReply::Agreed);
    // The move rows all carry the same move, so its values are written here; a row with a
    // different move would fail.
    if (r.kind == Received::Kind::Move) {
        // The first five elements read as they always did.
        QCOMPARE(r.move.colour, Pieces::White);
        QCOMPARE(r.move.index, 7);
        QCOMPARE(r.move.place, (PiecePlace{1755, 3255}));
    }
}

void tst_GameMessages::stampedPositionsKeepTheirPlaces()
{
    Positions positions;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        positions.at(Pieces::Black, i) = {qint16(500 + i), qint16(600 + i)};
        positions.at(Pieces::White, i) = {qint16(700 + i), qint16(800 + i)};
    }
    // The digest 0x8001 is 32769, past the signed range, so this also checks that a stamp comes
    // back unchanged behind a whole board.
    const DataValue v = GameMessages::positionsMessage(positions, BoardStamp{9, 0x8001});
    // The 49 elements of the board and the two of the stamp.
    QCOMPARE(v.count(), 51);
    // An older copy reads the first 49 elements only: they are the unstamped message's.
    QCOMPARE(v.elements().mid(0, 49), GameMessages::positionsMessage(positions).elements());
    const Received r = GameMessages::classify(v);
    QCOMPARE(r.kind, Received::Kind::Positions);
    QCOMPARE(r.positions, positions);
    QCOMPARE(*r.stamp, (BoardStamp{9, 0x8001}));
    QVERIFY(!GameMessages::classify(GameMessages::positionsMessage(positions)).stamp);
}

// Crowns follow the stamp as two masks, black then white, with bit i for piece i. Black 0 alone
// gives 0x001 and white 11 alone gives 0x800.
void tst_GameMessages::crowns_data()
{
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<int>("kind"); // Received::Kind
    QTest::addColumn<bool>("crowned");
    QTest::addColumn<int>("black"); // -1: no crowns read
    QTest::addColumn<int>("white");

    Crowns some;
    some.set({Pieces::Black, 0}, true);
    some.set({Pieces::White, 11}, true);
    const BoardStamp stamp{5, 77};
    const auto k = [](Received::Kind kind) { return int(kind); };
    using K = Received::Kind;
    QTest::newRow("crown, stamped, with the board's crowns")
        << GameMessages::crownMessage({Pieces::White, 11}, true, stamp, some) << k(K::Crown) << true
        << 0x001 << 0x800;
    // The piece's own state is in the fixed part, so a crown message can go without the masks of
    // the whole board; then no crowns are read from it.
    QTest::newRow("crown taken off, no stamp")
        << GameMessages::crownMessage({Pieces::Black, 2}, false) << k(K::Crown) << false << -1 << -1;
    QTest::newRow("move with crowns") << GameMessages::moveMessage(1, 7, 1755, 3255, stamp, some)
                                      << k(K::Move) << false << 0x001 << 0x800;
    QTest::newRow("move with a stamp only") << GameMessages::moveMessage(1, 7, 1755, 3255, stamp)
                                            << k(K::Move) << false << -1 << -1;
    // Crowns that are all off are still sent, as 0 and 0. That says the board has none, which is
    // not the same as saying nothing about them, the -1 of other rows.
    QTest::newRow("announcement with crowns") << GameMessages::announcement(stamp, Crowns{})
                                              << k(K::Announcement) << false << 0 << 0;
    // 4096 is bit 12, and the pieces of a colour end at bit 11. Both masks are dropped, the valid
    // 0 with the other, while the move and its stamp remain.
    QTest::newRow("crowns of no piece") << DataValue::int16Array({0, 1, 7, 1755, 3255, 5, 77, 4096, 0})
                                        << k(K::Move) << false << -1 << -1;
    QTest::newRow("negative crowns") << DataValue::int16Array({3, 5, 77, 0, -1})
                                     << k(K::Announcement) << false << -1 << -1;
    QTest::newRow("one crown element") << DataValue::int16Array({3, 5, 77, 1})
                                       << k(K::Announcement) << false << -1 << -1;
    // 4095 has the bits 0 to 11 set, the largest mask that is accepted.
    QTest::newRow("all crowned") << DataValue::int16Array({3, 5, 77, 4095, 4095})
                                 << k(K::Announcement) << false << 4095 << 4095;
}

void tst_GameMessages::crowns()
{
    QFETCH(DataValue, value);
    QFETCH(int, black);
    QFETCH(int, white);
    const Received r = GameMessages::classify(value);
    QTEST(int(r.kind), "kind");
    // The rows of other kinds hold false in this column only to fill it.
    if (r.kind == Received::Kind::Crown)
        QTEST(r.crowned, "crowned");
    // A negative number in the black column stands for no crowns, so 0 still demands that they are
    // present.
    QCOMPARE(r.crowns.has_value(), black >= 0);
    if (r.crowns) {
        QCOMPARE(int(r.crowns->mask(Pieces::Black)), black);
        QCOMPARE(int(r.crowns->mask(Pieces::White)), white);
    }
}

namespace {
// How the first copies read game data, rule for rule: element 0 of a 16-bit array with lower
// bound 0 decides, 0 a move from its first five elements, 2 positions from their first 49; every
// other kind is nothing. The later copies' stamps are read at the same places as before.
struct OldReading
{
    int kind = -1; // -1: nothing
    // The elements such a copy acts on, kept whole so that any difference in them fails the
    // comparison.
    QVector<qint32> read;
    // The two elements after those; mid() gives fewer, or none, when the message ends sooner.
    QVector<qint32> stamp;
};
OldReading readAsOlderCopies(const DataValue &v)
{
    OldReading r;
    // The result stays at kind -1 with both lists empty, so two messages that mean nothing to an
    // older copy compare as equal.
    if (v.type() != DataValue::Type::Int16Array || v.lowerBound() != 0 || v.count() == 0)
        return r;
    const QVector<qint32> e = v.elements();
    if (e[0] == 0 && e.size() >= 5) {
        r = {0, e.mid(0, 5), e.mid(5, 2)};
    } else if (e[0] == 2 && e.size() >= 49) {
        r = {2, e.mid(0, 49), e.mid(49, 2)};
    } else if (e[0] == 3 && e.size() >= 3) {
        // The kind is all there is to read, and the stamp follows it at once. Crowns start at
        // element 3, beyond what is looked at here.
        r = {3, e.mid(0, 1), e.mid(1, 2)};
    }
    return r;
}
} // namespace

void tst_GameMessages::olderCopiesReadCrownedMessagesAsBefore_data()
{
    QTest::addColumn<DataValue>("crowned");   // as a copy that knows crowns sends it
    QTest::addColumn<DataValue>("withoutCrowns"); // as one that does not would have sent it

    // With all 24 crowns set both masks are 4095, so a mask that slipped into a place or a stamp
    // would show.
    Crowns all;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        all.set({Pieces::Black, i}, true);
        all.set({Pieces::White, i}, true);
    }
    const BoardStamp stamp{300, 0xFEDC};
    const Positions board = BoardGeometry::startingLayout();
    QTest::newRow("move") << GameMessages::moveMessage(1, 7, 1755, 3255, stamp, all)
                          << GameMessages::moveMessage(1, 7, 1755, 3255, stamp);
    QTest::newRow("positions") << GameMessages::positionsMessage(board, stamp, all)
                               << GameMessages::positionsMessage(board, stamp);
    // An answer whose board came from no member says so after its crowns.
    QTest::newRow("positions from nobody") << GameMessages::positionsMessage(board, stamp, all, true)
                                           << GameMessages::positionsMessage(board, stamp);
    QTest::newRow("announcement") << GameMessages::announcement(stamp, all)
                                  << GameMessages::announcement(stamp);
    // A move that names its game, for the board state that merges, after its crowns.
    QTest::newRow("move naming its game")
        << GameMessages::moveMessage(1, 7, 1755, 3255, stamp, all, GameStamp{0xFFFF, 0x8001})
        << GameMessages::moveMessage(1, 7, 1755, 3255, stamp);
    // The crown itself is a kind they know nothing of: nothing at all, as an empty array.
    QTest::newRow("crown") << GameMessages::crownMessage({Pieces::Black, 0}, true, stamp, all)
                           << DataValue::int16Array({});
    QTest::newRow("crown taken off, unstamped")
        << GameMessages::crownMessage({Pieces::White, 11}, false) << DataValue::int16Array({});
}

void tst_GameMessages::olderCopiesReadCrownedMessagesAsBefore()
{
    QFETCH(DataValue, crowned);
    QFETCH(DataValue, withoutCrowns);
    const OldReading now = readAsOlderCopies(crowned);
    const OldReading before = readAsOlderCopies(withoutCrowns);
    // The crowned message and the plain one must be the same to an older copy in all three: the
    // kind, the elements it acts on and the stamp. New parts can therefore only be added at the
    // end.
    QCOMPARE(now.kind, before.kind);
    QCOMPARE(now.read, before.read);
    QCOMPARE(now.stamp, before.stamp);
    // And this copy reads the crowned ones as it reads the others, crowns aside.
    const Received r = GameMessages::classify(crowned);
    const Received plain = GameMessages::classify(withoutCrowns);
    // The plain counterpart of a crown is an empty array, which classify ignores, so there is
    // nothing to compare it with.
    if (r.kind != Received::Kind::Crown) {
        QCOMPARE(r.kind, plain.kind);
        QCOMPARE(r.stamp, plain.stamp);
        QCOMPARE(r.positions, plain.positions);
        QVERIFY(r.crowns.has_value());
        // The row's name carries the expectation: only a name ending in "from nobody" expects the
        // mark, so renaming that row changes the test.
        QCOMPARE(r.fromNobody, QByteArray(QTest::currentDataTag()).endsWith("from nobody"));
    }
}

// A game is two elements, clock then tiebreak, right after the crowns: elements 9 and 10 of a
// move, 8 and 9 of a crown message, whose fixed part is one shorter.
void tst_GameMessages::gameAfterTheCrowns_data()
{
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<int>("kind"); // Received::Kind
    QTest::addColumn<int>("clock"); // -1: no game read
    QTest::addColumn<int>("tiebreak");
    using K = Received::Kind;
    const BoardStamp stamp{5, 77};
    // Both values lie above 32767, so they travel as negative elements and must come back
    // unsigned.
    const GameStamp game{65535, 32768};
    QTest::newRow("move") << GameMessages::moveMessage(1, 7, 1755, 3255, stamp, Crowns{}, game)
                          << int(K::Move) << 65535 << 32768;
    QTest::newRow("crown") << GameMessages::crownMessage({Pieces::White, 7}, true, stamp, Crowns{}, game)
                           << int(K::Crown) << 65535 << 32768;
    // Parts are told apart by position alone. Two numbers straight after the stamp would stand
    // where crowns are read, so a game without crowns has no place of its own.
    QTest::newRow("a game goes only after crowns")
        << GameMessages::moveMessage(1, 7, 1755, 3255, stamp, std::nullopt, game) << int(K::Move) << -1 << -1;
    // The 4096 voids the crowns, and the 3 and 4 after them are then not taken for a game either.
    QTest::newRow("after crowns that name no piece")
        << DataValue::int16Array({0, 1, 7, 1755, 3255, 5, 77, 4096, 0, 3, 4}) << int(K::Move) << -1 << -1;
    QTest::newRow("one element of a game") << DataValue::int16Array({0, 1, 7, 1755, 3255, 5, 77, 0, 0, 3})
                                           << int(K::Move) << -1 << -1;
    // The game is 3 and 4; the 99 after it changes nothing, which leaves room to add further
    // parts.
    QTest::newRow("elements beyond the game ignored")
        << DataValue::int16Array({4, 1, 7, 1, 5, 77, 0, 0, 3, 4, 99}) << int(K::Crown) << 3 << 4;
}

void tst_GameMessages::gameAfterTheCrowns()
{
    QFETCH(DataValue, value);
    QFETCH(int, kind);
    QFETCH(int, clock);
    QFETCH(int, tiebreak);
    const Received r = GameMessages::classify(value);
    QCOMPARE(int(r.kind), kind);
    // As with crowns, -1 stands for absent, since a clock of 0 would be a real value.
    QCOMPARE(r.game.has_value(), clock >= 0);
    if (r.game) {
        QCOMPARE(int(r.game->clock), clock);
        QCOMPARE(int(r.game->tiebreak), tiebreak);
    }
}

void tst_GameMessages::longestLinesFit_data()
{
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<int>("target"); // bytes of the channel or nickname it goes to

    // Every element as long as it can be: places of four digits, 16-bit values of six.
    Positions far;
    for (PiecePlace &place : far.all())
        place = {6165, 4455};
    Crowns all;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        all.set({Pieces::Black, i}, true);
        all.set({Pieces::White, i}, true);
    }
    // 0x8000 is sent as -32768, six characters with its sign; no other 16-bit value is longer.
    const BoardStamp stamp{0x8000, 0x8000};
    const GameStamp game{0x8000, 0x8000};
    // A message to the room names a channel, counted at 100 bytes; the answer in the next row goes
    // to a single member, whose nickname is counted at 30.
    QTest::newRow("new game to the room") << GameMessages::positionsMessage(far, stamp, all) << 100;
    QTest::newRow("answer from nobody to a member") << GameMessages::positionsMessage(far, stamp, all, true) << 30;
    QTest::newRow("move naming its game") << GameMessages::moveMessage(1, 11, 6165, 4455, stamp, all, game) << 100;
    QTest::newRow("crown naming its game") << GameMessages::crownMessage({Pieces::White, 11}, true, stamp, all, game)
                                           << 100;
}

// Builds the text of the line and counts its bytes; nothing is sent. The opening literal is split
// after \x01 because D and A are hexadecimal digits and would otherwise be read as part of the
// escape.
void tst_GameMessages::longestLinesFit()
{
    QFETCH(DataValue, value);
    QFETCH(int, target);
    // :nick!user@host PRIVMSG target :\x01DATA 8194 0 ...\x01\r\n, with a 30-byte nickname, a
    // 10-byte user and a 63-byte host.
    QByteArray body = "\x01" "DATA 8194 " + QByteArray::number(value.lowerBound());
    for (qint32 element : value.elements())
        body += ' ' + QByteArray::number(element);
    body += '\x01';
    // The colon, nickname, exclamation mark, user, at sign, host and space come to 107 bytes.
    const int prefix = 1 + 30 + 1 + 10 + 1 + 63 + 1;
    // The first 2 is the space and colon before the text, the last 2 the carriage return and line
    // feed, which count towards IRC's limit of 512. The new game to the room comes to 107 + 8 +
    // 100 + 2 + 279 + 2 = 498, so only 14 bytes are left for anything added to a board message.
    const int line = prefix + int(strlen("PRIVMSG ")) + target + 2 + int(body.size()) + 2;
    QVERIFY2(line <= 512, qPrintable(QString::number(line)));
}

QTEST_APPLESS_MAIN(tst_GameMessages)
#include "tst_gamemessages.moc"
