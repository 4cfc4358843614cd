#pragma once

#include "sync/tableroom.h"

class ChatControl;
class Table;

// The chat control as the game core's room: the core's sends go out through SendData, and the
// control's notifications about the room go straight to the table.
//
// @code
//   ChatControlRoom room(chat);
//   Table table(room);
//   room.feed(&table);
// @endcode
class ChatControlRoom : public TableRoom
{
public:
    explicit ChatControlRoom(ChatControl *chat);

    // Hands the control's notifications to the table, and the table's notices to the pane.
    void feed(Table *table);

    std::optional<qint16> connectionState() const override;
    std::optional<qint32> ownMember() const override;
    QString gameDataBlockedReason() const override;
    bool send(qint32 recipient, const DataValue &data) override;

private:
    ChatControl *m_chat;
};
