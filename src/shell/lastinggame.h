#pragma once

#include "sync/savedgame.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class Main;
class QMessageBox;
class Table;

// The game survives closing: each room's board is saved after every change to the room's file
// of the store, and an entry where nobody sends a board offers the room's saved game, which, when
// the user accepts, is laid out and sent to the room as a new game's positions are.
//
// The room is the one last chosen in the join dialog; the board is saved under it from then on,
// through lost links and re-entries, until another room is chosen. A change is written when the
// event loop comes round, so that a board laid out piece by piece is one write, and a crash or a
// kill loses at most the move being made.
//
// The saved game is offered only on the entry the user chose (its first time in the room, after
// any tries it took to get there), never on the entries the program makes by itself after a lost
// link, and only when it was saved after the last change this stay in the room has seen: the
// stay's own board is newer than anything saved before it. The question's default answer, No,
// keeps the board as it is.
//
// @code
//   new LastingGame(*window, SavedGames(SavedGames::desktopFolder()), window);
// @endcode
class LastingGame : public QObject
{
    Q_OBJECT
public:
    LastingGame(Main &window, SavedGames store, QObject *parent = nullptr);
    ~LastingGame() override; // writes a change that waits, while the table is there

    // The key the room's game is filed under: the room's identity (RoomIdentity::key), so that
    // every form of one room's path shares a game; empty when the path names no room.
    static QString roomKey(const QString &roomPath);
    // The key of the room whose board is saved; empty before a room was chosen.
    QString room() const { return m_room; }
    const SavedGames &store() const { return m_store; }
    // Writes a change that waits now.
    void saveNow();

    // The one place where a saved game is read off the table, and laid on it.
    static SavedGame gameOf(const Table &table, const QString &room);
    static void continueOn(Table &table, const SavedGame &game);

private:
    void entryChosen(const QString &roomPath);
    void entryBegan();
    void changed();
    void nobodySentBoard();
    void offer(const SavedGame &game);

    Main &m_window;
    // The window's table; a window that goes takes it first, and nothing is read of it then.
    QPointer<Table> m_table;
    SavedGames m_store;
    QString m_room;
    QString m_roomPath; // as the user gave it, for the question
    // The room's game as saved when the user chose to enter it: offered once, if nobody sends
    // a board on that entry; dropped when another entry begins.
    std::optional<SavedGame> m_atEntry;
    int m_entriesSinceChoice = 0;
    // When this stay in the room last saw the board change; a stay begins when the user chooses
    // another room.
    QDateTime m_seen;
    std::optional<SavedGame> m_lastSaved;
    bool m_saveDue = false;
    bool m_saveFailed = false; // said once, until a save succeeds again
    QPointer<QMessageBox> m_question;
};
