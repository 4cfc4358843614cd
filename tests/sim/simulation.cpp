#include "simulation.h"

#include "board/boardgeometry.h"
#include "room/data/chatcodes.h"
#include "sync/gamemessages.h"
#include "sync/table.h"
#include "sync/tableroom.h"

#include <algorithm>
#include <map>

namespace {
enum class Role { Player, Watcher, Lurker, Hostile };
constexpr qint64 kConcurrentMs = 3000; // moves of one piece this close are concurrent
}

struct Simulation::Server
{
    int parent = -1;         // the tree: the link to the parent is this server's
    qint64 delay = 10;       // of the link to the parent, each way
    bool up = true;          // the link to the parent
    quint64 epoch = 0;       // a split loses what was on the link
    qint64 freeUp = 0, freeDown = 0;
    qint64 downUntil = 0;    // restarting: refuses connections
};

struct Simulation::RoomMove
{
    qint64 atMs = 0;
    int copy = 0;
    Pieces::Piece piece;
    PiecePlace place;
    bool duringSplit = false;
    bool answerOnly = false; // a hostile answer: it may stand, or the room may heal past it
    // Made before a new game that the room had already reached its mover: the move belongs to
    // the game before, and the new game may stand over it.
    bool crossedNewGame = false;
    // The moves of this piece that its mover's board had taken when it sent this one (indices in
    // m_roomMoves): a move stands over those, and is concurrent with the others.
    std::vector<size_t> after;
};

// What a line carries besides its data, for the properties: which room moves a board holds.
struct Simulation::Carried
{
    size_t first = 0; // the line's own room moves, from here (a move one, a new game 24)
    size_t count = 0;
    int game = 0;     // the latest new game its sender's board had taken
    std::shared_ptr<const std::set<size_t>> knew; // positions: the room moves its board held
};

struct Simulation::Copy
{
    int index = 0;
    Role role = Role::Watcher;
    Pieces::Colour colour = Pieces::White;
    int server = 0;
    qint64 delay = 20;
    qint64 stallUntil = 0;
    bool member = false;    // in the room, as the servers see it
    bool gone = false;      // left for good
    bool everEntered = false;
    qint16 state = ChatState::Disconnected;
    qint32 id = 0;
    quint64 joinOrder = 0;
    quint64 epoch = 0;
    qint64 freeUp = 0, freeDown = 0;
    bool knowsNoCtcp = false;
    struct InFlight
    {
        qint32 recipient;
        DataValue data;
    };
    std::map<quint64, InFlight> inFlight;
    quint64 nextLine = 0;
    std::vector<InFlight> unsent; // not yet written at a cut: sent again after the entry
    std::unique_ptr<Room> room;
    std::unique_ptr<Table> table;
    std::vector<qint64> notices;
    struct OfflineMove
    {
        qint64 atMs;
        Pieces::Piece piece;
        PiecePlace place;
    };
    std::vector<OfflineMove> offlineMoves;
    std::vector<qint64> entries; // when the copy was in the room again, each time
    qint64 sent = 0, received = 0;
    int gamesSeen = 0; // the latest new game this copy's board has taken (Simulation::m_newGames)
    std::set<size_t> seen; // the room moves (indices in m_roomMoves) this copy's board has taken

    bool honest() const { return role == Role::Player || role == Role::Watcher; }
};

class Simulation::Room : public TableRoom
{
public:
    Room(Simulation &sim, Copy &copy)
        : m_sim(sim)
        , m_copy(copy)
    {
    }
    std::optional<qint16> connectionState() const override { return m_copy.state; }
    std::optional<qint32> ownMember() const override
    {
        return m_copy.state == ChatState::Connected ? std::optional<qint32>(m_copy.id) : std::nullopt;
    }
    QString gameDataBlockedReason() const override
    {
        return m_copy.knowsNoCtcp ? QStringLiteral("The room refuses CTCP (+C).") : QString();
    }
    bool send(qint32 recipient, const DataValue &data) override { return m_sim.send(m_copy, recipient, data); }

private:
    Simulation &m_sim;
    Copy &m_copy;
};

Simulation::Simulation(quint32 seed)
    : Simulation(seed, Options())
{
}

