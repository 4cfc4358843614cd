#pragma once

#include <QObject>

class ChatControl;
class Table;

// Who plays and who watches, as the table has seen it, shown in the chat control: the member
// list marks the player of white, the player of black and those who watch (ShowPlayers), and a
// move by a member who plays neither colour gets a line in the pane that names him ("Cy moved a
// black piece").
class PlayerMarks : public QObject
{
    Q_OBJECT
public:
    PlayerMarks(Table *table, ChatControl *chat, QObject *parent = nullptr);

private:
    void showPlayers();

    Table *m_table;
    ChatControl *m_chat;
};
