// What the program remembers between runs: the keys, their defaults, the recent rooms, and a
// settings file that is damaged, unreadable or holds values of the wrong kind.

#include "shell/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each call of open() stands for one run of the program on the same file, so a test that calls it
// twice checks what the first run left for the second.
class tst_Preferences : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void inMemoryStartsFromTheDefaults();
    void keptInTheFileAcrossRuns();
    void eachChangeIsWrittenAtOnce();
    void recentRoomsMostRecentFirst();
    void oneLineForEachRoom_data();
    void oneLineForEachRoom();
    void blankOrOverlongTextIsNotKept();
    void damagedFileIsSetAsideWithOneLine_data();
    void damagedFileIsSetAsideWithOneLine();
    void valuesOfTheWrongKindAreIgnoredWithOneLine();
    void keysAreTheDocumentedOnes();

private:
    // The INI format is named outright, so the settings live in this very file on every platform.
    // The Preferences object takes over the QSettings object.
    std::unique_ptr<Preferences> open() const
    {
        return std::make_unique<Preferences>(std::make_unique<QSettings>(m_file, QSettings::IniFormat));
    }
    // Replaces the whole file; it is closed when the function returns, before open() reads it. A
    // failed check leaves only this helper, and the calling test runs on.
    void write(const QByteArray &contents) const
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    // A failed comparison returns from here only, so the caller still runs its remaining checks.
    static void expectDefaults(const Preferences &preferences)
    {
        QCOMPARE(preferences.alias(), QString());
        QCOMPARE(preferences.recentRooms(), QStringList());
        QCOMPARE(preferences.windowGeometry(), QByteArray());
        QCOMPARE(preferences.sound(), true);
        QCOMPARE(preferences.flipped(), false);
    }

    // Deletes the folder and all in it when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void tst_Preferences::init()
{
    // Runs before each test and each data row, so none sees a file that another left; assigning
    // the new folder removes the previous one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("Tessarin.conf"));
    // Nothing else may be said while the settings are read.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_Preferences::inMemoryStartsFromTheDefaults()
{
    // Built without settings, it has no file name, yet it takes changes and gives them back while
    // it lives.
    Preferences preferences;
    expectDefaults(preferences);
    QCOMPARE(preferences.fileName(), QString());
    preferences.entered(QStringLiteral("Opal"), QStringLiteral("//h/#c"));
    preferences.setSound(false);
    QCOMPARE(preferences.alias(), QStringLiteral("Opal"));
    QCOMPARE(preferences.sound(), false);
    QVERIFY(QDir(m_dir->path()).isEmpty()); // written nowhere
}

void tst_Preferences::keptInTheFileAcrossRuns()
{
    // The size is given because the bytes hold zeros: read as a plain C string, the array would
    // end after four bytes.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03\x00\x00 a window's place", 24);
    {
        // The block ends the first run: this object is gone before the next one opens the file.
        const auto preferences = open();
        expectDefaults(*preferences);
        QCOMPARE(preferences->fileName(), m_file);
        // The comma in the alias matters, as an INI file separates the items of a list with
        // commas; it has to come back as one text.
        preferences->entered(QStringLiteral("Opal, the first"), QStringLiteral("//127.0.0.1:6667/#Checkers"));
        preferences->setWindowGeometry(geometry);
        preferences->setSound(false);
        preferences->setFlipped(true);
    }
    const auto again = open();
    QCOMPARE(again->alias(), QStringLiteral("Opal, the first"));
    // A list of one is the edge case here, since an INI file writes it just like a single text.
    QCOMPARE(again->recentRooms(), QStringList{QStringLiteral("//127.0.0.1:6667/#Checkers")});
    QCOMPARE(again->windowGeometry(), geometry);
    QCOMPARE(again->sound(), false);
    QCOMPARE(again->flipped(), true);
}

void tst_Preferences::eachChangeIsWrittenAtOnce()
{
    const auto preferences = open();
    preferences->entered(QStringLiteral("Opal"), QStringLiteral("//h/#c"));
    // Read by another reader while the first is still open, as after a kill.
    QSettings file(m_file, QSettings::IniFormat);
    QCOMPARE(file.value(Preferences::AliasKey).toString(), QStringLiteral("Opal"));
    preferences->setFlipped(true);
    // The second reader took in the file when it was made, so it must sync before it can see the
    // later change.
    file.sync();
    QCOMPARE(file.value(Preferences::FlippedKey).toString(), QStringLiteral("true"));
}

void tst_Preferences::recentRoomsMostRecentFirst()
{
    const auto preferences = open();
    for (int i = 1; i <= 7; ++i)
        preferences->entered(QStringLiteral("Opal"), QStringLiteral("//h/#room%1").arg(i));
    // Seven rooms were entered and five are kept, so room1 and room2 have dropped off the end.
    QCOMPARE(preferences->recentRooms(),
             (QStringList{"//h/#room7", "//h/#room6", "//h/#room5", "//h/#room4", "//h/#room3"}));
    // A room entered again moves to the front, once.
    preferences->entered(QStringLiteral("Opal"), QStringLiteral("  //h/#room4 "));
    // The spaces around the address are trimmed before it is compared. Since room4 only moves from
    // fourth place to first, the list stays at five and room3 is not pushed out.
    QCOMPARE(preferences->recentRooms(),
             (QStringList{"//h/#room4", "//h/#room7", "//h/#room6", "//h/#room5", "//h/#room3"}));
    // The file holds the same rooms in the same order, even while the first object is still open.
    QCOMPARE(open()->recentRooms(), preferences->recentRooms());
}

void tst_Preferences::oneLineForEachRoom_data()
{
    QTest::addColumn<QString>("again"); // the room //h/#Checkers, written again another way
    QTest::newRow("the channel in lower case") << "//h/#checkers";
    QTest::newRow("the host in upper case") << "//H/#Checkers";
    // Here %23 stands for the # of the channel, and the scheme is part of the address too; neither
    // makes it another room.
    QTest::newRow("its link") << "ircs://h/%23checkers";
    QTest::newRow("another port") << "//h:6667/#CHECKERS";
}

void tst_Preferences::oneLineForEachRoom()
{
    QFETCH(QString, again);
    const auto preferences = open();
    preferences->entered(QStringLiteral("Opal"), QStringLiteral("//h/#Checkers"));
    // Puts another room in front, so that the next entry has to move the old line and not just
    // find it there.
    preferences->entered(QStringLiteral("Opal"), QStringLiteral("//h/#other"));
    preferences->entered(QStringLiteral("Opal"), again);
    // As the user wrote it last, in front; another room stays.
    QCOMPARE(preferences->recentRooms(), (QStringList{again, "//h/#other"}));
}

void tst_Preferences::blankOrOverlongTextIsNotKept()
{
    const auto preferences = open();
    preferences->entered(QStringLiteral("Opal"), QStringLiteral("//h/#c"));
    // A blank alias or room leaves the earlier one standing instead of clearing it.
    preferences->entered(QStringLiteral("   "), QString());
    // The alias is one character over the limit. The room is five over, because "//h/#" comes
    // before the kMaxTextLength letters.
    preferences->entered(QString(Preferences::kMaxTextLength + 1, u'x'),
                         QStringLiteral("//h/#") + QString(Preferences::kMaxTextLength, u'y'));
    QCOMPARE(preferences->alias(), QStringLiteral("Opal"));
    QCOMPARE(preferences->recentRooms(), QStringList{QStringLiteral("//h/#c")});
}

void tst_Preferences::damagedFileIsSetAsideWithOneLine_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: a folder stands where the file should
    QTest::addColumn<bool>("setAsideBefore"); // an earlier run set a damaged file aside already
    QTest::newRow("a section that never ends") << QByteArray("[player\nalias=Opal\n") << false;
    // The alias ahead of the garbage is well formed, yet the defaults are expected: a damaged file
    // is given up as a whole, not read up to the damage.
    QTest::newRow("garbage after a good start")
        << QByteArray("[player]\nalias=Opal\n[[[\x01\xff\xfe garbage\n") << false;
    // A folder cannot be read as a file whatever rights the user running the test has.
    QTest::newRow("unreadable") << QByteArray() << false;
    QTest::newRow("damaged again") << QByteArray("[player\nalias=Ruby\n") << true;
    // The older file has to make way for a folder, not for another file.
    QTest::newRow("unreadable, a damaged file set aside before") << QByteArray() << true;
}

