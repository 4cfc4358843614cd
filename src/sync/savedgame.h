#pragma once

#include "board/positions.h"
#include "sync/turn.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One room's game as this copy last saw it: the places of the 24 pieces, the crowned pieces and
// what the turn indicator showed. It is kept on disk between runs as a small JSON object:
//
//   {"format": 1,
//    "room": "127.0.0.1/#checkers",
//    "saved": "2026-12-16T10:04:05.123Z",
//    "turn": "theirs",
//    "places": [[135, 555], [675, 555], ... 24 pairs: black 0-11, then white 0-11],
//    "crowns": [3, 17]}
//
// "places" are each piece's Left and Top in twips, as the positions message carries them;
// "crowns" are slots as Pieces::slotOf numbers them (black 0-11 are 0-11, white 0-11 are 12-23),
// and may be empty; "turn" is "open", "yours" or "theirs" (Turn). Members a reader does not know
// are ignored, so a later version may add some; a later "format" is not read.
struct SavedGame
{
    static constexpr int Format = 1;

    QString room; // the room's key, as SavedGames files it
    Positions places;
    QList<int> crowns; // slots of the crowned pieces, in rising order
    Turn turn = Turn::Open;
    QDateTime saved; // UTC

    QByteArray toJson() const;
    // Empty when the text is not a saved game this version reads; `why` then says what is wrong.
    static std::optional<SavedGame> fromJson(const QByteArray &json, QString *why = nullptr);

    // The same board: places, crowns and turn (the room and the time aside).
    bool sameBoard(const SavedGame &other) const
    {
        return places == other.places && crowns == other.crowns && turn == other.turn;
    }
};

// The saved games of this user, one file per room in a folder of the desktop's data place
// ($XDG_DATA_HOME/Tessarin/Tessarin/games/, ~/.local/share/… when unset).
//
// A file's name is the SHA-256 of the room's key, in hex, with ".json": the room comes from
// outside (a link, another member's invitation), and no name it holds can reach another folder,
// a device or a file of another kind. Each file says which room it is for, and a file whose room
// is not the one asked for is not taken.
//
// Saving writes the whole file beside the old one and renames it over (QSaveFile), so that a
// crash or a kill while writing leaves the last whole game. A file that is damaged, too long or
// of a later format is ignored with one line on standard error.
//
// @code
//   SavedGames store(SavedGames::desktopFolder());
//   store.save(game);                                  // game.room names the file
//   if (std::optional<SavedGame> game = store.load(room)) offer(*game);
// @endcode
class SavedGames
{
public:
    // Longer files are not read: a whole game takes a few hundred bytes.
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    explicit SavedGames(const QString &folder);
    // "games" in QStandardPaths::AppDataLocation, which needs the application's organisation and
    // name set first.
    static QString desktopFolder();

    QString folder() const { return m_folder; }
    QString fileOf(const QString &room) const;

    // False, with why, when the file could not be written; the last one written stays.
    bool save(const SavedGame &game, QString *why = nullptr) const;
    // The game saved for the room; empty when there is none, or it cannot be read.
    std::optional<SavedGame> load(const QString &room) const;
    // For a room with no file of its own: the newest of the games filed under other keys that
    // sameRoom takes for the room's (the keys of an earlier version), filed again under `room`,
    // their files removed. Empty when there is none.
    std::optional<SavedGame> adopt(const QString &room,
                                   const std::function<bool(const QString &former)> &sameRoom) const;

private:
    QString m_folder;
};
