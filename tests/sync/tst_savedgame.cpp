// The saved games: their JSON, the file a room's game goes to, writing that survives a kill, and
// files that are damaged, foreign or of a later version.

#include "board/boardgeometry.h"
#include "sync/savedgame.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(Turn)

namespace {

const QString Room = QStringLiteral("irc://127.0.0.1:6667/%23Checkers");

// The time is fixed, in UTC and with milliseconds, so that the JSON is the same on each run and in
// each time zone, and tests can compare it as text.
SavedGame aGame(const QString &room = Room, Turn turn = Turn::Theirs)
{
    SavedGame game;
    game.room = room;
    game.places = BoardGeometry::startingLayout();
    game.places.at(Pieces::Black, 9) = {1755, 2175};
    game.places.at(Pieces::White, 0) = {4995, 1635}; // taken: in the dead-piece area
    // Crowns are slots in the list of 24 places, so 0 to 23 are valid.
    game.crowns = {3, 17};
    game.turn = turn;
    game.saved = QDateTime(QDate(2026, 12, 16), QTime(10, 4, 5, 123), Qt::UTC);
    return game;
}

bool sameGame(const SavedGame &a, const SavedGame &b)
{
    // sameBoard leaves out the room, as the adoption test relies on when it compares games filed
    // under different names, so the room is compared here by itself.
    return a.room == b.room && a.sameBoard(b) && a.saved == b.saved;
}

} // namespace

// Tests SavedGame's JSON as text and the SavedGames store on real files. Each test function and
// each data row gets its own empty directory from init(), so none sees another's files.
class tst_SavedGame : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void jsonIsTheDocumentedFormat();
    void jsonIsWhatQtsWriterMakes_data();
    void jsonIsWhatQtsWriterMakes();
    void roomNamesCannotLeaveTheFolder_data();
    void roomNamesCannotLeaveTheFolder();
    void saveReplacesTheWholeFileAndLeavesNothingBeside();
    void writeCutShortLeavesTheLastGame();
    void killedWhileSavingLeavesAWholeGame();
    void saveThatCannotWriteSaysWhy();
    void noFileIsNoGame();
    void damagedFileIsIgnoredWithOneLine_data();
    void damagedFileIsIgnoredWithOneLine();
    void gamesOfEarlierKeysAreAdopted_data();
    void gamesOfEarlierKeysAreAdopted();

private:
    // Owns the directory on disk: replacing or destroying it removes the directory with all that
    // the last test wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A path inside m_dir that init() does not create; save() has to make the folder, and a test
    // that writes a file by hand must make it first.
    QString m_folder;
};

void tst_SavedGame::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("games"));
    // Turns any warning into a failure, so a load that should be silent is checked without further
    // code. Qt forgets this after each test function, which is why it is set here. Messages
    // announced with ignoreMessage are exempt.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_SavedGame::jsonRoundTrip_data()
{
    QTest::addColumn<Turn>("turn");
    QTest::addColumn<QList<int>>("crowns");
    QTest::newRow("their turn, crowns") << Turn::Theirs << QList<int>{3, 17};
    QTest::newRow("your turn, no crown") << Turn::Yours << QList<int>{};
    // 0 and 23 are the first and last slots, the two ends of the range that reading accepts.
    QTest::newRow("nobody moved yet") << Turn::Open << QList<int>{0, 23};
}

void tst_SavedGame::jsonRoundTrip()
{
    QFETCH(Turn, turn);
    QFETCH(QList<int>, crowns);
    SavedGame game = aGame(Room, turn);
    game.crowns = crowns;
    QString why;
    // The reason is kept so that a failed read prints why, not merely that there was no game.
    const std::optional<SavedGame> read = SavedGame::fromJson(game.toJson(), &why);
    QVERIFY2(read, qPrintable(why));
    QVERIFY(sameGame(*read, game));
}

