/*
 * Turns a connection state code into a fixed look, in which exactly one of the three button flags
 * is true, so that entering, cancelling and leaving are not offered together.
 */
#include "shell/connectionlook.h"

#include "room/data/chatcodes.h"
#include "toolkit/namedcolours.h"

#include <QCoreApplication>

std::optional<ConnectionLook> connectionLook(qint16 state)
{
    switch (state) {
    case ChatState::Disconnected:
        return ConnectionLook{true, false, false,
                              QCoreApplication::translate("ConnectionLook", "Disconnected"),
                              OleColor::StateRed};
    case ChatState::Connecting:
        return ConnectionLook{false, true, false,
                              QCoreApplication::translate("ConnectionLook", "Connecting..."),
                              OleColor::StateOrange};
    case ChatState::Connected:
        return ConnectionLook{false, false, true,
                              QCoreApplication::translate("ConnectionLook", "Connected"),
                              OleColor::StateGreen};
    // An empty result differs from a default ConnectionLook, which would switch off all three
    // buttons and blank the caption.
    default:
        return std::nullopt;
    }
}