void tst_Preferences::damagedFileIsSetAsideWithOneLine()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, setAsideBefore);
    const QString aside = m_file + QStringLiteral(".damaged");
    if (setAsideBefore) {
        // Its text differs from that of each row, so the comparison below would notice if the old
        // file had stayed.
        QFile older(aside);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("[player\nalias=the run before\n");
    }
    if (contents.isEmpty())
        QVERIFY(QDir().mkpath(m_file));
    else
        write(contents);

    // Has to be set before open(). It accepts a single message: if none comes the test fails, and
    // a second one is caught by the rule set in init().
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Tessarin: the settings file .*Tessarin\\.conf "
                                                           "(is damaged|cannot be read); it was moved to "
                                                           ".*Tessarin\\.conf\\.damaged and the defaults are used\\.$")));
    const auto preferences = open();
    expectDefaults(*preferences);
    // The file set aside is this run's; an older one gave way to it.
    if (contents.isEmpty()) {
        QVERIFY(QFileInfo(aside).isDir());
    } else {
        QFile setAside(aside);
        QVERIFY(setAside.open(QIODevice::ReadOnly));
        // The damaged file is moved byte for byte, so its owner can still rescue something from
        // it.
        QCOMPARE(setAside.readAll(), contents);
    }

    // The run goes on and remembers into a new file, which the next run reads without a word.
    preferences->entered(QStringLiteral("Jade"), QStringLiteral("//h/#c"));
    QCOMPARE(open()->alias(), QStringLiteral("Jade"));
}

