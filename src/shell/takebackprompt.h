#pragma once

#include "sync/gamemessages.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <optional>

class ChatControl;
class QAction;
class QWidget;
class Table;

// Takeback by agreement as the player sees it: the board menu's "Ask to take back", the question
// put to the other player when he asks (Yes or No, No by default, so that an Enter meant for the
// chat does not agree), and the lines in the conversation pane that say what came of a request.
// The rules (who may ask, who may answer, which board comes back) are the Table's.
//
// @code
//   auto *takeback = new TakebackPrompt(window, table, chat, window);
//   menu->addAction(takeback->action());
// @endcode
class TakebackPrompt : public QObject
{
    Q_OBJECT
public:
    TakebackPrompt(QWidget *window, Table *table, ChatControl *chat, QObject *parent = nullptr);

    QAction *action() const { return m_action; }
    // The other player's question while it is open; null otherwise.
    QMessageBox *question() const { return m_question; }

private:
    void ask();
    void asked(qint32 asker);
    void answered(qint32 opponent, std::optional<GameMessages::TakebackReply> reply);
    QString aliasOf(qint32 member) const;
    void say(const QString &line);

    QWidget *m_window;
    Table *m_table;
    ChatControl *m_chat;
    QAction *m_action;
    QPointer<QMessageBox> m_question;
};