Simulation::Simulation(quint32 seed, Options options)
    : m_random(seed)
    , m_options(options)
    , m_crownRandom(seed ^ 0x6b696e67u)
{
    for (int s = 0; s < m_options.servers; ++s) {
        auto server = std::make_unique<Server>();
        server->parent = s == 0 ? -1 : (s - 1) / 2;
        server->delay = m_random.bounded(5, 80);
        m_servers.push_back(std::move(server));
    }
    auto addCopy = [this](Role role) {
        auto c = std::make_unique<Copy>();
        c->index = int(m_copies.size());
        c->role = role;
        c->server = int(m_random.bounded(m_options.servers));
        c->delay = m_random.bounded(2, 120);
        c->room = std::make_unique<Room>(*this, *c);
        if (c->honest()) {
            c->table = std::make_unique<Table>(*c->room, m_clock);
            c->table->setUpBoard();
            Copy *raw = c.get();
            QObject::connect(c->table.get(), &Table::notice, [this, raw](const QString &text) {
                raw->notices.push_back(m_clock.nowMs());
                note(QStringLiteral("copy %1 notice: %2").arg(raw->index).arg(text));
            });
        }
        m_copies.push_back(std::move(c));
        return m_copies.back().get();
    };
    if (m_options.lurker)
        addCopy(Role::Lurker); // first in the room
    addCopy(Role::Player)->colour = Pieces::White;
    addCopy(Role::Player)->colour = Pieces::Black;
    for (int w = 0; w < m_options.watchers; ++w)
        addCopy(Role::Watcher);
    if (m_options.hostile)
        addCopy(Role::Hostile);
}

Simulation::~Simulation() = default;

void Simulation::note(const QString &line)
{
    m_outcome.log.append(QStringLiteral("%1 ms: %2").arg(m_clock.nowMs()).arg(line));
}

void Simulation::trace(const Copy &c, const QString &what, const DataValue &data)
{
    if (!m_options.trace)
        return;
    using Kind = GameMessages::Received::Kind;
    const GameMessages::Received read = GameMessages::classify(data);
    QString text;
    switch (read.kind) {
    case Kind::Move:
        text = QStringLiteral("move %1 %2 to %3,%4").arg(read.move.colour).arg(read.move.index)
                   .arg(read.move.place.left).arg(read.move.place.top);
        break;
    case Kind::Positions:
        text = QStringLiteral("positions %1").arg(BoardVersion::digest(read.positions));
        break;
    case Kind::Request:
        text = QStringLiteral("request");
        break;
    case Kind::Announcement:
        text = QStringLiteral("announcement");
        break;
    case Kind::Ignored:
        text = QStringLiteral("ignored data");
        break;
    }
    if (read.stamp)
        text += QStringLiteral(" [%1/%2]").arg(read.stamp->version).arg(read.stamp->digest);
    QString board;
    if (c.table)
        board = QStringLiteral(" (board %1/%2)").arg(c.table->stamp().version).arg(c.table->stamp().digest);
    note(QStringLiteral("copy %1 %2 %3%4").arg(c.index).arg(what, text, board));
}

// ---- The network ----

bool Simulation::linked(int a, int b) const
{
    for (int s = a; s != b;) {
        const int next = nextHop(s, b);
        const int child = m_servers[size_t(s)]->parent == next ? s : next;
        if (!m_servers[size_t(child)]->up)
            return false;
        s = next;
    }
    return true;
}

int Simulation::nextHop(int from, int to) const
{
    // Down towards `to` when it lies below `from`, up otherwise.
    for (int s = to; s != -1; s = m_servers[size_t(s)]->parent) {
        if (m_servers[size_t(s)]->parent == from)
            return s;
    }
    return m_servers[size_t(from)]->parent;
}

void Simulation::overConnection(Copy &c, qint64 &free, std::function<void()> f)
{
    // First in, first out: nothing arrives before what left earlier the same way.
    const qint64 at = std::max({m_clock.nowMs() + c.delay, free, c.stallUntil});
    free = at;
    const quint64 epoch = c.epoch;
    m_clock.after(at - m_clock.nowMs(), [&c, epoch, f = std::move(f)] {
        if (c.epoch == epoch) // the connection it was on is still up
            f();
    });
}

void Simulation::toServer(Copy &c, std::function<void()> f)
{
    overConnection(c, c.freeUp, std::move(f));
}

void Simulation::toCopy(Copy &c, std::function<void()> f)
{
    overConnection(c, c.freeDown, std::move(f));
}