void tst_SavedGame::jsonIsWhatQtsWriterMakes_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QList<int>>("crowns");
    QTest::addColumn<Turn>("turn");
    QTest::newRow("a room") << Room << QList<int>{3, 17} << Turn::Theirs;
    QTest::newRow("no crown, open") << Room << QList<int>{} << Turn::Open;
    QTest::newRow("quotes and backslashes")
        << QStringLiteral("irc://h/%23a\"b\\c") << QList<int>{0} << Turn::Yours;
    QTest::newRow("control characters and DEL")
        << QStringLiteral("irc://h/%23a\tb\nc\x01d\x7f") << QList<int>{23} << Turn::Theirs;
    // The three characters take two, three and four bytes in UTF-8, and the last is a surrogate
    // pair in the QString.
    QTest::newRow("beyond ASCII") << QStringLiteral("irc://h/#sch\u00e4ch\u2654\U0001F600")
                                  << QList<int>{1, 2, 3} << Turn::Yours;
    // Half a surrogate pair has no UTF-8 form, so the writer needs a rule of its own for it, and
    // it must be the one Qt follows.
    QTest::newRow("a lone surrogate") << QString(QChar(0xd800)) << QList<int>{} << Turn::Open;
}

// The file is the same, byte for byte, as Qt's JSON writer makes of the object, whatever the room.
void tst_SavedGame::jsonIsWhatQtsWriterMakes()
{
    QFETCH(QString, room);
    QFETCH(QList<int>, crowns);
    QFETCH(Turn, turn);
    SavedGame game = aGame(room, turn);
    game.crowns = crowns;
    // A negative number and the largest qint16, to check how numbers are written. This game is
    // never read back, so the places need not be on the board.
    game.places.at(Pieces::White, 3) = {-7, 32767};

    QJsonArray places;
    for (const PiecePlace &place : game.places.all())
        places.append(QJsonArray{int(place.left), int(place.top)});
    QJsonArray crownSlots;
    for (int slot : crowns)
        crownSlots.append(slot);
    // The index is chosen by comparing turns below, so the test does not depend on the numeric
    // values of the enum.
    const char *const turnNames[] = {"open", "yours", "theirs"};
    // QJsonObject keeps its keys sorted, so the order here has no effect: the expected text runs
    // crowns, format, places, room, saved, turn, and toJson() has to write that order too.
    const QJsonObject object{
        {QStringLiteral("format"), SavedGame::Format},
        {QStringLiteral("room"), room},
        {QStringLiteral("saved"), QStringLiteral("2026-12-16T10:04:05.123Z")},
        {QStringLiteral("turn"), QLatin1String(turnNames[turn == Turn::Open ? 0 : turn == Turn::Yours ? 1 : 2])},
        {QStringLiteral("places"), places},
        {QStringLiteral("crowns"), crownSlots},
    };
    QCOMPARE(game.toJson(), QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void tst_SavedGame::jsonIsTheDocumentedFormat()
{
    const QByteArray json = aGame().toJson();
    // Pins the text itself, since a round trip would still pass if the writer and the reader
    // changed together and could no longer read files already on disk.
    QVERIFY(json.startsWith("{\"crowns\":[3,17],\"format\":1,\"places\":[[150,570],"));
    QVERIFY(json.contains("\"room\":\"irc://127.0.0.1:6667/%23Checkers\""));
    QVERIFY(json.contains("\"saved\":\"2026-12-16T10:04:05.123Z\""));
    QVERIFY(json.contains("\"turn\":\"theirs\""));
    QVERIFY(json.endsWith("}\n"));
    // Written by hand, with members a later version might add, and no crowns at all.
    const QByteArray byHand = R"({
        "format": 1, "room": "r", "saved": "2026-01-02T03:04:05Z", "turn": "yours",
        "places": [[150,570],[690,570],[1230,570],[1770,570],[150,1110],[690,1110],[1230,1110],
                   [1770,1110],[150,1650],[690,1650],[1230,1650],[1770,1650],
                   [150,3255],[690,3255],[1230,3255],[1770,3255],[150,3795],[690,3795],
                   [1230,3795],[1770,3795],[150,4335],[690,4335],[1230,4335],[1770,4335]],
        "lastMove": {"from": 9, "to": 13}
    })";
    QString why;
    const std::optional<SavedGame> read = SavedGame::fromJson(byHand, &why);
    QVERIFY2(read, qPrintable(why));
    QCOMPARE(read->turn, Turn::Yours);
    QVERIFY(read->crowns.isEmpty());
    // The text has no fraction of a second; it is read as whole seconds in UTC.
    QCOMPARE(read->saved, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

void tst_SavedGame::roomNamesCannotLeaveTheFolder_data()
{
    QTest::addColumn<QString>("room");
    QTest::newRow("a room") << Room;
    QTest::newRow("parent folders") << QStringLiteral("../../../../etc/passwd");
    QTest::newRow("an absolute path") << QStringLiteral("/tmp/owned");
    QTest::newRow("a slash in the channel") << QStringLiteral("irc://h/%23a/../../b");
    // The length is given because the text holds a NUL, at which a plain C string would end.
    QTest::newRow("NUL and newlines") << QString::fromUtf8("#a\0b\r\n", 7);
    QTest::newRow("dots") << QStringLiteral("..");
    QTest::newRow("a device") << QStringLiteral("/dev/sda");
    QTest::newRow("long") << QString(1000, u'x');
    QTest::newRow("not ASCII") << QStringLiteral("irc://h/%23Ünïcødé-🎲");
}

void tst_SavedGame::roomNamesCannotLeaveTheFolder()
{
    QFETCH(QString, room);
    const SavedGames store(m_folder);
    const QString file = store.fileOf(room);
    // The parent of the file must be the folder itself, which fails if any slash or pair of dots
    // from the room reached the path.
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    // The name is 64 hex digits whatever the room is, so a room of 1000 characters gives a name as
    // short as the others and no character of it needs escaping.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.json$")).match(QFileInfo(file).fileName()).hasMatch(),
             qPrintable(file));
    // The folder does not exist yet; this save has to create it.
    QVERIFY(store.save(aGame(room)));
    // Hidden entries are listed as well, so a temporary file left behind would be seen.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()});
    const std::optional<SavedGame> read = store.load(room);
    QVERIFY(read);
    // The room comes back from the JSON unchanged, as it could not be recovered from the file's
    // name.
    QVERIFY(sameGame(*read, aGame(room)));
    // Another room's name is another file.
    QVERIFY(store.fileOf(room + u'x') != file);
}

void tst_SavedGame::saveReplacesTheWholeFileAndLeavesNothingBeside()
{
    const SavedGames store(m_folder);
    SavedGame game = aGame();
    // Twelve crowns make this JSON longer than the next one. Were the second save written over the
    // first without cutting it, the tail of the first would remain and the comparison below would
    // fail.
    game.crowns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QVERIFY(store.save(game));
    const SavedGame shorter = aGame(Room, Turn::Yours);
    QVERIFY(store.save(shorter));
    QFile file(store.fileOf(Room));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), shorter.toJson());
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

