/*
 * Saves the game of the current room as it changes and offers it again when a later entry finds
 * nobody to send a board. Choosing a room loads its saved game into m_atEntry before play there
 * can overwrite the file; nobodySentBoard() then uses that copy up, at most once. Changes only
 * mark a save as due, and saveNow() writes it from a timer, before a change of room, at quitting
 * or on destruction. An empty m_room means no usable address, and turns both loading and saving
 * off.
 */
#include "shell/lastinggame.h"

#include "board/boardgeometry.h"
#include "room/irc/roomidentity.h"
#include "room/widgets/chatcontrol.h"
#include "shell/mainwindow.h"
#include "sync/table.h"
#include "toolkit/toolkit.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

LastingGame::LastingGame(Main &window, SavedGames store, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_table(&window.table())
    , m_store(std::move(store))
{
    Table &table = window.table();
    connect(&window, &Main::entryChosen, this,
            [this](const QString &, const QString &roomPath) { entryChosen(roomPath); });
    connect(&table, &Table::placed, this, &LastingGame::changed);
    connect(&table, &Table::turnChanged, this, &LastingGame::changed);
    connect(&table, &Table::crowned, this, &LastingGame::changed);
    connect(&table, &Table::nobodySentBoard, this, &LastingGame::nobodySentBoard);
    connect(window.ChatControl1, &ChatControl::EntryReset, this, &LastingGame::entryBegan);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &LastingGame::saveNow);
}

LastingGame::~LastingGame()
{
    saveNow();
}

QString LastingGame::roomKey(const QString &roomPath)
{
    const std::optional<RoomIdentity> room = RoomIdentity::ofAddress(roomPath);
    return room ? room->key() : QString();
}

// ---- Crowns: read and written here, and nowhere else ----

SavedGame LastingGame::gameOf(const Table &table, const QString &room)
{
    SavedGame game;
    game.room = room;
    game.places = table.board();
    // Black before White and rising indexes give the crowns a fixed order, which lets the saved
    // lists be compared directly in nobodySentBoard().
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i)
            if (table.crowns().has({colour, i}))
                game.crowns.append(Pieces::slotOf({colour, i})); // in rising order
    game.turn = table.turn();
    game.saved = QDateTime::currentDateTimeUtc();
    return game;
}

void LastingGame::continueOn(Table &table, const SavedGame &game)
{
    Crowns crowns;
    // Undoes slotOf(): slots below PerColour are Black, the rest White, and the remainder is the
    // piece's index. With 12 pieces a side, slot 15 would be White's piece 3.
    for (int slot : game.crowns)
        crowns.set({slot < Pieces::PerColour ? Pieces::Black : Pieces::White, slot % Pieces::PerColour}, true);
    table.continueGame(game.places, game.turn, crowns);
}

// ---- Saving ----

void LastingGame::entryChosen(const QString &roomPath)
{
    // This must run while m_room still names the old room, or the old board would be filed under
    // the new one.
    saveNow(); // the last room's change, before the room changes
    delete m_question; // a question about the last room's game
    const QString room = roomKey(roomPath);
    // Choosing the same room again keeps m_seen, so a saved game older than what was already on
    // the board there is not offered.
    if (room != m_room)
        m_seen = {}; // a new stay
    m_room = room;
    m_roomPath = roomPath.trimmed();
    // Forgetting the last save makes the first change after a choice reach the disk, even if the
    // board equals the one saved before.
    m_lastSaved.reset();
    m_atEntry = m_room.isEmpty() ? std::nullopt : m_store.load(m_room);
    if (!m_atEntry && !m_room.isEmpty()) {
        // Filed by an earlier version under the room's link: "ircs://irc.example.net/%23Checkers".
        const std::optional<RoomIdentity> room = RoomIdentity::ofAddress(roomPath);
        // The identities are compared, not the texts, so different spellings of one address can
        // match. A former name that is no address gives an empty identity, which cannot equal this
        // room's.
        m_atEntry = m_store.adopt(m_room, [&room](const QString &former) {
            return RoomIdentity::ofAddress(former) == room;
        });
    }
    m_entriesSinceChoice = 0;
}