void tst_Preferences::valuesOfTheWrongKindAreIgnoredWithOneLine()
{
    // Each line is sound INI, but four values have the wrong type: bytes for the alias, a stored
    // variant for the rooms, plain text for the geometry and a word that is not true or false for
    // the sound. The doubled backslashes put escapes into the file, not zero bytes.
    write(QByteArray("[player]\nalias=@ByteArray(Opal)\n"
                     "[rooms]\nrecent=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
                     "[window]\ngeometry=not bytes\n"
                     "[board]\nsound=loud\nflipped=true\n"));
    // One line names all four keys together; board/flipped is missing from it because its value
    // can be read.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Tessarin: settings in .*Tessarin\\.conf that cannot "
                                                           "be read are ignored: player/alias, rooms/recent, "
                                                           "window/geometry, board/sound\\.$")));
    const auto preferences = open();
    // Each bad value falls back to its own default, unlike a damaged file, which loses everything.
    QCOMPARE(preferences->alias(), QString());
    QCOMPARE(preferences->recentRooms(), QStringList());
    QCOMPARE(preferences->windowGeometry(), QByteArray());
    QCOMPARE(preferences->sound(), true);
    QCOMPARE(preferences->flipped(), true); // the good value stands
}

void tst_Preferences::keysAreTheDocumentedOnes()
{
    // Other parts of the program and other versions read these names: they do not change.
    QCOMPARE(QByteArray(Preferences::AliasKey), QByteArray("player/alias"));
    // The part before the slash is the section of the INI file: this is the recent= line under
    // [rooms] in the test above.
    QCOMPARE(QByteArray(Preferences::RecentRoomsKey), QByteArray("rooms/recent"));
    QCOMPARE(QByteArray(Preferences::WindowGeometryKey), QByteArray("window/geometry"));
    QCOMPARE(QByteArray(Preferences::SoundKey), QByteArray("board/sound"));
    QCOMPARE(QByteArray(Preferences::FlippedKey), QByteArray("board/flipped"));
}

// No widget is used here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(tst_Preferences)
#include "tst_preferences.moc"
