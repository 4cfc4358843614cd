#include "sync/boardstate.h"

#include "board/boardgeometry.h"

#include <algorithm>
#include <tuple>

namespace {

// Two registers with one stamp hold one value unless a member sent two acts with one stamp; the
// value then decides, so that every copy still keeps the same one.
auto key(const PiecePlace &place)
{
    return std::make_tuple(place.left, place.top);
}
bool key(bool crowned)
{
    return crowned;
}

template<typename R>
bool greater(const R &a, const R &b)
{
    return std::make_tuple(a.stamp, key(a.value)) > std::make_tuple(b.stamp, key(b.value));
}

// Two openings with one stamp (sent so by one member) are told apart by their layout.
bool greaterLayout(const Positions &a, Crowns ac, const Positions &b, Crowns bc)
{
    for (int i = 0; i < Pieces::Count; ++i) {
        const auto ka = key(a.all()[size_t(i)]);
        const auto kb = key(b.all()[size_t(i)]);
        if (ka != kb)
            return ka > kb;
    }
    return ac.bits() > bc.bits();
}

} // namespace

BoardState::BoardState(const Positions &opening, Crowns crowns)
{
    m_game.positions = opening;
    m_game.crowns = crowns;
}

Positions BoardState::positions() const
{
    Positions positions = m_game.positions;
    for (int slot = 0; slot < Pieces::Count; ++slot) {
        const Register<PiecePlace> &r = m_registers.places[size_t(slot)];
        if (r.stamp.isAct())
            positions.all()[size_t(slot)] = r.value;
    }
    return positions;
}

Crowns BoardState::crowns() const
{
    Crowns crowns = m_game.crowns;
    const Positions places = positions();
    for (int colour : {Pieces::Black, Pieces::White}) {
        for (int index = 0; index < Pieces::PerColour; ++index) {
            const Pieces::Piece piece{Pieces::Colour(colour), index};
            const Register<bool> &r = m_registers.crowns[size_t(Pieces::slotOf(piece))];
            if (r.stamp.isAct())
                crowns.set(piece, r.value);
            const PiecePlace &at = places.at(piece.colour, index);
            if (!BoardGeometry::standsOnBoard(at.left, at.top))
                crowns.set(piece, false);
        }
    }
    return crowns;
}

ActStamp BoardState::placeStamp(Pieces::Piece piece) const
{
    const ActStamp stamp = m_registers.places[size_t(Pieces::slotOf(piece))].stamp;
    return stamp.isAct() ? stamp : m_game.stamp;
}

BoardAct BoardState::ownAct(BoardAct::Kind kind, Pieces::Piece piece, quint16 member) const
{
    BoardAct act;
    act.kind = kind;
    act.stamp = ActStamp{m_clock + 1, member};
    act.game = m_game.stamp;
    act.sender = member;
    act.piece = piece;
    return act;
}

BoardAct BoardState::move(Pieces::Piece piece, PiecePlace place, quint16 member)
{
    BoardAct act = ownAct(BoardAct::Kind::Move, piece, member);
    act.place = place;
    take(act);
    return act;
}

BoardAct BoardState::crown(Pieces::Piece piece, bool crowned, quint16 member)
{
    BoardAct act = ownAct(BoardAct::Kind::Crown, piece, member);
    act.crowned = crowned;
    take(act);
    return act;
}

BoardAct BoardState::open(const Positions &positions, Crowns crowns, quint16 member)
{
    BoardAct act;
    act.kind = BoardAct::Kind::Open;
    act.stamp = ActStamp{m_clock + 1, member};
    act.sender = member;
    act.positions = positions;
    act.crowns = crowns;
    take(act);
    return act;
}

BoardState::Taken BoardState::take(const BoardAct &act)
{
    ActStamp stamp;
    BoardAct stamped = act;
    if (act.stamp) {
        stamp = *act.stamp;
        if (!stamp.isAct())
            return Taken::Unchanged;
        quint64 latest = stamp.clock;
        if (act.kind != BoardAct::Kind::Open)
            latest = std::max(latest, act.game.clock);
        if (latest > m_clock + kMaxLead)
            return Taken::TooFarAhead;
    } else {
        // From a copy that sends no stamp: it applies as such copies always applied everything,
        // on top of what this copy has, in the game it shows.
        stamp = ActStamp{m_clock + 1, act.sender};
        stamped.game = m_game.stamp;
    }
    const Positions placesBefore = positions();
    const Crowns crownsBefore = crowns();
    apply(stamped, stamp);
    return positions() != placesBefore || crowns() != crownsBefore ? Taken::Changed : Taken::Unchanged;
}

