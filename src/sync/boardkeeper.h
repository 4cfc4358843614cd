#pragma once

#include "board/positions.h"
#include "sync/boardversion.h"
#include "sync/clock.h"
#include "sync/gamemessages.h"
#include "sync/resync.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>

class TableRoom;

// Keeps this copy's board in step with the room's through faults, beside the table's own handling
// of game data: it asks member after member when an answer to a positions request does not come,
// keeps moves that arrive while waiting so that an older answer does not undo them, stamps what
// this copy sends with its board version, asks for the positions when a stamp shows that a move
// was missed, and after a netsplit sends again the moves made while the room was split and
// announces its board, so that the copies agree without anyone acting.
//
// The table holds the pieces; the keeper only tells it when to move them.
class BoardKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAnswerWaitMs = 4000;
    // A member gets at most one positions answer within this time; what it asks for meanwhile is
    // answered once, when the time is up, with the board as it is then.
    static constexpr int kAnswerGapMs = 3000;
    // What the room refused of the data that sets boards straight (a heal's moves, an
    // announcement) goes again after this time, doubled at each try, at most kRetries times.
    static constexpr int kRetryFirstMs = 4000;
    static constexpr int kRetries = 4;

    struct Board
    {
        std::function<Positions()> read;
        std::function<void(const GameMessages::Move &)> place; // moves one piece, nothing else
        std::function<void(const GameMessages::Move &)> broadcast; // sends one of our moves again
        std::function<Crowns()> crowns;
        std::function<void(Pieces::Piece, bool)> crown; // sets or takes off one crown, nothing else
        std::function<void(Pieces::Piece, bool)> broadcastCrown; // sends one of our crowns again
        // Whether one of our moves still stands, to be sent again (putting it back first where
        // only an answer from a board that never saw it moved the piece).
        std::function<bool(const GameMessages::Move &)> stands;
    };

    BoardKeeper(TableRoom &room, Clock &clock, Board board, QObject *parent = nullptr);

    // The user entered a room: the count of moves starts again there.
    void userEntry();
    // The room is being entered, by the user or again after a lost link.
    void entryReset();
    void memberJoined(qint32 member);
    void memberLeft(qint32 member);
    void netsplitBegan();
    // One of our moves that may not have reached the other side of a split: sent again when it
    // heals, if the piece still stands there.
    void resendAfterSplit(const GameMessages::Move &move);
    void netsplitHealed();
    // The room stopped refusing game data.
    void gameDataAllowed();
    // We sent a new game (or a takeback) to the whole room, stamped with stampForNewGame.
    BoardStamp stampForNewGame() const { return m_version.newGame(BoardVersion::digest(m_board.read())); }
    void newGameSent();
    // The server refused it, and the board went back.
    void newGameRefused() { m_version.newGameWithdrawn(); }

    // A request for the positions went to target at the start of an entry.
    void requestSent(qint32 target);

    BoardStamp stampForOwnMove() const;
    void ownMoveSent(const GameMessages::Move &move);
    // The server refused our move (or, with no move, our crown) and it was undone; an answer that
    // comes while we wait does not bring the move back. stamp: the one it left with, when no
    // earlier copy of it left (one that did may have reached the room). When an answer of ours
    // since then held it, the asker has a move that reached nobody: the undoing counts as a move
    // of its own, and we say what our board is, so that the asker and whoever took its board ask
    // us.
    void ownMoveRefused(std::optional<BoardStamp> stamp, std::optional<GameMessages::Move> move = std::nullopt);
    // The server refused other data of ours to recipient (ParticipantRef::WholeRoom: the room).
    // A refused request for the positions counts as no answer: the next member is asked at once.
    void dataRefused(qint32 recipient, GameMessages::Received::Kind kind);
    // The server refused one of our moves (or crowns) that went again to the whole room at a
    // heal; it goes again later, as the refused announcements do.
    void sentAgainRefused(const GameMessages::Move &move);
    void sentAgainCrownRefused(Pieces::Piece piece, bool crowned);
    BoardStamp stampOfBoard() const;

    void moveApplied(qint32 sender, const GameMessages::Move &move, std::optional<BoardStamp> stamp);
    // Whether positions sent to us alone answer a request of ours: only a member we asked, while
    // we wait, may set our board so, or after the entry's catch-up found nobody who answered.
    // Anything else (a late answer to another request, an unasked one) is ignored.
    bool expectsAnswerFrom(qint32 sender) const;
    // Positions were applied, an answer sent to us alone or positions sent to the whole room (a
    // new game). Either ends a wait for the board. The moves that came while waiting are applied
    // again on top of an answer, which may have been read off its sender's board before them;
    // positions to the whole room came through the room after those moves, as to every copy,
    // and stand as they are.
    void positionsApplied(std::optional<BoardStamp> stamp, bool toWholeRoom);
    // Our board came from the room once a member sent it positions, we laid out our own new game,
    // or nobody was in the room to ask. After the user enters a room it has not, until one of
    // those: an answer we send meanwhile says so.
    void nobodyToAsk();
    // An answer whose sender's board came from no member. When ours came from the room it stands,
    // and we ask on as if the sender had not answered: true then, and the answer is not taken.
    bool passesOverAnswerFromNobody();
    // Stamps received are compared as BoardVersion::withCrowns makes them: the caller folds the
    // sender's crowns, or ours when the sender tells none, into the digest.
    void announced(qint32 sender, BoardStamp stamp);
    // A member asked for the positions. A request sent to the whole room is not answered: only
    // a copy that is catching up asks, and it asks one member.
    void requestReceived(qint32 sender, bool toWholeRoom);

    const BoardVersion &version() const { return m_version; }
    bool waitingForAnswer() const { return m_resync.waiting(); }
    // Waiting for the board at the start of an entry.
    bool catchingUp() const { return m_catchingUp; }
    // Some member sent the board since the last entry.
    bool answeredThisEntry() const { return m_answeredThisEntry; }

    // ---- Crowns, kept in step like moves ----

    // Our crown left; stampForOwnMove gave its stamp.
    void ownCrownSent(Pieces::Piece piece, bool crowned);
    void crownApplied(qint32 sender, Pieces::Piece piece, bool crowned, std::optional<BoardStamp> stamp);
    // One of our crowns that may not have reached the other side of a split.
    void resendCrownAfterSplit(Pieces::Piece piece, bool crowned);

