/*
 * Joins a chat control and a table in both directions. Going in, feed() wires the control's
 * signals to the table's methods, reshaping arguments where the two differ; going out, the
 * overrides pass the table's questions and sends to the control. No state is kept here beyond the
 * pointer to the control, so each answer is the control's own at the moment of the call.
 */
#include "shell/chatcontrolroom.h"

#include "room/widgets/chatcontrol.h"
#include "sync/table.h"

ChatControlRoom::ChatControlRoom(ChatControl *chat)
    : m_chat(chat)
{
}

void ChatControlRoom::feed(Table *table)
{
    ChatControl *chat = m_chat;
    QObject::connect(chat, &ChatControl::EntryReset, table, &Table::entryReset);
    QObject::connect(chat, &ChatControl::ParticipantAdded, table,
                     [table](qint32 participant) { table->memberJoined(participant); });
    QObject::connect(chat, &ChatControl::ParticipantRemoved, table, &Table::memberLeft);
    QObject::connect(chat, &ChatControl::RoomEntered, table,
                     [table, chat] { table->roomEntered(chat->ParticipantCount()); });
    QObject::connect(chat, &ChatControl::DataReceived, table,
                     [table](qint32 sender, const DataValue &data, const QVariant &scope) {
                         // A scope that is not valid means the sender's scope is not known, which
                         // is kept apart from a private message; a valid scope other than Room
                         // counts as addressed to us.
                         table->received(sender, data,
                                         !scope.isValid() ? Table::Addressed::Unknown
                                         : scope.toInt() == DataScope::Room ? Table::Addressed::ToRoom
                                                                             : Table::Addressed::ToUs);
                     });
    QObject::connect(chat, &ChatControl::DataRefused, table, &Table::refused);
    QObject::connect(chat, &ChatControl::NetsplitBegan, table, &Table::netsplitBegan);
    QObject::connect(chat, &ChatControl::NetsplitHealed, table, &Table::netsplitHealed);
    // Only the end of a block is passed on; while it lasts, gameDataBlockedReason() can be asked.
    QObject::connect(chat, &ChatControl::GameDataBlockedChanged, table, [table](bool blocked) {
        if (!blocked)
            table->gameDataAllowed();
    });
    QObject::connect(table, &Table::notice, chat, [chat](const QString &text) { chat->ShowNotice(text); });
}

std::optional<qint16> ChatControlRoom::connectionState() const
{
    return m_chat->ConnectionState();
}

std::optional<qint32> ChatControlRoom::ownMember() const
{
    return m_chat->OwnParticipantID();
}

QString ChatControlRoom::gameDataBlockedReason() const
{
    return m_chat->GameDataBlockedReason();
}

bool ChatControlRoom::send(qint32 recipient, const DataValue &data)
{
    // The scope follows from the recipient, so the two cannot contradict each other.
    const qint16 scope = recipient == ParticipantRef::WholeRoom ? DataScope::Room : DataScope::Participant;
    return m_chat->SendData(recipient, scope, data);
}
