// The codes that other copies of the program, the chat control's callers and the layout rely on:
// each named constant against the number it must keep. Every other test uses the names.

#include "board/pieces.h"
#include "room/data/chatcodes.h"
#include "toolkit/namedcolours.h"
#include "toolkit/twipsunit.h"

#include <QtTest>

// The table in code_data() gives code() one run for each constant, so a changed number fails under
// its own name and the other rows are still checked.
class tst_FixedCodes : public QObject
{
    Q_OBJECT
private slots:
    void code_data();
    void code();
    void enterRoomAccess();
};

void tst_FixedCodes::code_data()
{
    QTest::addColumn<qint64>("named");
    QTest::addColumn<qint64>("fixed");
// #name labels the row with the constant as it is written here. The casts bring enumerators and
// plain integers to qint64, the type both columns are declared with.
#define ROW(name, value) QTest::newRow(#name) << qint64(name) << qint64(value)
    ROW(ChatState::Disconnected, 1);
    ROW(ChatState::Connecting, 2);
    ROW(ChatState::Connected, 3);
    ROW(DataScope::Room, 0);
    ROW(DataScope::Participant, 1);
    ROW(ParticipantMode::Whispers, 2);
    ROW(ParticipantMode::Ignore, 4);
    ROW(ParticipantMode::Off, 0);
    ROW(ParticipantMode::RefuseWhispers, 8);
    ROW(ParticipantMode::Ignored, 16);
    ROW(ParticipantRef::Selected, -1);
    ROW(ParticipantRef::ByAlias, 0);
    ROW(ParticipantRef::WholeRoom, -1);
    ROW(EnterRoomArgs::Flags, 1);
    ROW(EnterRoomArgs::Mode, 2);
    // OLE colours hold red in the lowest byte, then green, then blue: 33023 is 0x0080FF, thus red
    // 255, green 128, blue 0.
    ROW(OleColor::StateRed, 192);
    ROW(OleColor::StateOrange, 33023);
    ROW(OleColor::StateGreen, 0x00C000);
    ROW(OleColor::PaleYellow, 0xC0FFFF);
    ROW(OleColor::WindowCyan, 0xFFFFC0);
    ROW(OleColor::DialogGreen, 0xC0FFC0);
    ROW(OleColor::White, 0xFFFFFF);
    ROW(OleColor::Black, 0x000000);
    ROW(Twips::PerPixel, 15);
    ROW(Pieces::Black, 0);
    ROW(Pieces::White, 1);
    ROW(Pieces::PerColour, 12);
    ROW(Pieces::Count, 24);
#undef ROW
}

void tst_FixedCodes::code()
{
    QFETCH(qint64, named);
    QTEST(named, "fixed");
}

void tst_FixedCodes::enterRoomAccess()
{
    // This one is text, so it cannot be a row of the integer table.
    QCOMPARE(EnterRoomArgs::access(), QStringLiteral("ANON;ALL"));
}

QTEST_APPLESS_MAIN(tst_FixedCodes)
#include "tst_fixedcodes.moc"
