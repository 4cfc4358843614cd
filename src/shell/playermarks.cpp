/*
 * Passes the table's seats to the chat control at construction and after each change, and turns an
 * outsider's move into a notice.
 */
#include "shell/playermarks.h"

#include "room/widgets/chatcontrol.h"
#include "sync/table.h"

PlayerMarks::PlayerMarks(Table *table, ChatControl *chat, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_chat(chat)
{
    connect(table, &Table::seatsChanged, this, &PlayerMarks::showPlayers);
    connect(table, &Table::outsiderMoved, this, [this](qint32 member, Pieces::Piece piece) {
        // A member without an alias and one with an empty alias both get the general wording.
        const QString alias = m_chat->ParticipantAlias(member).value_or(QString());
        const QString who = alias.isEmpty() ? tr("A member who does not play") : alias;
        m_chat->ShowNotice(piece.colour == Pieces::Black ? tr("%1 moved a black piece").arg(who)
                                                         : tr("%1 moved a white piece").arg(who));
    });
    showPlayers();
}

void PlayerMarks::showPlayers()
{
    const Seats &seats = m_table->seats();
    // An empty seat is passed as 0.
    m_chat->ShowPlayers(seats.player(Pieces::White).value_or(0), seats.player(Pieces::Black).value_or(0));
}
