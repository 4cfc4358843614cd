// The look of the main window for each connection state, without a window.

#include "room/data/chatcodes.h"
#include "shell/connectionlook.h"
#include "toolkit/namedcolours.h"

#include <QtTest>

// Checks connectionLook() row by row: look_data() pairs a state code with the look it should give,
// and look() runs once for each row, first asking whether there is a look at all and then
// comparing its fields.
class tst_ConnectionLook : public QObject
{
    Q_OBJECT
private slots:
    void look_data();
    void look();
};

void tst_ConnectionLook::look_data()
{
    QTest::addColumn<qint16>("state");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("enterRoomEnabled");
    QTest::addColumn<bool>("cancelEnteringVisible");
    QTest::addColumn<bool>("exitRoomEnabled");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<quint32>("colour");

    QTest::newRow("1") << qint16(ChatState::Disconnected) << true << true << false << false
                       << "Disconnected" << OleColor::StateRed;
    QTest::newRow("2") << qint16(ChatState::Connecting) << true << false << true << false
                       << "Connecting..." << OleColor::StateOrange;
    QTest::newRow("3") << qint16(ChatState::Connected) << true << false << false << true
                       << "Connected" << OleColor::StateGreen;
    // Codes outside the three states must give no look. The values after the first false only fill
    // the columns, since look() returns before it compares them.
    for (qint16 other : {0, 4, -1})
        QTest::addRow("%d", other) << other << false << false << false << false << QString()
                                   << quint32(0);
}

void tst_ConnectionLook::look()
{
    QFETCH(qint16, state);
    QFETCH(bool, known);
    const std::optional<ConnectionLook> look = connectionLook(state);
    QCOMPARE(look.has_value(), known);
    // An empty optional must not be dereferenced. The comparison above has already failed the row
    // if a known state came back without a look.
    if (!look)
        return;
    // QTEST fetches the expected value itself from the column named, so the name and the type must
    // match those in look_data().
    QTEST(look->enterRoomEnabled, "enterRoomEnabled");
    QTEST(look->cancelEnteringVisible, "cancelEnteringVisible");
    QTEST(look->exitRoomEnabled, "exitRoomEnabled");
    QTEST(look->caption, "caption");
    QTEST(look->colour, "colour");
}

QTEST_APPLESS_MAIN(tst_ConnectionLook)
#include "tst_connectionlook.moc"