void Simulation::overLink(int from, int to, std::function<void()> f)
{
    const bool up = m_servers[size_t(from)]->parent == to;
    Server &link = *m_servers[size_t(up ? from : to)];
    qint64 &free = up ? link.freeUp : link.freeDown;
    const qint64 at = std::max(m_clock.nowMs() + link.delay, free);
    free = at;
    const quint64 epoch = link.epoch;
    m_clock.after(at - m_clock.nowMs(), [&link, epoch, f = std::move(f)] {
        if (link.epoch == epoch && link.up)
            f();
    });
}

bool Simulation::send(Copy &c, qint32 recipient, const DataValue &data)
{
    if (c.state != ChatState::Connected || (recipient == ParticipantRef::WholeRoom && c.knowsNoCtcp))
        return false;
    ++c.sent;
    const quint64 line = c.nextLine++;
    c.inFlight[line] = {recipient, data};
    const qint32 senderId = c.id;
    // What the board held as the line left: a move stands over the moves of its piece that
    // its mover had seen, and positions hold what their sender had seen.
    std::vector<size_t> after;
    std::shared_ptr<const std::set<size_t>> knew;
    {
        const GameMessages::Received read = GameMessages::classify(data);
        if (read.kind == GameMessages::Received::Kind::Move) {
            for (size_t seen : c.seen)
                if (m_roomMoves[seen].piece == read.move.piece())
                    after.push_back(seen);
        } else if (read.kind == GameMessages::Received::Kind::Positions) {
            knew = std::make_shared<const std::set<size_t>>(c.seen);
        }
    }
    trace(c, recipient == ParticipantRef::WholeRoom ? QStringLiteral("sends the room")
                                                    : QStringLiteral("sends %1").arg(recipient), data);
    toServer(c, [this, &c, line, recipient, data, senderId, after, knew] {
        c.inFlight.erase(line);
        const bool toRoom = recipient == ParticipantRef::WholeRoom;
        if (toRoom && (m_noCtcp || m_moderated)) {
            const QString reason = m_noCtcp ? QStringLiteral("+C") : QStringLiteral("+m");
            note(QStringLiteral("server refuses copy %1's data (%2)").arg(c.index).arg(reason));
            toCopy(c, [this, &c, data, reason] {
                if (c.table)
                    c.table->refused(ParticipantRef::WholeRoom, data, reason);
                trace(c, QStringLiteral("hears refused:"), data);
            });
            return;
        }
        const GameMessages::Received read = GameMessages::classify(data);
        bool split = false;
        for (const auto &s : m_servers)
            split = split || !s->up;
        Carried carried{m_roomMoves.size(), 0, c.gamesSeen, knew}; // an answer: what its board holds
        if (toRoom && read.kind == GameMessages::Received::Kind::Move) {
            m_roomMoves.push_back({m_clock.nowMs(), c.index, read.move.piece(), read.move.place, split,
                                   false, c.gamesSeen < m_newGames, after});
            carried.count = 1;
        } else if (toRoom && read.kind == GameMessages::Received::Kind::Positions) {
            carried.game = c.gamesSeen = ++m_newGames;
            for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
                for (int i = 0; i < Pieces::PerColour; ++i)
                    m_roomMoves.push_back({m_clock.nowMs(), c.index, {colour, i},
                                           read.positions.at(colour, i), split});
            carried.count = size_t(Pieces::Count);
        }
        for (size_t m = carried.first; m < carried.first + carried.count; ++m)
            c.seen.insert(m);
        deliver(c.server, -1, c.index, senderId, data, recipient, carried);
    });
    return true;
}

