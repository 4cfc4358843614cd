// The sound player against the real sound library: whatever the library answers (no driver, no
// sound device), play() returns at once, the program is told in one line of the log at most,
// and the player stops trying. The test environment names a driver that does not exist
// (CANBERRA_DRIVER=null); a row also tries the library's own choice, which on a machine without
// a sound card finds none.

#include "shell/canberrasoundplayer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <canberra.h>

namespace {
QStringList logged;
QtMessageHandler previousHandler = nullptr;

void keepSoundLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "tessarin.sound")
        logged.append(message);
    else
        previousHandler(type, context, message);
}
} // namespace

class tst_SoundPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutASoundServiceNothingBlocks_data();
    void withoutASoundServiceNothingBlocks();
};

void tst_SoundPlayer::initTestCase()
{
    previousHandler = qInstallMessageHandler(keepSoundLines);
}

void tst_SoundPlayer::withoutASoundServiceNothingBlocks_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::newRow("no such driver") << QByteArray("null");
    QTest::newRow("the library's choice") << QByteArray();
}

void tst_SoundPlayer::withoutASoundServiceNothingBlocks()
{
    QFETCH(QByteArray, driver);
    const QByteArray before = qgetenv("CANBERRA_DRIVER");
    if (driver.isEmpty())
        qunsetenv("CANBERRA_DRIVER");
    else
        qputenv("CANBERRA_DRIVER", driver);
    logged.clear();
    {
        CanberraSoundPlayer player({QStringLiteral("Tessarin"), QStringLiteral("io.github.tessarin.Tessarin"),
                                    QStringLiteral("tessarin")});
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i)
            player.play(QStringLiteral("message-new-instant"), QStringLiteral("Opal moved white 7"));
        QVERIFY(clock.elapsed() < 500); // handed over, never waited for
        QVERIFY(player.waitIdle(10000));
        QVERIFY(player.lastResult());
        if (!driver.isEmpty()) {
            QCOMPARE(*player.lastResult(), int(CA_ERROR_NODRIVER));
        }
        if (*player.lastResult() != CA_SUCCESS) {
            // Refused: one line, and no more tries.
            QVERIFY(player.gaveUp());
            QCOMPARE(logged.size(), 1);
            QVERIFY2(logged[0].contains(QStringLiteral("No sound")), qPrintable(logged[0]));
            player.play(QStringLiteral("message-new-instant"), QStringLiteral("again"));
            QVERIFY(player.waitIdle(1000));
            QCOMPARE(logged.size(), 1);
        } else {
            QVERIFY(logged.isEmpty()); // a machine with sound: it played
        }
        clock.restart();
    }
    qputenv("CANBERRA_DRIVER", before);
}

QTEST_GUILESS_MAIN(tst_SoundPlayer)
#include "tst_soundplayer.moc"
