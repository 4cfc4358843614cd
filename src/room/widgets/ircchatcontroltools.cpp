// The chat control's input line and the room tools at the mouse: the member list's and the
// pane's context menus.
#include "room/widgets/ircchatcontrol.h"
#include "room/irc/ircformatting.h"
#include "room/irc/ircpanetext.h"
#include "room/irc/ircsession.h"
#include "room/irc/ircslashcommand.h"
#include "room/irc/roompath.h"
#include "room/widgets/irchistoryview.h"
#include "room/widgets/ircparticipantlist.h"
#include "room/widgets/logindialog.h"
#include "room/accounts/accountkeyring.h"
#include "toolkit/olecolor.h"
#include "toolkit/twipsunit.h"
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTime>
#include <QVBoxLayout>

void IrcChatControl::submitInput()
{
    const QString input = m_input->text();
    if (input.trimmed().isEmpty())
        return;
    if (runInput(input))
        m_input->clear();
}

// True when the input is done with and may be cleared.
bool IrcChatControl::runInput(const QString &input)
{
    const IrcSlashCommand command = IrcSlashCommand::parse(input, m_session->isInRoom(), m_session->channel());
    using A = IrcSlashCommand::Action;
    switch (command.action) {
    case A::Refuse:
        info(command.note);
        return false;
    case A::Tell:
        info(command.note);
        return true;
    case A::SendMessage:
        return m_session->sendMessage(command.text);
    case A::SendAction:
        return m_session->sendAction(command.text);
    case A::SendWhisper:
        return m_session->sendWhisper(command.nick, command.text);
    case A::SetRoomModes:
        return m_session->setRoomModes(command.modes);
    case A::AskForLogin:
        askForLogin({}, false);
        return true;
    case A::Logout:
        m_session->setLogin({});
        info(command.note);
        return true;
    }
    return false;
}

// The room tools at the mouse

void IrcChatControl::showMemberMenu(const QPoint &at)
{
    // From the keyboard (the menu key), the menu is the selected member's.
    const std::optional<qint32> member = m_list->memberAt(at) ? m_list->memberAt(at) : selectedParticipant();
    if (!member)
        return;
    const std::optional<IrcSession::Participant> p = m_session->participant(*member);
    if (!p)
        return;
    // The tools act on the selected member, as the side panel's do: the member under the
    // pointer is selected first.
    selectParticipant(*member);
    const qint32 id = *member;
    const QString nick = p->nick;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("memberMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *realName = menu->addAction(tr("Real Name"), this, [this, id] {
        QString answer; // it comes later, as RealNameReceived and a line in the pane
        RequestRealName(id, QString(), false, answer);
    });
    realName->setObjectName(QStringLiteral("realNameAction"));
    if (id != m_session->ownParticipantId()) {
        QAction *ignore = p->ignored
            ? menu->addAction(tr("Stop Ignoring"), this,
                              [this, id] { SetParticipantMode(id, ParticipantMode::Ignore, ParticipantMode::Off); })
            : menu->addAction(tr("Ignore"), this, [this, id] {
                  SetParticipantMode(id, ParticipantMode::Ignore, ParticipantMode::Ignored);
              });
        ignore->setObjectName(QStringLiteral("ignoreAction"));
        QAction *whisper = menu->addAction(tr("Whisper..."), this, [this, nick] {
            // The input line's /msg sends it: the whisper is typed and sent as any other.
            m_input->setText(QStringLiteral("/msg %1 ").arg(nick));
            m_input->setFocus(Qt::OtherFocusReason);
            m_input->end(false);
        });
        whisper->setObjectName(QStringLiteral("whisperAction"));
    }
    QListWidgetItem *item = m_list->currentItem();
    const QPoint where = m_list->memberAt(at) || !item ? at : m_list->visualItemRect(item).center();
    menu->popup(m_list->viewport()->mapToGlobal(where));
}

void IrcChatControl::askForTopic()
{
    delete m_topicDialog;
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("topicDialog"));
    dialog->setWindowTitle(tr("Room Topic"));
    dialog->setLabelText(tr("The room's topic:"));
    dialog->setTextValue(m_session->topic());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString &topic) { SetTopic(topic); });
    m_topicDialog = dialog;
    dialog->open();
}

bool IrcChatControl::ShowPlayers(qint32 white, qint32 black)
{
    m_list->setPlayers(white, black);
    return true;
}