void BoardState::merge(const BoardState &other)
{
    see(other.m_clock);
    joinGame(other.m_game);
    joinRegisters(other.m_game.stamp, other.m_registers);
    for (const Ahead &ahead : other.m_ahead)
        joinRegisters(ahead.game, ahead.registers);
}

quint64 BoardState::readClock(quint16 wire) const
{
    const qint16 apart = qint16(quint16(wire - quint16(m_clock)));
    if (apart < 0 && quint64(-qint32(apart)) > m_clock)
        return m_clock + quint16(apart); // no clock before 0: read it as ahead
    return quint64(qint64(m_clock) + apart);
}

bool BoardState::apply(const BoardAct &act, ActStamp stamp)
{
    see(stamp.clock);
    if (act.kind == BoardAct::Kind::Open)
        return joinGame({stamp, act.positions, act.crowns});
    see(act.game.clock);
    const size_t slot = size_t(Pieces::slotOf(act.piece));
    Registers delta;
    if (act.kind == BoardAct::Kind::Move) {
        delta.places[slot] = {stamp, act.place};
        if (!BoardGeometry::standsOnBoard(act.place.left, act.place.top))
            delta.crowns[slot] = {stamp, false}; // a king taken off the board is gone
    } else {
        delta.crowns[slot] = {stamp, act.crowned};
    }
    return joinRegisters(act.game, delta);
}

void BoardState::see(quint64 clock)
{
    m_clock = std::max(m_clock, clock);
}

bool BoardState::joinGame(const Game &game)
{
    if (game.stamp < m_game.stamp)
        return false;
    if (game.stamp == m_game.stamp) {
        if (!greaterLayout(game.positions, game.crowns, m_game.positions, m_game.crowns))
            return false;
        m_game.positions = game.positions; // the registers are the stamp's, and stay
        m_game.crowns = game.crowns;
        return true;
    }
    m_game = game;
    m_registers = {};
    // The acts of the new game that came before its opening.
    while (!m_ahead.isEmpty() && m_ahead.first().game <= game.stamp) {
        const Ahead ahead = m_ahead.takeFirst();
        if (ahead.game == game.stamp)
            m_registers = ahead.registers;
    }
    return true;
}

bool BoardState::joinRegisters(ActStamp game, const Registers &registers)
{
    if (game == m_game.stamp)
        return m_registers.join(registers);
    if (game < m_game.stamp)
        return false; // a game the board has left
    auto at = std::lower_bound(m_ahead.begin(), m_ahead.end(), game,
                               [](const Ahead &a, ActStamp g) { return a.game < g; });
    if (at != m_ahead.end() && at->game == game) {
        at->registers.join(registers);
        return false;
    }
    m_ahead.insert(at, Ahead{game, registers});
    // Past the bound, the games furthest ahead go first: a game whose opening was lost on the way
    // is the next one, and acts far ahead of the room come from no honest copy. What is dropped
    // here still stands on the boards of the copies that made it, and comes back in an exchange.
    while (m_ahead.size() > kMaxAhead)
        m_ahead.removeLast();
    return false;
}

bool BoardState::Registers::join(const Registers &other)
{
    bool changed = false;
    for (size_t slot = 0; slot < size_t(Pieces::Count); ++slot) {
        if (greater(other.places[slot], places[slot])) {
            places[slot] = other.places[slot];
            changed = true;
        }
        if (greater(other.crowns[slot], crowns[slot])) {
            crowns[slot] = other.crowns[slot];
            changed = true;
        }
    }
    return changed;
}

bool BoardState::Registers::equals(const Registers &other) const
{
    const auto same = [](const auto &x, const auto &y) { return x.stamp == y.stamp && x.value == y.value; };
    for (size_t slot = 0; slot < size_t(Pieces::Count); ++slot) {
        if (!same(places[slot], other.places[slot]) || !same(crowns[slot], other.crowns[slot]))
            return false;
    }
    return true;
}

bool operator==(const BoardState &a, const BoardState &b)
{
    if (a.m_clock != b.m_clock || a.m_game.stamp != b.m_game.stamp
        || a.m_game.positions != b.m_game.positions || a.m_game.crowns != b.m_game.crowns
        || !a.m_registers.equals(b.m_registers) || a.m_ahead.size() != b.m_ahead.size())
        return false;
    for (qsizetype i = 0; i < a.m_ahead.size(); ++i) {
        if (a.m_ahead[i].game != b.m_ahead[i].game || !a.m_ahead[i].registers.equals(b.m_ahead[i].registers))
            return false;
    }
    return true;
}