void Simulation::deliver(int server, int cameFrom, int senderCopy, qint32 senderId,
                         const DataValue &data, qint32 recipient, const Carried &carried)
{
    const bool toRoom = recipient == ParticipantRef::WholeRoom;
    int recipientServer = -1;
    for (const auto &d : m_copies) {
        if (!d->member || d->server != server || d->index == senderCopy)
            continue;
        if (!toRoom && d->id != recipient)
            continue;
        Copy &to = *d;
        const bool fromHostile = m_copies[size_t(senderCopy)]->role == Role::Hostile;
        toCopy(to, [this, &to, senderId, senderCopy, data, toRoom, recipient, fromHostile, carried] {
            if (!to.table || (!toRoom && to.id != recipient))
                return;
            ++to.received;
            const GameMessages::Received read = GameMessages::classify(data);
            if (read.kind == GameMessages::Received::Kind::Positions && !fromHostile
                && (toRoom || to.table->keeper().expectsAnswerFrom(senderId))) {
                to.gamesSeen = std::max(to.gamesSeen, carried.game);
                if (carried.knew)
                    to.seen.insert(carried.knew->begin(), carried.knew->end());
            }
            for (size_t m = carried.first; m < carried.first + carried.count; ++m)
                to.seen.insert(m);
            if (fromHostile && !toRoom && read.kind == GameMessages::Received::Kind::Positions
                && to.table->keeper().expectsAnswerFrom(senderId)) {
                // A hostile answer to a request of ours changes no more than its positions to
                // the whole room could: it counts as such.
                for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
                    for (int i = 0; i < Pieces::PerColour; ++i)
                        m_roomMoves.push_back({m_clock.nowMs(), senderCopy, {colour, i},
                                               read.positions.at(colour, i), false, true});
            }
            to.table->received(senderId, data, toRoom ? Table::Addressed::ToRoom : Table::Addressed::ToUs);
            trace(to, QStringLiteral("got from %1:").arg(senderId), data);
        });
    }
    if (!toRoom) {
        for (const auto &d : m_copies)
            if (d->member && d->id == recipient)
                recipientServer = d->server;
        if (recipientServer < 0 || recipientServer == server)
            return;
    }
    for (int n = 0; n < int(m_servers.size()); ++n) {
        const bool neighbour = m_servers[size_t(n)]->parent == server || m_servers[size_t(server)]->parent == n;
        if (!neighbour || n == cameFrom || (!toRoom && nextHop(server, recipientServer) != n))
            continue;
        overLink(server, n, [=] { deliver(n, server, senderCopy, senderId, data, recipient, carried); });
    }
}

void Simulation::membership(int server, int cameFrom, int copy, qint32 id, bool joined)
{
    for (const auto &d : m_copies) {
        if (!d->member || d->server != server || d->index == copy)
            continue;
        Copy &to = *d;
        toCopy(to, [&to, id, joined] {
            if (!to.table)
                return;
            if (joined)
                to.table->memberJoined(id);
            else
                to.table->memberLeft(id);
        });
    }
    for (int n = 0; n < int(m_servers.size()); ++n) {
        const bool neighbour = m_servers[size_t(n)]->parent == server || m_servers[size_t(server)]->parent == n;
        if (neighbour && n != cameFrom)
            overLink(server, n, [=] { membership(n, server, copy, id, joined); });
    }
}

// ---- Members ----

void Simulation::enter(Copy &c)
{
    if (c.gone)
        return;
    c.state = ChatState::Connecting;
    toServer(c, [this, &c] {
        Server &server = *m_servers[size_t(c.server)];
        if (server.downUntil > m_clock.nowMs()) {
            m_clock.after(server.downUntil - m_clock.nowMs() + m_random.bounded(500, 3000),
                          [this, &c] { enter(c); });
            return;
        }
        c.member = true;
        c.id = m_nextId++;
        c.joinOrder = ++m_joins;
        std::vector<Copy *> present;
        for (const auto &d : m_copies)
            if (d->member && linked(c.server, d->server))
                present.push_back(d.get());
        std::sort(present.begin(), present.end(),
                  [](const Copy *a, const Copy *b) { return a->joinOrder < b->joinOrder; });
        std::vector<qint32> ids;
        for (const Copy *d : present)
            ids.push_back(d->id);
        const bool noCtcp = m_noCtcp;
        membership(c.server, -1, c.index, c.id, true);
        toCopy(c, [this, &c, ids, noCtcp] {
            note(QStringLiteral("copy %1 enters as %2").arg(c.index).arg(c.id));
            c.entries.push_back(m_clock.nowMs());
            c.state = ChatState::Connected;
            c.knowsNoCtcp = noCtcp;
            if (!c.table)
                return;
            c.table->entryReset();
            for (qint32 id : ids)
                c.table->memberJoined(id);
            c.table->roomEntered(qint32(ids.size()));
            // What had not left at the cut goes now (game data to the room only).
            std::vector<Copy::InFlight> unsent = std::exchange(c.unsent, {});
            for (const Copy::InFlight &line : unsent)
                send(c, line.recipient, line.data);
        });
    });
}

