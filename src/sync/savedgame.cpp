/*
 * Writes a room's game to a JSON file and reads it back, checking each member before a game is
 * handed out. toJson and fromJson are the two directions of one format, and SavedGames keeps one
 * file per room, named by a hash of the room's key. save, load and adopt all find files through
 * fileOf, and what they read goes through fromJson. A file that does not pass gives no game at
 * all, never part of one.
 */
#include "sync/savedgame.h"

#include "board/boardgeometry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <utility>
#include <cmath>

namespace {

// A room's key longer than this is no room the program enters.
constexpr int kMaxRoomLength = 1024;

QString turnName(Turn turn)
{
    switch (turn) {
    case Turn::Open:
        return QStringLiteral("open");
    case Turn::Yours:
        return QStringLiteral("yours");
    case Turn::Theirs:
        return QStringLiteral("theirs");
    }
    // Reached only by a value outside the enumeration; such a turn is written as open.
    return QStringLiteral("open");
}

std::optional<Turn> turnNamed(const QJsonValue &value)
{
    // A value that is not a string becomes an empty one, which matches no name. Comparing with
    // turnName keeps reading and writing on the same words.
    const QString name = value.toString();
    for (Turn turn : {Turn::Open, Turn::Yours, Turn::Theirs})
        if (name == turnName(turn))
            return turn;
    return std::nullopt;
}

// A whole number in the 16-bit range, as JSON writes it.
std::optional<qint16> int16Of(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The floor comparison refuses fractions such as 3.5, and the range test comes before the
    // cast, so no number is cut to fit.
    if (number != std::floor(number) || number < -32768 || number > 32767)
        return std::nullopt;
    return qint16(number);
}

// QByteArray::number without the array it makes for each of the fifty numbers.
void appendNumber(QByteArray &json, int value)
{
    // The longest int, -2147483648, takes 11 characters. to_chars writes no terminating zero, so
    // the length is taken from the pointer it returns.
    char digits[12];
    json.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

std::optional<SavedGame> fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

QByteArray SavedGame::toJson() const
{
    // Written here rather than built as a QJsonObject, which took a receiving copy more
    // instructions than the rest of a move: the same bytes as QJsonDocument's compact form, the
    // members in the order a QJsonObject keeps them (by name). The room is the one member from
    // outside; Qt's writer escapes it, as it would the whole object.
    const QByteArray roomArray = QJsonDocument(QJsonArray{room}).toJson(QJsonDocument::Compact); // ["…"]
    QByteArray json;
    json.reserve(320 + roomArray.size());
    json += "{\"crowns\":[";
    for (qsizetype i = 0; i < crowns.size(); ++i) {
        if (i > 0)
            json += ',';
        appendNumber(json, crowns.at(i));
    }
    json += "],\"format\":";
    appendNumber(json, Format);
    json += ",\"places\":[";
    bool first = true;
    for (const PiecePlace &place : places.all()) {
        // exchange hands back the old value, so the comma is left out before the first place only.
        if (!std::exchange(first, false))
            json += ',';
        json += '[';
        appendNumber(json, place.left);
        json += ',';
        appendNumber(json, place.top);
        json += ']';
    }
    json += "],\"room\":";
    // The room was wrapped in an array to have it written and escaped; this takes the brackets off
    // again. For a room a, the five bytes ["a"] become the three bytes "a".
    json += QByteArrayView(roomArray).sliced(1, roomArray.size() - 2);
    json += ",\"saved\":\"";
    json += saved.toUTC().toString(Qt::ISODateWithMs).toLatin1(); // digits and -:.TZ only
    json += "\",\"turn\":\"";
    json += turnName(turn).toLatin1();
    json += "\"}\n";
    return json;
}

std::optional<SavedGame> SavedGame::fromJson(const QByteArray &json, QString *why)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(why, QStringLiteral("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        return fail(why, QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue format = object.value(QStringLiteral("format"));
    // The format is checked before the other members, so that a file of another format is refused
    // as such and not for a member that happens to differ. A higher number gets its own message.
    if (!format.isDouble() || format.toDouble() != Format)
        return fail(why, format.isDouble() && format.toDouble() > Format
                             ? QStringLiteral("written by a later version (format %1)").arg(format.toDouble())
                             : QStringLiteral("no format %1").arg(Format));

    SavedGame game;
    game.room = object.value(QStringLiteral("room")).toString();
    // save refuses a room by the same two tests, so a game it accepts does not fail here when read
    // back.
    if (game.room.isEmpty() || game.room.size() > kMaxRoomLength)
        return fail(why, QStringLiteral("no room"));

    game.saved = QDateTime::fromString(object.value(QStringLiteral("saved")).toString(), Qt::ISODateWithMs);
    if (!game.saved.isValid())
        return fail(why, QStringLiteral("no time of saving"));
    game.saved = game.saved.toUTC();

    const std::optional<Turn> turn = turnNamed(object.value(QStringLiteral("turn")));
    if (!turn)
        return fail(why, QStringLiteral("no turn"));
    game.turn = *turn;

    const QJsonArray places = object.value(QStringLiteral("places")).toArray();
    // A missing member, or one that is not a list, reads as an empty array and fails this count.
    if (places.size() != Pieces::Count)
        return fail(why, QStringLiteral("not %1 places").arg(Pieces::Count));
    for (int slot = 0; slot < Pieces::Count; ++slot) {
        const QJsonArray pair = places.at(slot).toArray();
        // An entry that is not a pair leaves both coordinates empty, so the test below refuses it
        // before they are used.
        const std::optional<qint16> left = pair.size() == 2 ? int16Of(pair.at(0)) : std::nullopt;
        const std::optional<qint16> top = pair.size() == 2 ? int16Of(pair.at(1)) : std::nullopt;
        // Where no drop and no starting layout can put a piece, as for a board from the room.
        if (!left || !top || !BoardGeometry::isOnPicture(*left, *top))
            return fail(why, QStringLiteral("place %1 is not on the board").arg(slot));
        game.places.all()[size_t(slot)] = {*left, *top};
    }

    const QJsonValue crowns = object.value(QStringLiteral("crowns"));
    // A file without crowns is accepted and gives a game with none; a member of another type is
    // refused.
    if (!crowns.isUndefined() && !crowns.isArray())
        return fail(why, QStringLiteral("crowns are not a list"));
    for (const QJsonValue &value : crowns.toArray()) {
        const std::optional<qint16> slot = int16Of(value);
        // A slot counts through the places in the order above. A repeated slot fails too: 3, 3 is
        // refused at the second 3, while 12, 3 passes and is sorted to 3, 12.
        if (!slot || *slot < 0 || *slot >= Pieces::Count || game.crowns.contains(*slot))
            return fail(why, QStringLiteral("a crown names no piece"));
        game.crowns.append(*slot);
    }
    std::sort(game.crowns.begin(), game.crowns.end());
    return game;
}

SavedGames::SavedGames(const QString &folder)
    : m_folder(folder)
{
}

QString SavedGames::desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/games");
}

QString SavedGames::fileOf(const QString &room) const
{
    // The hash gives a name of 64 hexadecimal digits whatever characters the room's key holds and
    // however long it is. The key cannot be read back from it, which is why the file also holds
    // the room.
    const QByteArray digest = QCryptographicHash::hash(room.toUtf8(), QCryptographicHash::Sha256);
    return m_folder + u'/' + QString::fromLatin1(digest.toHex()) + QStringLiteral(".json");
}

bool SavedGames::save(const SavedGame &game, QString *why) const
{
    if (game.room.isEmpty() || game.room.size() > kMaxRoomLength) {
        if (why)
            *why = QStringLiteral("no room");
        return false;
    }
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(m_folder)) {
        if (why)
            *why = QStringLiteral("the folder %1 cannot be made").arg(m_folder);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit, so a
    // failure before that leaves the game saved earlier as it was.
    QSaveFile file(fileOf(game.room));
    const QByteArray json = game.toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        if (why)
            *why = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

std::optional<SavedGame> SavedGames::load(const QString &room) const
{
    QFile file(fileOf(room));
    // A room with no saved game is an ordinary case and gives no warning, unlike a file that is
    // there and cannot be used.
    if (!file.exists())
        return std::nullopt;
    QString why;
    if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (file.size() > kMaxFileBytes)
        why = QStringLiteral("longer than %1 bytes").arg(kMaxFileBytes);
    std::optional<SavedGame> game;
    if (why.isEmpty()) {
        // The read has its own bound, so a file that grows after its size was checked is still not
        // read without limit.
        game = SavedGame::fromJson(file.read(kMaxFileBytes + 1), &why);
        // The name alone does not prove whose game it is, so the room inside must match exactly.
        if (game && game->room != room) {
            game.reset();
            why = QStringLiteral("it is the game of another room");
        }
    }
    if (!game)
        qWarning("Tessarin: the saved game %s cannot be read and is ignored: %s.",
                 qUtf8Printable(file.fileName()), qUtf8Printable(why));
    return game;
}

std::optional<SavedGame> SavedGames::adopt(const QString &room,
                                           const std::function<bool(const QString &)> &sameRoom) const
{
    std::optional<SavedGame> newest;
    QStringList files;
    const QFileInfoList entries
        = QDir(m_folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        if (entry.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        // No reason is asked for, so files that cannot be read are passed over silently. The
        // room's own file is left out below; otherwise it would join the list and be removed right
        // after it was saved.
        const std::optional<SavedGame> game = SavedGame::fromJson(file.read(kMaxFileBytes + 1));
        // Only a file under its own room's name: another may have been put there.
        if (!game || game->room == room || entry.fileName() != QFileInfo(fileOf(game->room)).fileName() || !sameRoom(game->room))
            continue;
        // Every match is listed, not just the newest, so older games of the same room go as well
        // once the newest is saved under the new key.
        files.append(entry.filePath());
        // Of two games saved at the same moment, the one listed first stays.
        if (!newest || game->saved > newest->saved)
            newest = game;
    }
    if (!newest)
        return std::nullopt;
    // The room is changed before saving, because save takes the file name from it. The old files
    // are removed only after the save succeeds; if it fails they stay for a later call, and the
    // game is still returned.
    newest->room = room;
    if (save(*newest))
        for (const QString &file : std::as_const(files))
            QFile::remove(file);
    return newest;
}
