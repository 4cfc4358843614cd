/*
 * Keeps a handful of user settings in a QSettings file, or in a map when there is no settings
 * object. Getters and setters go through value and setValue, which choose between the two, and
 * small parsers turn a raw QVariant into a typed value or nothing. A getter replaces nothing with
 * its default, so a bad entry never reaches the caller. The constructor that takes a settings
 * object checks the file first and may replace or drop that object, which is why later code tests
 * m_settings for null.
 */
#include "shell/preferences.h"

#include "room/irc/roomidentity.h"
#include "toolkit/appidentity.h"

#include <QFile>
#include <QSettings>

#include <optional>

namespace {

// Blank text counts as no value, and the length is measured after trimming. The type test also
// turns away lists, which is how QSettings reads an unquoted INI value with commas.
std::optional<QString> textOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text.size() > Preferences::kMaxTextLength)
        return std::nullopt;
    return text;
}

// INI files keep a list of one as a plain string.
std::optional<QStringList> roomsOf(const QVariant &value)
{
    QStringList stored;
    if (value.typeId() == QMetaType::QString)
        stored = {value.toString()};
    else if (value.typeId() == QMetaType::QStringList)
        stored = value.toStringList();
    else
        return std::nullopt;
    // One unusable entry rejects the whole list: "a" followed by a blank gives no rooms at all,
    // not just "a". Of equal entries the first is kept, so the order stays most recent first.
    QStringList rooms;
    for (const QString &room : std::as_const(stored)) {
        const std::optional<QString> text = textOf(room);
        if (!text)
            return std::nullopt;
        if (!rooms.contains(*text))
            rooms.append(*text);
    }
    // The cut comes after duplicates are dropped, so a stored list of seven with two repeats still
    // yields five rooms.
    return rooms.mid(0, Preferences::kMaxRecentRooms);
}

// Written as a bool, read back from an INI file as "true" or "false".
std::optional<bool> flagOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QByteArray> geometryOf(const QVariant &value)
{
    // QSettings marks byte arrays in an INI file and restores their type, so a plain string here
    // was not written as a geometry.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty() || bytes.size() > Preferences::kMaxGeometryBytes)
        return std::nullopt;
    return bytes;
}

// Uses the same parsers as the getters, so the start-up warning and the values in use agree. Any
// key not named here is taken for a flag; a new key of another kind needs its own branch.
bool readable(const char *key, const QVariant &value)
{
    const QByteArray name(key);
    if (name == Preferences::AliasKey)
        return textOf(value).has_value();
    if (name == Preferences::RecentRoomsKey)
        return roomsOf(value).has_value();
    if (name == Preferences::WindowGeometryKey)
        return geometryOf(value).has_value();
    return flagOf(value).has_value();
}

// Only the keys in this list are checked at start-up; a key left out would still fall back to its
// default, but without a warning.
constexpr const char *kKeys[] = {Preferences::AliasKey, Preferences::RecentRoomsKey,
                                 Preferences::WindowGeometryKey, Preferences::SoundKey,
                                 Preferences::FlippedKey};

} // namespace

// m_settings stays null, which sends reads and writes to m_memory.
Preferences::Preferences() = default;

Preferences::Preferences(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
    checkFile();
}

Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::desktop()
{
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                AppIdentity::organisation(), AppIdentity::name());
    // Only the user's own file: no organisation-wide file, no system-wide one.
    settings->setFallbacksEnabled(false);
    return std::make_unique<Preferences>(std::move(settings));
}