void Simulation::cut(Copy &c, bool restartOfServer)
{
    if (!c.member)
        return;
    note(QStringLiteral("copy %1's link is cut%2").arg(c.index).arg(restartOfServer ? " (server restart)" : ""));
    ++c.epoch;
    c.member = false;
    // Lines the link had not written yet go again after the entry; those on the wire are lost.
    for (const auto &[line, inFlight] : c.inFlight)
        if (inFlight.recipient == ParticipantRef::WholeRoom && m_random.bounded(2) == 0)
            c.unsent.push_back(inFlight);
    c.inFlight.clear();
    c.state = ChatState::Connecting;
    c.freeUp = c.freeDown = m_clock.nowMs();
    membership(c.server, -1, c.index, c.id, false);
    m_clock.after(m_random.bounded(1000, 4000), [this, &c] { enter(c); });
}

std::vector<std::pair<Simulation::Copy *, std::vector<qint32>>> Simulation::apartWithout(int child)
{
    // For each member, the members that this link alone joins it to.
    Server &link = *m_servers[size_t(child)];
    const bool up = link.up;
    std::vector<Copy *> members;
    for (const auto &d : m_copies)
        if (d->member)
            members.push_back(d.get());
    std::vector<std::pair<Copy *, std::vector<qint32>>> apart;
    for (Copy *d : members) {
        std::vector<qint32> others;
        for (Copy *o : members) {
            link.up = true;
            const bool joined = linked(d->server, o->server);
            link.up = false;
            if (o != d && joined && !linked(d->server, o->server))
                others.push_back(o->id);
        }
        if (!others.empty())
            apart.emplace_back(d, others);
    }
    link.up = up;
    return apart;
}

void Simulation::split(int child)
{
    Server &link = *m_servers[size_t(child)];
    if (!link.up)
        return;
    note(QStringLiteral("netsplit between server %1 and %2").arg(child).arg(link.parent));
    const auto lost = apartWithout(child);
    link.up = false;
    ++link.epoch;
    for (const auto &[d, others] : lost) {
        Copy &to = *d;
        toCopy(to, [&to, others = others] {
            if (!to.table)
                return;
            to.table->netsplitBegan();
            for (qint32 id : others)
                to.table->memberLeft(id);
        });
    }
    m_clock.after(m_random.bounded(2000, 15000), [this, child] { heal(child); });
}

void Simulation::heal(int child)
{
    Server &link = *m_servers[size_t(child)];
    if (link.up)
        return;
    note(QStringLiteral("netsplit heals between server %1 and %2").arg(child).arg(link.parent));
    const auto back = apartWithout(child);
    link.up = true;
    m_lastFault = m_clock.nowMs();
    for (const auto &[d, others] : back) {
        Copy &to = *d;
        toCopy(to, [&to, others = others] {
            if (!to.table)
                return;
            for (qint32 id : others)
                to.table->memberJoined(id);
            to.table->netsplitHealed();
        });
    }
}

void Simulation::setMode(char mode, bool on)
{
    note(QStringLiteral("%1%2 on the room").arg(on ? '+' : '-').arg(mode));
    if (mode == 'C')
        m_noCtcp = on;
    else
        m_moderated = on;
    if (mode != 'C')
        return;
    for (const auto &d : m_copies) {
        if (!d->member)
            continue;
        Copy &to = *d;
        toCopy(to, [&to, on] {
            to.knowsNoCtcp = on;
            if (!on && to.table)
                to.table->gameDataAllowed();
        });
    }
}

void Simulation::hostileAct()
{
    Copy *hostile = nullptr;
    std::vector<Copy *> honest;
    for (const auto &d : m_copies) {
        if (d->role == Role::Hostile && d->member)
            hostile = d.get();
        if (d->honest() && d->member)
            honest.push_back(d.get());
    }
    if (!hostile || honest.empty())
        return;
    // The hostile member has no board of its own: it sends what it likes, in its own state.
    hostile->state = ChatState::Connected;
    Copy *target = honest[size_t(m_random.bounded(int(honest.size())))];
    const BoardStamp stamp{quint16(m_random.bounded(65536)), quint16(m_random.bounded(65536))};
    switch (m_random.bounded(4)) {
    case 0:
        note(QStringLiteral("hostile announces %1").arg(stamp.version));
        send(*hostile, ParticipantRef::WholeRoom, GameMessages::announcement(stamp));
        break;
    case 1: {
        note(QStringLiteral("hostile sends copy %1 unasked positions").arg(target->index));
        Positions p = BoardGeometry::startingLayout();
        std::swap(p.at(Pieces::Black, 0), p.at(Pieces::White, 0));
        send(*hostile, target->id, GameMessages::positionsMessage(p, stamp));
        break;
    }
    case 2:
        note(QStringLiteral("hostile floods copy %1 with requests").arg(target->index));
        for (int i = 0; i < 30; ++i)
            send(*hostile, target->id, GameMessages::positionsRequest());
        break;
    default:
        note(QStringLiteral("hostile asks the room for positions"));
        send(*hostile, ParticipantRef::WholeRoom, GameMessages::positionsRequest());
        break;
    }
}

