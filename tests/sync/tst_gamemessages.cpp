#include "sync/gamemessages.h"

#include <QtTest>

using namespace GameMessages;

class tst_GameMessages : public QObject
{
    Q_OBJECT
private slots:
    void moveMessage();
    void positionsMessage();
    void positionsRequest();
    void toInt16_data();
    void toInt16();
    void classify_data();
    void classify();
    void classifyPositions();
};

void tst_GameMessages::moveMessage()
{
    const DataValue v = GameMessages::moveMessage(1, 7, 1755, 3255);
    QCOMPARE(v.type(), DataValue::Type::Int16Array);
    QCOMPARE(v.lowerBound(), 0);
    QCOMPARE(v.elements(), (QVector<qint32>{0, 1, 7, 1755, 3255}));
}

void tst_GameMessages::positionsMessage()
{
    Places places;
    for (int i = 0; i < PieceCount; ++i)
        places[size_t(i)] = {float(100 + i), float(-200 - i)};
    places[3] = {150.5f, 151.5f};
    places[30 % PieceCount] = {40000.f, -40000.f}; // out of range: travels as 0
    const DataValue v = GameMessages::positionsMessage(places);
    QCOMPARE(v.type(), DataValue::Type::Int16Array);
    QCOMPARE(v.lowerBound(), 0);
    QCOMPARE(v.count(), 49);
    QCOMPARE(v.element(0), 2);
    QCOMPARE(v.element(1), 100);   // black 0 left
    QCOMPARE(v.element(2), -200);  // black 0 top
    QCOMPARE(v.element(7), 150);   // black 3 left, half to even
    QCOMPARE(v.element(8), 152);   // black 3 top, half to even
    QCOMPARE(v.element(13), 0);    // black 6, out of range
    QCOMPARE(v.element(14), 0);
    QCOMPARE(v.element(25), 112);  // white 0 left
    QCOMPARE(v.element(48), -223); // white 11 top
}

void tst_GameMessages::positionsRequest()
{
    const DataValue v = GameMessages::positionsRequest();
    QCOMPARE(v.type(), DataValue::Type::Int16);
    QCOMPARE(v.integer(), 1);
}

void tst_GameMessages::toInt16_data()
{
    QTest::addColumn<float>("twips");
    QTest::addColumn<int>("expected"); // -99999: no value
    QTest::newRow("whole") << 1755.f << 1755;
    QTest::newRow("150.5 to even") << 150.5f << 150;
    QTest::newRow("151.5 to even") << 151.5f << 152;
    QTest::newRow("-0.5 to even") << -0.5f << 0;
    QTest::newRow("below half") << 10.49f << 10;
    QTest::newRow("above half") << 10.51f << 11;
    QTest::newRow("largest") << 32767.f << 32767;
    QTest::newRow("smallest") << -32768.f << -32768;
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

void tst_GameMessages::classify_data()
{
    QTest::addColumn<DataValue>("data");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    using K = Received::Kind;
    auto row = [](const char *name, const DataValue &v, K kind, int colour = 0, int index = 0,
                  int left = 0, int top = 0) {
        QTest::newRow(name) << v << int(kind) << colour << index << left << top;
    };
    row("move", DataValue::int16Array({0, 1, 7, 1755, 3255}), K::Move, White, 7, 1755, 3255);
    row("move of black", DataValue::int16Array({0, 0, 3, 500, 600}), K::Move, Black, 3, 500, 600);
    row("colour 5 means white", DataValue::int16Array({0, 5, 7, 1755, 3255}), K::Move, White, 7, 1755, 3255);
    row("elements beyond 4 ignored", DataValue::int16Array({0, 0, 11, 1, 2, 99, 98}), K::Move, Black, 11, 1, 2);
    row("negative places used unchanged", DataValue::int16Array({0, 1, 0, -300, -20}), K::Move, White, 0, -300, -20);
    row("index 12", DataValue::int16Array({0, 0, 12, 100, 100}), K::Ignored);
    row("index -1", DataValue::int16Array({0, 0, -1, 100, 100}), K::Ignored);
    row("four elements", DataValue::int16Array({0, 0, 3, 500}), K::Ignored);
    row("one element", DataValue::int16Array({0}), K::Ignored);
    row("empty array", DataValue::int16Array({}), K::Ignored);
    row("lower bound 1", DataValue::int16Array({0, 0, 3, 500, 600}, 1), K::Ignored);
    row("kind 1 in an array", DataValue::int16Array({1, 0, 3, 500, 600}), K::Ignored);
    row("kind 3", DataValue::int16Array({3, 0, 3, 500, 600}), K::Ignored);
    row("positions with 48 elements", DataValue::int16Array(QVector<qint16>{2} + QVector<qint16>(47, 0)), K::Ignored);
    row("move as 32-bit array", DataValue::int32Array({0, 1, 7, 1755, 3255}), K::Ignored);
    row("request", DataValue::int16(1), K::Request);
    row("16-bit 0", DataValue::int16(0), K::Ignored);
    row("16-bit 2", DataValue::int16(2), K::Ignored);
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
    if (r.kind == Received::Kind::Move) {
        QTEST(int(r.move.colour), "colour");
        QTEST(r.move.index, "index");
        QTEST(int(r.move.left), "left");
        QTEST(int(r.move.top), "top");
    }
}

void tst_GameMessages::classifyPositions()
{
    QVector<qint16> elements(50);
    elements[0] = 2;
    for (int i = 1; i < 50; ++i)
        elements[i] = qint16(i * 10);
    const Received r = GameMessages::classify(DataValue::int16Array(elements));
    QCOMPARE(r.kind, Received::Kind::Positions);
    QCOMPARE(r.positions.front(), 10);
    QCOMPARE(r.positions.back(), 480); // element 48; element 49 is ignored
}

QTEST_APPLESS_MAIN(tst_GameMessages)
#include "tst_gamemessages.moc"