void Preferences::checkFile()
{
    // The name is fetched first because the settings object is gone by the time the file is moved
    // and the messages are written.
    const QString file = m_settings->fileName();
    const QSettings::Status status = m_settings->status();
    if (status != QSettings::NoError) {
        const QSettings::Format format = m_settings->format();
        m_settings.reset(); // let go of the file before it moves
        const QString aside = file + QStringLiteral(".damaged");
        // QFile::rename does not overwrite, so an earlier set-aside file must go first; only the
        // latest one is kept.
        QFile::remove(aside);
        const char *what = status == QSettings::AccessError ? "cannot be read" : "is damaged";
        if (QFile::rename(file, aside)) {
            // The old path is now free, so the new object starts empty and later changes create a
            // fresh file. Fallbacks are a property of the object and have to be turned off again.
            m_settings = std::make_unique<QSettings>(file, format);
            m_settings->setFallbacksEnabled(false);
            qWarning("Tessarin: the settings file %s %s; it was moved to %s and the defaults are used.",
                     qUtf8Printable(file), what, qUtf8Printable(aside));
        } else {
            // m_settings remains null here, so the run continues in memory and fileName returns an
            // empty string.
            qWarning("Tessarin: the settings file %s %s; the defaults are used and nothing is "
                     "remembered in this run.",
                     qUtf8Printable(file), what);
        }
        return;
    }
    QStringList ignored;
    // This only reports. The entry stays in the file until a setter overwrites it, and the getters
    // ignore it meanwhile.
    for (const char *key : kKeys)
        if (m_settings->contains(QLatin1String(key)) && !readable(key, m_settings->value(QLatin1String(key))))
            ignored << QLatin1String(key);
    if (!ignored.isEmpty())
        qWarning("Tessarin: settings in %s that cannot be read are ignored: %s.", qUtf8Printable(file),
                 qUtf8Printable(ignored.join(QStringLiteral(", "))));
}

QString Preferences::fileName() const
{
    return m_settings ? m_settings->fileName() : QString();
}

QVariant Preferences::value(const char *key) const
{
    return m_settings ? m_settings->value(QLatin1String(key)) : m_memory.value(QLatin1String(key));
}

void Preferences::setValue(const char *key, const QVariant &value)
{
    if (!m_settings) {
        m_memory.insert(QLatin1String(key), value);
        return;
    }
    m_settings->setValue(QLatin1String(key), value);
    m_settings->sync(); // written now: a program killed a moment later keeps it
}

QString Preferences::alias() const
{
    return textOf(value(AliasKey)).value_or(QString());
}

QStringList Preferences::recentRooms() const
{
    return roomsOf(value(RecentRoomsKey)).value_or(QStringList());
}

void Preferences::entered(const QString &alias, const QString &room)
{
    if (const std::optional<QString> text = textOf(alias))
        setValue(AliasKey, *text);
    if (const std::optional<QString> text = textOf(room)) {
        // One line for each room, as the user wrote it last.
        const std::optional<RoomIdentity> entered = RoomIdentity::ofAddress(*text);
        // With A B C D E stored, entering C gives C A B D E, and entering F gives F A B C D.
        QStringList rooms = recentRooms();
        // The test of entered matters: two empty optionals compare equal, so without it an address
        // that yields no identity would remove every other such room from the list.
        rooms.removeIf([&](const QString &room) {
            return room == *text || (entered && RoomIdentity::ofAddress(room) == entered);
        });
        rooms.prepend(*text);
        setValue(RecentRoomsKey, rooms.mid(0, kMaxRecentRooms));
    }
}

QByteArray Preferences::windowGeometry() const
{
    return geometryOf(value(WindowGeometryKey)).value_or(QByteArray());
}

void Preferences::setWindowGeometry(const QByteArray &geometry)
{
    // An empty or oversized geometry is dropped, and the one stored before stays.
    if (geometryOf(geometry))
        setValue(WindowGeometryKey, geometry);
}

bool Preferences::sound() const
{
    // Only a missing or unreadable value turns into true; a stored false is kept.
    return flagOf(value(SoundKey)).value_or(true);
}

void Preferences::setSound(bool on)
{
    setValue(SoundKey, on);
}

bool Preferences::flipped() const
{
    return flagOf(value(FlippedKey)).value_or(false);
}

void Preferences::setFlipped(bool flipped)
{
    setValue(FlippedKey, flipped);
}