void Simulation::playerMove(Copy &c)
{
    if (c.gone || !c.table)
        return;
    if (m_options.crowns && m_crownRandom.bounded(10) == 0) {
        // Now and then a player crowns one of its pieces, or takes the crown off.
        const int index = int(m_crownRandom.bounded(Pieces::PerColour));
        const Pieces::Piece piece{c.colour, index};
        const bool crowned = !c.table->crowns().has(piece);
        const Table::Drop drop = c.table->crown(piece, crowned);
        note(QStringLiteral("copy %1 crowns %2 %3: %4 %5")
                 .arg(c.index).arg(c.colour).arg(index).arg(crowned).arg(int(drop)));
        return;
    }
    const int index = int(m_random.bounded(Pieces::PerColour));
    int row = 0, column = 0;
    if (m_random.bounded(8) == 0) {
        column = 8 + int(m_random.bounded(4)); // to a dead area
        row = int(m_random.bounded(BoardGeometry::BoardCells));
    } else {
        row = int(m_random.bounded(BoardGeometry::BoardCells));
        column = 2 * int(m_random.bounded(4)) + (row % 2);
    }
    using namespace BoardGeometry;
    const auto placement = snapDrop((column + 0.5) * CellTwips, (row + 0.5) * CellTwips, PictureLeft,
                                    PictureTop, PieceTwips, PieceTwips);
    const PiecePlace place = GameMessages::toPlace(float(placement->left), float(placement->top));
    const Pieces::Piece piece{c.colour, index};
    const Table::Drop drop = c.table->drop(piece, place);
    note(QStringLiteral("copy %1 moves %2 %3 to %4,%5: %6")
             .arg(c.index).arg(c.colour).arg(index).arg(row).arg(column).arg(int(drop)));
    if (drop == Table::Drop::Placed && c.everEntered)
        c.offlineMoves.push_back({m_clock.nowMs(), piece, place});
}

void Simulation::fault()
{
    std::vector<Copy *> honest;
    for (const auto &d : m_copies)
        if (d->honest() && d->member)
            honest.push_back(d.get());
    const int kind = int(m_random.bounded(m_options.linkFaultsOnly ? 45 : 100));
    ++m_outcome.faults;
    m_lastFault = m_clock.nowMs();
    if (kind < 30 && !honest.empty()) {
        cut(*honest[size_t(m_random.bounded(int(honest.size())))], false);
    } else if (kind < 45 && !honest.empty()) {
        Copy &c = *honest[size_t(m_random.bounded(int(honest.size())))];
        c.stallUntil = m_clock.nowMs() + m_random.bounded(2000, 8000);
        note(QStringLiteral("copy %1's link stalls").arg(c.index));
    } else if (kind < 50) {
        const int s = int(m_random.bounded(int(m_servers.size())));
        note(QStringLiteral("server %1 restarts").arg(s));
        m_servers[size_t(s)]->downUntil = m_clock.nowMs() + 3000;
        for (const auto &d : m_copies)
            if (d->server == s)
                cut(*d, true);
    } else if (kind < 65 && m_servers.size() > 1) {
        split(1 + int(m_random.bounded(int(m_servers.size()) - 1)));
    } else if (kind < 73) {
        // The mode set now is the one lifted later, whatever else the room has set meanwhile.
        const char mode = m_random.bounded(2) ? 'C' : 'm';
        setMode(mode, true);
        m_clock.after(m_random.bounded(2000, 10000), [this, mode] {
            setMode(mode, false);
            m_lastFault = m_clock.nowMs();
        });
    } else if (kind < 78) {
        note(QStringLiteral("a watcher comes late"));
        auto c = std::make_unique<Copy>();
        c->index = int(m_copies.size());
        c->server = int(m_random.bounded(int(m_servers.size())));
        c->delay = m_random.bounded(2, 120);
        c->room = std::make_unique<Room>(*this, *c);
        c->table = std::make_unique<Table>(*c->room, m_clock);
        c->table->setUpBoard();
        Copy *raw = c.get();
        m_copies.push_back(std::move(c));
        raw->table->userEntry();
        raw->everEntered = true;
        enter(*raw);
    } else if (kind < 83) {
        for (Copy *c : honest) {
            if (c->role != Role::Watcher)
                continue;
            note(QStringLiteral("copy %1 leaves for good").arg(c->index));
            c->gone = true;
            ++c->epoch;
            c->member = false;
            c->state = ChatState::Disconnected;
            membership(c->server, -1, c->index, c->id, false);
            break;
        }
    } else {
        hostileAct();
    }
}

