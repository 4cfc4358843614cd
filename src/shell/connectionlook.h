#pragma once

#include <QString>

#include <optional>

// How the main window shows a connection state: which room buttons can be used, and the state
// label's caption and colour, which the chat pane takes too.
//
// @code
//   if (const auto look = connectionLook(newState)) {
//       cmdEnterRoom->setEnabled(look->enterRoomEnabled);
//       ...
//   }
// @endcode
struct ConnectionLook
{
    bool enterRoomEnabled = false;
    bool cancelEnteringVisible = false;
    bool exitRoomEnabled = false;
    QString caption;
    quint32 colour = 0; // &H00BBGGRR
};

// The look of ChatState::Disconnected, Connecting and Connected; empty for any other value,
// which leaves the window as it is.
std::optional<ConnectionLook> connectionLook(qint16 state);
