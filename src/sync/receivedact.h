#pragma once

#include "sync/boardstate.h"
#include "sync/gamemessages.h"

#include <QByteArray>

#include <optional>

// What a received game message is to the board state that merges: the act it carries, with its
// stamp read against the state's clock.
//
//   move, crown               stamped when it carries a version; in the game it names, or, from
//                             a copy that names none (one that counts versions), in the game the
//                             state shows; without a version it is unstamped and goes on top
//   positions to the room     an opening, stamped when it carries a version, with its crowns
//                             (none when it carries none, as a new game from an older copy)
//   anything else             no act (an answer to a request is merged as a whole state)
//
// The tiebreak of a received act is its sender's, taken from the line's prefix.
//
// @code
//   const quint16 sender = ReceivedAct::tiebreak(foldedNick);
//   if (const auto act = ReceivedAct::of(GameMessages::classify(data), toRoom, state, sender))
//       state.take(*act);
// @endcode
namespace ReceivedAct {

// A member's tiebreak: FNV-1a over its nickname as the server folds it (CASEMAPPING), folded to
// 16 bits, so that every copy reckons the same one from the prefix of the same line.
quint16 tiebreak(const QByteArray &foldedNick);

std::optional<BoardAct> of(const GameMessages::Received &received, bool toRoom, const BoardState &state,
                           quint16 sender);

} // namespace ReceivedAct