// ---- The properties ----

bool Simulation::agree() const
{
    const Table *first = nullptr;
    for (const auto &d : m_copies) {
        if (!d->honest() || d->gone)
            continue;
        if (d->state != ChatState::Connected)
            return false;
        if (!first)
            first = d->table.get();
        else if (d->table->board() != first->board() || d->table->crowns() != first->crowns())
            return false;
    }
    return true;
}

QString Simulation::checkNothingLost() const
{
    Positions expected = BoardGeometry::startingLayout();
    // In the order they reached a server: each is noted as it arrives.
    const std::vector<RoomMove> &moves = m_roomMoves;
    for (const RoomMove &m : moves)
        if (!m.answerOnly)
            expected.at(m.piece.colour, m.piece.index) = m.place;
    const Copy *witness = nullptr;
    for (const auto &d : m_copies)
        if (d->honest() && !d->gone)
            witness = d.get();
    if (!witness)
        return {};
    const Positions &board = witness->table->board();
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White}) {
        for (int i = 0; i < Pieces::PerColour; ++i) {
            const PiecePlace shown = board.at(colour, i);
            if (shown == expected.at(colour, i))
                continue;
            // Moves of the piece close together, or made while the room was split, were seen in
            // different orders: any of them may stand.
            // A move that crossed a new game may stand, or the new game over it: the copies
            // cannot tell which reached the room first, and the new game is the one they keep.
            qint64 last = -1;
            for (const RoomMove &m : moves)
                if (m.piece == Pieces::Piece{colour, i} && !m.answerOnly && !m.crossedNewGame)
                    last = m.atMs;
            // Nor can they tell moves apart that were made without seeing each other: each of
            // them that no later move was made on top of may stand (two copies that moved the
            // same piece at once, one of them on a link that stalled).
            const auto standsLast = [&moves](size_t at) {
                for (size_t later = at + 1; later < moves.size(); ++later) {
                    const RoomMove &m = moves[later];
                    if (m.piece == moves[at].piece && !m.answerOnly
                        && (m.copy == moves[at].copy
                            || std::find(m.after.begin(), m.after.end(), at) != m.after.end()))
                        return false;
                }
                return true;
            };
            bool candidate = false;
            for (size_t at = 0; at < moves.size(); ++at) {
                const RoomMove &m = moves[at];
                if (m.piece == Pieces::Piece{colour, i} && m.place == shown
                    && (m.atMs >= last - kConcurrentMs || m.duringSplit || m.answerOnly || m.crossedNewGame
                        || standsLast(at)))
                    candidate = true;
            }
            if (!candidate) {
                QStringList seen;
                for (const RoomMove &m : moves)
                    if (m.piece == Pieces::Piece{colour, i})
                        seen << QStringLiteral("%1 ms copy %2 to %3,%4").arg(m.atMs).arg(m.copy).arg(m.place.left).arg(m.place.top);
                return QStringLiteral("piece %1 %2 stands at %3,%4; the room's last move put it at %5,%6 (%7)")
                    .arg(colour).arg(i).arg(shown.left).arg(shown.top)
                    .arg(expected.at(colour, i).left).arg(expected.at(colour, i).top).arg(seen.join(QStringLiteral("; ")));
            }
        }
    }
    for (const auto &d : m_copies) {
        for (const Copy::OfflineMove &m : d->offlineMoves) {
            bool reached = false;
            for (const RoomMove &r : m_roomMoves)
                // The move itself (or the same move by another member), or a later move of ours
                // of the same piece that took it on.
                reached = reached
                    || (r.piece == m.piece && (r.copy == d->index || r.place == m.place) && r.atMs >= m.atMs);
            // Or the room's board already had the piece where the move put it, at the end or when
            // the copy came back: a "move" to where the piece stands needs neither.
            reached = reached || board.at(m.piece.colour, m.piece.index) == m.place;
            const auto back = std::upper_bound(d->entries.begin(), d->entries.end(), m.atMs);
            if (!reached && back != d->entries.end()) {
                PiecePlace roomPlace = BoardGeometry::startingLayout().at(m.piece.colour, m.piece.index);
                for (const RoomMove &r : m_roomMoves)
                    if (r.piece == m.piece && !r.answerOnly && r.atMs <= *back)
                        roomPlace = r.place;
                reached = roomPlace == m.place;
            }
            bool told = false;
            for (qint64 at : d->notices)
                told = told || at >= m.atMs;
            if (!reached && !told && !d->gone)
                return QStringLiteral("copy %1's move of %2 %3 made while cut off at %4 ms neither reached the room nor was taken back with a line")
                    .arg(d->index).arg(m.piece.colour).arg(m.piece.index).arg(m.atMs);
        }
    }
    return {};
}