// The write beside the file is what a kill interrupts: the file itself is never half written.
void tst_SavedGame::writeCutShortLeavesTheLastGame()
{
    const SavedGames store(m_folder);
    QVERIFY(store.save(aGame()));
    {
        // QSaveFile writes to a temporary file and puts it in place only on commit(). Leaving this
        // block without one discards the 40 bytes and keeps the file as it was.
        QSaveFile cut(store.fileOf(Room));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(aGame(Room, Turn::Yours).toJson().left(40));
        // Never committed: the program died here.
    }
    const std::optional<SavedGame> read = store.load(Room);
    QVERIFY(read);
    QVERIFY(sameGame(*read, aGame()));
}

// A process that saves as fast as it can, killed (SIGKILL) at random moments: the file always
// holds one of the games it saved, whole.
void tst_SavedGame::killedWhileSavingLeavesAWholeGame()
{
    const SavedGames store(m_folder);
    const SavedGame first = aGame(Room, Turn::Theirs);
    SavedGame second = aGame(Room, Turn::Yours);
    // Other crowns give the two games different lengths, so a mix of both, or a cut one, would not
    // read as either.
    second.crowns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Saved before the first fork, so there is a whole game to find even if a child is killed
    // before it finishes a save.
    QVERIFY(store.save(first));
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child must never leave this loop: returning would run the rest of the test a
            // second time and its cleanup would remove the directory the parent still uses. It
            // ends only by the signal.
            for (quint64 i = 0;; ++i)
                store.save(i % 2 ? first : second);
        }
        // Waits from 1000 to 20999 microseconds, so the kill falls at a different point of a save
        // in each round.
        usleep(useconds_t(1000 + QRandomGenerator::global()->bounded(20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure that it is gone and writes no more when the file is
        // read.
        QCOMPARE(waitpid(child, &status, 0), child);
        // Shows that the child was still saving when killed and had not ended by itself earlier.
        QVERIFY(WIFSIGNALED(status));
        const std::optional<SavedGame> read = store.load(Room);
        QVERIFY2(read, qPrintable(QStringLiteral("round %1").arg(round)));
        // Either game will do, as the kill may come before or after the new file takes the old
        // one's place.
        QVERIFY(sameGame(*read, first) || sameGame(*read, second));
    }
}

void tst_SavedGame::saveThatCannotWriteSaysWhy()
{
    // A file where the folder should be.
    QFile blocker(m_folder);
    // The folder cannot be made while a file holds its name, whatever rights the test runs with.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SavedGames store(m_folder);
    QString why;
    QVERIFY(!store.save(aGame(), &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!store.save(aGame(QString()), &why)); // no room, no file
}

void tst_SavedGame::noFileIsNoGame()
{
    const SavedGames store(m_folder);
    // No warning is announced here, so init() makes this fail if a missing file is reported as a
    // damaged one is.
    QVERIFY(!store.load(Room));
    QVERIFY(!QFileInfo::exists(m_folder)); // reading makes nothing
}

void tst_SavedGame::damagedFileIsIgnoredWithOneLine_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("why");
    // Each variant changes one spot of a good file, so only that spot can be the cause. replace()
    // does nothing when its text is not found, so these patterns must follow what toJson() writes.
    const QByteArray good = aGame().toJson();
    QByteArray offBoard = good;
    offBoard.replace("[[150,570],", "[[-9999,570],");
    QByteArray fraction = good;
    // A fraction is refused and not rounded to a place that would be valid.
    fraction.replace("[[150,570],", "[[150.5,570],");
    QByteArray crown = good;
    // 24 is one past the last slot.
    crown.replace("\"crowns\":[3,17]", "\"crowns\":[3,24]");
    QByteArray twice = good;
    twice.replace("\"crowns\":[3,17]", "\"crowns\":[3,3]");
    QByteArray later = good;
    later.replace("\"format\":1", "\"format\":2");
    QByteArray turn = good;
    turn.replace("\"turn\":\"theirs\"", "\"turn\":\"mine\"");
    QByteArray date = good;
    date.replace("2026-12-16T10:04:05.123Z", "yesterday");
    QByteArray fewer = good;
    // Takes out the first place with its comma, which leaves a well-formed list of 23.
    fewer.replace("[[150,570],", "[");

    QTest::newRow("empty") << QByteArray() << "not JSON";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "not JSON";
    // The literal is in two parts because E is a hex digit and would otherwise be read into \x7f.
    // The length keeps the NULs at the end.
    QTest::newRow("garbage") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << "not JSON";
    QTest::newRow("a list") << QByteArray("[1,2,3]") << "not a JSON object";
    QTest::newRow("23 places") << fewer << "not 24 places";
    QTest::newRow("a place off the board") << offBoard << "place 0 is not on the board";
    QTest::newRow("a place in halves") << fraction << "place 0 is not on the board";
    QTest::newRow("a crown of no piece") << crown << "a crown names no piece";
    QTest::newRow("a crown twice") << twice << "a crown names no piece";
    QTest::newRow("a later format") << later << "written by a later version (format 2)";
    QTest::newRow("no such turn") << turn << "no turn";
    QTest::newRow("no date") << date << "no time of saving";
    // Sound JSON, but it is put under the name of Room's file, so load() has to compare the room
    // inside with the one asked for.
    QTest::newRow("another room's game") << aGame(QStringLiteral("irc://h/%23other")).toJson()
                                         << "it is the game of another room";
    // Spaces alone would be "not JSON"; the expected reason shows that the size is checked before
    // anything is parsed.
    QTest::newRow("too long") << QByteArray(SavedGames::kMaxFileBytes + 1, ' ')
                              << QStringLiteral("longer than %1 bytes").arg(SavedGames::kMaxFileBytes);
}

void tst_SavedGame::damagedFileIsIgnoredWithOneLine()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, why);
    const SavedGames store(m_folder);
    // Nothing has been saved yet, so the folder has to be made by hand.
    QVERIFY(QDir().mkpath(m_folder));
    QFile file(store.fileOf(Room));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    // The test fails if this warning does not come, and it covers one message only: a second would
    // fail through init(). The reason is escaped because one of them has brackets, "(format 2)",
    // which a pattern would take as a group.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Tessarin: the saved game .*\\.json cannot be "
                                                           "read and is ignored: %1")
                                                .arg(QRegularExpression::escape(why))));
    QVERIFY(!store.load(Room));
    // The next save replaces it.
    QVERIFY(store.save(aGame()));
    // Must also be silent, as the one announced warning has been used up.
    QVERIFY(store.load(Room));
}