signals:
    void notice(const QString &text);
    // The entry's catch-up is over: the board came, or nobody sent it.
    void caughtUp();

private:
    // The stamp as it travels: the places' digest, the crowns beside it.
    BoardStamp wireStamp(quint16 version) const
    {
        return {version, BoardVersion::digest(m_board.read())};
    }
    // After another member's move or crown: asks the sender when the stamp shows that we missed
    // something. True when it asked.
    bool askIfBehind(qint32 sender, std::optional<BoardStamp> stamp);
    // walk: when target does not answer, the next member is asked, and so on.
    void ask(qint32 target, bool walk);
    void onAnswerTimeout();
    // The wait ended and no board came: what was announced meanwhile is heard now.
    void waitEndedUnanswered();
    // What boards compare: the places and the crowns.
    quint16 digest() const
    {
        return BoardVersion::withCrowns(BoardVersion::digest(m_board.read()), m_board.crowns());
    }
    void announce();
    void answer(qint32 requester);
    void onAnswersDue();
    void replyToAnnouncement();
    struct OwnCrown;
    // Sends our moves and crowns again where they still stand (or, with board, the board as it
    // stands), then announces.
    void sendAgain(const std::map<int, GameMessages::Move> &moves,
                   const std::map<int, OwnCrown> &crowns, bool board);
    void retryLater();
    void onRetry();
    void clearRefused();

    TableRoom &m_room;
    Clock &m_clock;
    Board m_board;
    BoardVersion m_version;
    Resync m_resync;
    std::unique_ptr<Clock::Timer> m_answerTimer;
    // The wait is the entry's catch-up, which asks member after member; a wait that a stamp or an
    // announcement began asks that one member only.
    bool m_catchingUp = false;
    // The entry's catch-up ended with no answer: a late answer from a member it asked still
    // counts as the room's board, and settles our moves again.
    bool m_lateCatchUp = false;
    bool m_walk = false;
    bool m_answeredThisEntry = false;
    bool m_boardFromRoom = false;
    bool m_split = false;
    bool m_healOwed = false; // the split healed while the room refused game data
    bool m_announceOwed = false; // an announcement could not leave while the room refused game data
    bool m_newGameDuringSplit = false;
    // Our moves that the heal of a split sends again, the latest of each piece: those sent
    // during the split, and those the table names as it heals.
    std::map<int, GameMessages::Move> m_resendAtHeal;
    // Our last move that left, and the version it made: a move of another copy with the same
    // piece and the same version was made at the same moment.
    struct OwnMove
    {
        GameMessages::Move move;
        quint16 version = 0;
    };
    std::optional<OwnMove> m_lastOwnMove;
    // The version our last move or crown made: a stamp no further on crossed it.
    std::optional<quint16> m_lastOwnVersion;
    struct OwnCrown
    {
        Pieces::Piece piece;
        bool crowned = false;
        quint16 version = 0;
    };
    std::optional<OwnCrown> m_lastOwnCrown;
    // Our crowns that the heal of a split sends again, the latest of each piece.
    std::map<int, OwnCrown> m_resendCrownsAtHeal;
    // What the last heal (or its retry) sent again, and what of it the room refused.
    struct SentAgain
    {
        std::map<int, GameMessages::Move> moves;
        std::map<int, OwnCrown> crowns;
        bool board = false;
        // The pieces of those moves that another member has moved since.
        std::set<int> crossChecked;
    };
    SentAgain m_sentAgain;
    SentAgain m_refused;
    int m_retries = 0;
    std::unique_ptr<Clock::Timer> m_retryTimer;

    struct Answered
    {
        qint64 atMs = 0;
        bool pending = false; // asked again within the gap
    };
    QHash<qint32, Answered> m_answered;
    // The version of our board in our last answer.
    std::optional<quint16> m_answeredVersion;
    std::unique_ptr<Clock::Timer> m_answersDueTimer;
    // Our announcement in reply to one of a board behind ours: the last, and the one due.
    qint64 m_lastReplyMs = -1;
    std::unique_ptr<Clock::Timer> m_replyTimer;
    // The last announcement of a board other than ours that came while we waited for an answer:
    // heard again when the wait ends with none.
    struct Announced
    {
        qint32 sender = 0;
        BoardStamp stamp;
    };
    std::optional<Announced> m_announcedWhileWaiting;
};