void LastingGame::entryBegan()
{
    // The entry the user chose is the first after the choice; the later ones come by themselves,
    // after a lost link, and take the board of the stay on.
    if (++m_entriesSinceChoice > 1)
        m_atEntry.reset();
}

void LastingGame::changed()
{
    // The time is noted before the early return, so changes count as seen even when no save is
    // started for them.
    m_seen = QDateTime::currentDateTimeUtc();
    if (m_room.isEmpty() || m_saveDue)
        return;
    m_saveDue = true;
    // One move can emit several of the connected signals. The zero timer fires once control is
    // back in the event loop, so they share one save, taken when the move is complete.
    QTimer::singleShot(0, this, &LastingGame::saveNow);
}

void LastingGame::saveNow()
{
    // The flag is cleared whatever follows, so a timer still pending after a direct call finds
    // nothing due and returns.
    if (!std::exchange(m_saveDue, false) || m_room.isEmpty() || !m_table)
        return;
    const SavedGame game = gameOf(*m_table, m_room);
    if (m_lastSaved && m_lastSaved->sameBoard(game))
        return;
    QString why;
    if (!m_store.save(game, &why)) {
        // Only the first of a run of failures is logged; a successful save arms the warning again.
        // m_lastSaved stays as it was, so the next change tries once more.
        if (!std::exchange(m_saveFailed, true))
            qWarning("Tessarin: the game cannot be saved in %s: %s.", qUtf8Printable(m_store.folder()),
                     qUtf8Printable(why));
        return;
    }
    m_saveFailed = false;
    m_lastSaved = game;
}

// ---- Offering the saved game ----

void LastingGame::nobodySentBoard()
{
    const std::optional<SavedGame> saved = std::exchange(m_atEntry, std::nullopt);
    if (!saved || (m_question && m_question->isVisible()) || !m_table)
        return;
    // With a game saved at 10:00 and a board change seen at 10:05, the question is not asked; a
    // game saved after the last change seen still qualifies.
    if (m_seen.isValid() && saved->saved <= m_seen)
        return; // this stay has seen a later board
    const Positions start = BoardGeometry::startingLayout();
    const SavedGame now = gameOf(*m_table, m_room);
    const bool nothingToContinue = saved->places == start && saved->crowns.isEmpty();
    const bool shownAlready = saved->places == now.places && saved->crowns == now.crowns;
    if (nothingToContinue || shownAlready)
        return;
    offer(*saved);
}

void LastingGame::offer(const SavedGame &game)
{
    auto *ask = new QMessageBox(QMessageBox::Question, tr("Saved game"),
                                tr("Continue the saved game?"), QMessageBox::Yes | QMessageBox::No,
                                &m_window);
    ask->setObjectName(QStringLiteral("continueGameQuestion"));
    ask->setInformativeText(
        tr("Nobody in %1 sent a board. The game this computer saved there on %2 can be set on "
           "the board and sent to everyone in the room.")
            .arg(m_roomPath, QLocale().toString(game.saved.toLocalTime(), QLocale::ShortFormat)));
    Toolkit::showAsPlainText(ask); // the room's name is anybody's text
    // Enter keeps the board: the question may come while the user is typing or playing.
    ask->setDefaultButton(QMessageBox::No);
    ask->setEscapeButton(QMessageBox::No);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    // The question is answered long after this function returns, so the game is captured by value
    // and the table is checked again at the answer.
    connect(ask, &QMessageBox::finished, this, [this, game](int answer) {
        if (answer == QMessageBox::Yes && m_table)
            continueOn(*m_table, game);
    });
    m_question = ask;
    // open() returns at once, leaving the game and the chat running while the question stands.
    ask->open();
}