void tst_SavedGame::gamesOfEarlierKeysAreAdopted_data()
{
    // Files in the store: room, and how many minutes after the first it was saved. The room's
    // own key is "h/#checkers"; the earlier version filed games under the room's link, with the
    // channel as the user wrote it.
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QList<int>>("minutes");
    QTest::addColumn<int>("adopted"); // index of the game adopted, -1 for none
    QTest::addColumn<QList<bool>>("left"); // which files are still there after

    const QString upper = QStringLiteral("ircs://h/%23Checkers");
    const QString lower = QStringLiteral("irc://h:6667/%23checkers");
    const QString other = QStringLiteral("ircs://h/%23other");
    QTest::newRow("one game under the link") << QStringList{upper} << QList<int>{0} << 0 << QList<bool>{false};
    // Both files go, the older one too, or it could be adopted later in place of newer play.
    QTest::newRow("two spellings: the newer") << QStringList{upper, lower} << QList<int>{5, 0} << 0
                                              << QList<bool>{false, false};
    QTest::newRow("two spellings: the newer, second") << QStringList{upper, lower} << QList<int>{0, 5} << 1
                                                      << QList<bool>{false, false};
    // The other room's game is nine minutes newer, so choosing by time before asking whose it is
    // would take the wrong one.
    QTest::newRow("another room's game stays") << QStringList{other, upper} << QList<int>{9, 0} << 1
                                               << QList<bool>{true, false};
    QTest::newRow("nothing of the room") << QStringList{other} << QList<int>{0} << -1 << QList<bool>{true};
}

