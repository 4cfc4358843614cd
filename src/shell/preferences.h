#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// What the program remembers between runs, in Qt's settings store at the desktop's usual place:
// $XDG_CONFIG_HOME/Tessarin/Tessarin.conf (~/.config/… when unset), an INI file. Nothing secret
// goes in it: accounts and passwords live in the desktop's keyring (AccountKeyring).
//
// | key               | value                                                  | default   |
// |-------------------|--------------------------------------------------------|-----------|
// | `player/alias`    | the alias of the last entry through the join dialog    | none      |
// | `rooms/recent`    | the last rooms entered, most recent first (at most 5)  | none      |
// | `window/geometry` | the main window's place (QWidget::saveGeometry)        | none      |
// | `board/sound`     | a sound when the other player's move arrives           | true      |
// | `board/flipped`   | the board turned by 180°, white at the bottom          | false     |
//
// A file that cannot be read or parsed is moved aside (to the same name with ".damaged") with one
// line on standard error, and the run starts from the defaults; a value of the wrong kind counts
// as no value. Each change is written at once, so a killed program keeps it.
//
// @code
//   Preferences &preferences = window.preferences();
//   if (preferences.sound()) play();
//   preferences.setFlipped(true);
// @endcode
class Preferences
{
public:
    static constexpr char AliasKey[] = "player/alias";
    static constexpr char RecentRoomsKey[] = "rooms/recent";
    static constexpr char WindowGeometryKey[] = "window/geometry";
    static constexpr char SoundKey[] = "board/sound";
    static constexpr char FlippedKey[] = "board/flipped";

    static constexpr int kMaxRecentRooms = 5;
    // A longer alias or room is not remembered, and one read back is ignored.
    static constexpr int kMaxTextLength = 512;
    static constexpr int kMaxGeometryBytes = 4096;

    // Kept in memory only, read and written nowhere: for windows made without the program's
    // start-up (tests).
    Preferences();
    // Kept in these settings (a file of a test's own, say).
    explicit Preferences(std::unique_ptr<QSettings> settings);
    ~Preferences();
    // The desktop's usual place for the application (AppIdentity's organisation and name, which
    // the program's start-up gives QCoreApplication).
    static std::unique_ptr<Preferences> desktop();

    // The settings file; empty when kept in memory.
    QString fileName() const;

    QString alias() const; // empty when none is remembered
    QStringList recentRooms() const;
    // An entry chosen in the join dialog: the alias is remembered unless blank, and the room goes
    // first in the recent rooms unless blank, the oldest dropping out beyond kMaxRecentRooms.
    void entered(const QString &alias, const QString &room);

    QByteArray windowGeometry() const; // empty when none is remembered
    void setWindowGeometry(const QByteArray &geometry);

    bool sound() const;
    void setSound(bool on);
    bool flipped() const;
    void setFlipped(bool flipped);

private:
    QVariant value(const char *key) const;
    void setValue(const char *key, const QVariant &value);
    // Sets a damaged or unreadable file aside, and ignores values of the wrong kind, with one line.
    void checkFile();

    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_memory;
};
