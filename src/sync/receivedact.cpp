/*
 * Translates a classified message into an act for the merging board state, leaving the state
 * itself unchanged. The state is asked only to read 16-bit clocks and to name its current game.
 */
#include "sync/receivedact.h"

namespace ReceivedAct {

quint16 tiebreak(const QByteArray &foldedNick)
{
    quint32 hash = 2166136261u;
    // Without the quint8 cast, a byte above 127 would be sign-extended where char is signed, and
    // the hash would differ between platforms.
    for (char byte : foldedNick) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return quint16((hash >> 16) ^ (hash & 0xFFFF));
}

std::optional<BoardAct> of(const GameMessages::Received &received, bool toRoom, const BoardState &state,
                           quint16 sender)
{
    using Kind = GameMessages::Received::Kind;
    BoardAct act;
    act.sender = sender;
    if (received.stamp)
        act.stamp = ActStamp{state.readClock(received.stamp->version), sender};
    switch (received.kind) {
    case Kind::Move:
    case Kind::Crown:
        act.kind = received.kind == Kind::Move ? BoardAct::Kind::Move : BoardAct::Kind::Crown;
        act.piece = received.move.piece();
        act.place = received.move.place;
        act.crowned = received.crowned;
        // The game's tiebreak comes from the message, not from the sender, as another member may
        // have opened that game.
        act.game = received.game ? ActStamp{state.readClock(received.game->clock), received.game->tiebreak}
                                 : state.game();
        return act;
    case Kind::Positions:
        if (!toRoom)
            return std::nullopt;
        act.kind = BoardAct::Kind::Open;
        act.positions = received.positions;
        act.crowns = received.crowns.value_or(Crowns{});
        return act;
    default:
        return std::nullopt;
    }
}

} // namespace ReceivedAct