void tst_SavedGame::gamesOfEarlierKeysAreAdopted()
{
    QFETCH(QStringList, rooms);
    QFETCH(QList<int>, minutes);
    QFETCH(int, adopted);
    QFETCH(QList<bool>, left);
    const QString room = QStringLiteral("h/#checkers");
    // The store does not know how the old names relate to the key; the caller tells it, given the
    // room a file was saved under.
    const auto sameRoom = [](const QString &former) {
        return former == u"ircs://h/%23Checkers" || former == u"irc://h:6667/%23checkers";
    };
    const SavedGames store(m_folder);
    QList<SavedGame> games;
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        SavedGame game = aGame(rooms.at(i));
        game.saved = game.saved.addSecs(60 * minutes.at(i));
        // The first game has this piece at 570 and the second at 1110, so the boards differ and it
        // shows which was adopted.
        game.places.at(Pieces::Black, 0) = {150, qint16(570 + 540 * i)}; // each game its own
        QVERIFY(store.save(game));
        games.append(game);
    }

    const std::optional<SavedGame> game = store.adopt(room, sameRoom);
    QCOMPARE(game.has_value(), adopted >= 0);
    for (qsizetype i = 0; i < rooms.size(); ++i)
        QCOMPARE(QFileInfo::exists(store.fileOf(rooms.at(i))), left.at(i));
    if (adopted < 0) {
        // With nothing adopted, no file may appear under the room's key.
        QVERIFY(!store.load(room));
        return;
    }
    // The game takes the new key as its room but keeps its board and its time of saving; adopting
    // does not count as a save.
    QCOMPARE(game->room, room);
    QVERIFY(game->sameBoard(games.at(adopted)));
    QCOMPARE(game->saved, games.at(adopted).saved);
    // Filed under the room's key from now on: found there, and adopted no more.
    const std::optional<SavedGame> filed = store.load(room);
    QVERIFY(filed && sameGame(*filed, *game));
    // The former files are gone and the one under the key itself is not a candidate, so a second
    // call finds nothing.
    QVERIFY(!store.adopt(room, sameRoom));
}

QTEST_APPLESS_MAIN(tst_SavedGame)
#include "tst_savedgame.moc"
