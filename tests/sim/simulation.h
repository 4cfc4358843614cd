#pragma once

#include "board/positions.h"
#include "virtualclock.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

class Table;
class DataValue;

// A room of many copies of the game core on a modelled IRC network, in virtual time, from a seed.
//
// The network: servers linked in a tree, every link and every client connection first in, first
// out with a delay of its own; a line to the room spreads from the sender's server along the
// links that are up. Faults: a client's link cut (the copy enters again by itself after a
// back-off; lines not yet written are sent again, lines in flight are lost), a stall, a server
// restart, a netsplit and its heal, a member that joins late or leaves for good; +C and +m set
// and lifted. Members: two players, watchers, a lurker that never answers, and a hostile member
// that sends announcements, stamps, unasked positions and floods of requests. Players move their
// own colours, now and then the same piece at once, take pieces to the dead areas and start new
// games, connected or not.
//
// What must hold for every seed (check()): some time after the last fault every honest copy in
// the room shows the same board; that board holds every move that reached the room (of moves of
// one piece, the one the room saw last) and none the server refused; a move made while cut off
// either reached the room or was taken back with a line that says so; copies send a bounded
// number of lines per line received.
//
// @code
//   Simulation sim(seed);
//   const Simulation::Outcome outcome = sim.run();
//   QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
// @endcode
class Simulation
{
public:
    struct Options
    {
        int servers = 2;
        int watchers = 2;
        bool lurker = true;
        bool hostile = true;
        int moves = 14;
        qint64 playMs = 120'000;   // moves and faults happen within this time
        qint64 settleMs = 60'000;  // then quiet, until the boards must agree
        bool linkFaultsOnly = false; // only cuts and stalls of a client's link
        // Players crown or uncrown one of their pieces instead of about one move in ten, and the
        // boards must agree on crowns too. Off, the story of a seed is what it was before crowns.
        bool crowns = false;
        bool trace = false;          // the log tells every line of game data and each board

        // Two players through a long game on one server, one link fault after another: 200
        // moves in ten minutes, a cut or a stall of either player every few seconds.
        static Options longGame()
        {
            Options options;
            options.servers = 1;
            options.watchers = 0;
            options.lurker = false;
            options.hostile = false;
            options.moves = 200;
            options.playMs = 600'000;
            options.linkFaultsOnly = true;
            return options;
        }
    };

    struct Outcome
    {
        QString failure;      // empty when every property held
        int faults = 0;
        qint64 lastFaultMs = 0;
        qint64 agreedAfterMs = -1; // from the last fault to the moment every board agreed
        qint64 linesSent = 0;      // by honest copies
        qint64 linesReceived = 0;
        QStringList log;      // what happened, for reading a failing seed
    };

    explicit Simulation(quint32 seed);
    Simulation(quint32 seed, Options options);
    ~Simulation();

    Outcome run();

private:
    struct Copy;
    struct Server;
    class Room;
    struct RoomMove;

    // The network
    bool linked(int a, int b) const;
    int nextHop(int from, int to) const;
    void overConnection(Copy &c, qint64 &free, std::function<void()> f);
    void toServer(Copy &c, std::function<void()> f);
    void toCopy(Copy &c, std::function<void()> f);
    void overLink(int from, int to, std::function<void()> f);
    void atServer(int server, int cameFrom, std::function<void(int server)> f);
    bool send(Copy &c, qint32 recipient, const DataValue &data);
    struct Carried;
    void deliver(int server, int cameFrom, int senderCopy, qint32 senderId, const DataValue &data,
                 qint32 recipient, const Carried &carried);
    void membership(int server, int cameFrom, int copy, qint32 id, bool joined);

    // Members
    void enter(Copy &c);
    void cut(Copy &c, bool restartOfServer);
    std::vector<std::pair<Copy *, std::vector<qint32>>> apartWithout(int child);
    void split(int server);
    void heal(int server);
    void setMode(char mode, bool on);
    void hostileAct();
    void playerMove(Copy &c);
    void fault();

    // The properties
    bool agree() const;
    QString checkNothingLost() const;
    void note(const QString &line);
    void trace(const Copy &c, const QString &what, const DataValue &data);

    QRandomGenerator m_random;
    Options m_options;
    VirtualClock m_clock;
    std::vector<std::unique_ptr<Server>> m_servers;
    std::vector<std::unique_ptr<Copy>> m_copies;
    std::vector<RoomMove> m_roomMoves;
    qint32 m_nextId = 100;
    quint64 m_joins = 0; // the servers' order of entries
    QRandomGenerator m_crownRandom; // apart from m_random, so that crowns leave its stories alone
    int m_newGames = 0;  // new games that reached a server, numbered in that order
    bool m_noCtcp = false;
    bool m_moderated = false;
    qint64 m_lastFault = 0;
    Outcome m_outcome;
};