Simulation::Outcome Simulation::run()
{
    qint64 start = 0;
    for (const auto &c : m_copies) {
        Copy *raw = c.get();
        m_clock.after(start, [this, raw] {
            if (raw->table)
                raw->table->userEntry();
            raw->everEntered = true;
            enter(*raw);
        });
        start += m_random.bounded(50, 400);
    }
    // Players move in turn, now and then both the same piece at once.
    std::vector<Copy *> players;
    for (const auto &c : m_copies)
        if (c->role == Role::Player)
            players.push_back(c.get());
    const qint64 firstMove = start + 2000;
    qint64 at = firstMove;
    for (int m = 0; m < m_options.moves; ++m) {
        at += m_random.bounded(300, int(2 * (m_options.playMs - firstMove) / std::max(1, m_options.moves)));
        Copy *mover = players[size_t(m % 2)];
        const bool same = m_random.bounded(12) == 0;
        const bool newGame = m_random.bounded(40) == 0;
        // Play stops with its time: a move in the last instant would still be on its way when
        // the boards must agree. (Its draws stay, so that the story up to then is the seed's.)
        if (at >= m_options.playMs)
            continue;
        m_clock.after(at, [this, mover, players, same, newGame] {
            if (newGame && mover->table) {
                note(QStringLiteral("copy %1 starts a new game").arg(mover->index));
                mover->table->newGame();
                return;
            }
            playerMove(*mover);
            if (same) {
                Copy *other = players[mover == players[0] ? 1 : 0];
                const Pieces::Colour own = other->colour;
                other->colour = mover->colour;
                playerMove(*other);
                other->colour = own;
            }
        });
    }
    // Faults within the time of play.
    for (qint64 t = firstMove + m_random.bounded(1000, 10000); t < m_options.playMs;
         t += m_random.bounded(3000, 20000))
        m_clock.after(t, [this] { fault(); });

    const qint64 end = m_options.playMs + m_options.settleMs;
    qint64 agreedSince = -1;
    while (m_clock.nowMs() < end) {
        const qint64 step = std::min<qint64>(250, end - m_clock.nowMs());
        m_clock.advance(step);
        if (agree()) {
            if (agreedSince < 0)
                agreedSince = m_clock.nowMs();
        } else {
            agreedSince = -1;
        }
    }
    m_outcome.lastFaultMs = m_lastFault;
    for (const auto &d : m_copies) {
        if (!d->honest())
            continue;
        m_outcome.linesSent += d->sent;
        m_outcome.linesReceived += d->received;
        if (d->sent > 3 * d->received + 60)
            m_outcome.failure = QStringLiteral("copy %1 sent %2 lines for %3 received").arg(d->index).arg(d->sent).arg(d->received);
    }
    if (agreedSince < 0 || !agree()) {
        QStringList boards;
        for (const auto &d : m_copies)
            if (d->honest() && !d->gone)
                boards << QStringLiteral("copy %1 (%2): %3 crowns %4").arg(d->index).arg(d->state)
                              .arg(BoardVersion::digest(d->table->board()))
                              .arg(d->table->crowns().bits(), 6, 16, QLatin1Char('0'));
        m_outcome.failure = QStringLiteral("the boards do not agree %1 s after the last fault: %2")
                                .arg((end - m_lastFault) / 1000).arg(boards.join(QStringLiteral(", ")));
        return m_outcome;
    }
    m_outcome.agreedAfterMs = std::max<qint64>(0, agreedSince - m_lastFault);
    if (m_outcome.failure.isEmpty())
        m_outcome.failure = checkNothingLost();
    return m_outcome;
}
