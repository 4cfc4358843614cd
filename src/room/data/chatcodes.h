#pragma once

#include <QString>

// The numbers and fixed texts that cross the chat control's boundary, each defined here and
// nowhere else: the session reports them, the chat control passes them on, the main window and the
// tests read them.

// Connection state, as StateChanged and ConnectionState report it.
namespace ChatState {
enum : qint16 { Disconnected = 1, Connecting = 2, Connected = 3 };
}

// Where a data value went: SendData's scope argument and DataReceived's third value.
namespace DataScope {
enum : qint16 { Room = 0, Participant = 1 };
}

// SetParticipantMode(participant, kind, mode).
namespace ParticipantMode {
enum Kind : qint16 { Whispers = 2, Ignore = 4 };
enum : qint16 { Off = 0, RefuseWhispers = 8, Ignored = 16 };
}

// Participant arguments that name no identifier.
namespace ParticipantRef {
enum : qint32 {
    Selected = -1, // the member selected in the pane's participant list
    ByAlias = 0,   // the participant named by the alias argument
    WholeRoom = -1 // SendData's recipient for the whole room
};
}

// Data values sent with SendData that the chat control still checks for delivery: DataRefused comes
// for none older than the last this many.
namespace DataDelivery {
constexpr int MaxAwaiting = 64;
}

// The fixed arguments the program gives EnterRoom after the room path, password and alias:
//   chat->EnterRoom(path, QString(), alias, EnterRoomArgs::access(), EnterRoomArgs::Flags,
//                   EnterRoomArgs::Mode);
namespace EnterRoomArgs {
inline constexpr char Access[] = "ANON;ALL";
inline QString access() { return QString::fromLatin1(Access); }
enum : qint16 { Flags = 1, Mode = 2 };
}
