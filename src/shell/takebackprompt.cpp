/*
 * Turns the table's takeback signals and the player's click on the action into lines of chat and
 * one question box. A request of our own goes out through the table, which reports at once whether
 * it was sent, and its outcome arrives later by signal. A request from the other side opens the
 * box without blocking, and the button pressed goes back to the table. The box pointer is the only
 * state that changes here, and it is null whenever no question is open.
 */
#include "shell/takebackprompt.h"

#include "room/widgets/chatcontrol.h"
#include "sync/table.h"
#include "toolkit/toolkit.h"

#include <QAction>
#include <QMessageBox>
#include <QWidget>

// The window, table and chat are held as plain pointers and not owned, so they must outlive this
// object; the action is its child and goes with it.
TakebackPrompt::TakebackPrompt(QWidget *window, Table *table, ChatControl *chat, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_table(table)
    , m_chat(chat)
    , m_action(new QAction(tr("Ask to take back"), this))
{
    m_action->setObjectName(QStringLiteral("mnuTakeBack"));
    m_action->setToolTip(tr("Asks the other player to take back the last move"));
    connect(m_action, &QAction::triggered, this, &TakebackPrompt::ask);
    connect(table, &Table::takebackAsked, this, &TakebackPrompt::asked);
    connect(table, &Table::takebackAnswered, this, &TakebackPrompt::answered);
    connect(table, &Table::takebackQuestionClosed, this, [this] {
        if (!m_question)
            return;
        // Closing the box emits finished, which the handler in asked() would pass to the table as
        // a No. Cutting the connection first keeps a question that is already closed from being
        // answered.
        m_question->disconnect(this);
        m_question->close();
        say(tr("The request to take back the last move is no longer open, so nothing was taken "
               "back."));
    });
}

QString TakebackPrompt::aliasOf(qint32 member) const
{
    // An unknown member and one with an empty alias both get the general wording.
    const std::optional<QString> alias = m_chat->ParticipantAlias(member);
    return alias && !alias->isEmpty() ? *alias : tr("The other player");
}

void TakebackPrompt::say(const QString &line)
{
    m_chat->ShowNotice(line);
}

void TakebackPrompt::ask()
{
    using Ask = Table::TakebackAsk;
    switch (m_table->askTakeback()) {
    case Ask::Sent: {
        // The opponent's name needs our own id first, then the seat across from it; if either is
        // missing the line names nobody.
        const std::optional<qint32> own = m_chat->OwnParticipantID();
        const std::optional<qint32> opponent = own ? m_table->seats().opponentOf(*own) : std::nullopt;
        say(tr("You asked %1 to take back the last move; the answer comes here.")
                .arg(opponent ? aliasOf(*opponent) : tr("the other player")));
        break;
    }
    case Ask::NotInRoom:
        say(tr("Taking back a move needs the other player: enter a room first."));
        break;
    case Ask::Blocked:
    case Ask::NotSent:
        break; // the pane has said why
    case Ask::NotAPlayer:
        say(tr("Only the two players can take back a move, and you have moved none of your pieces "
               "in this game."));
        break;
    case Ask::NoOpponent:
        say(tr("Nobody else has played the other colour in this game, so there is nobody to ask."));
        break;
    case Ask::NothingToTake:
        say(tr("There is no move to take back."));
        break;
    case Ask::AlreadyAsked:
        say(tr("Your request to take back the last move is still waiting for an answer."));
        break;
    }
}

void TakebackPrompt::asked(qint32 asker)
{
    // Deleting a dialog does not emit finished, so the replaced question sends no answer. With no
    // box open the pointer is null and this does nothing.
    delete m_question; // a request asked again replaces the one before
    const QString alias = aliasOf(asker);
    m_question = new QMessageBox(QMessageBox::Question, tr("Take back"),
                                 tr("%1 asks to take back the last move.").arg(alias),
                                 QMessageBox::Yes | QMessageBox::No, m_window);
    m_question->setObjectName(QStringLiteral("takebackQuestion"));
    m_question->setInformativeText(
        tr("On Yes, your board and every board in the room go back to the board before that move."));
    Toolkit::showAsPlainText(m_question); // the nickname is the member's own choice
    m_question->setDefaultButton(QMessageBox::No);
    m_question->setEscapeButton(QMessageBox::No);
    // Deletion on close also clears the QPointer, so question() turns null without further code.
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    m_question->setWindowModality(Qt::WindowModal);
    // The alias is captured by value, so the line names the asker as the question did, even if the
    // member has since left. Escape or closing the box arrives here as No.
    connect(m_question, &QMessageBox::finished, this, [this, alias](int answer) {
        const bool agree = answer == QMessageBox::Yes;
        // When the table does not take the answer, nothing is said, as either line below would be
        // untrue.
        if (!m_table->answerTakeback(agree))
            return;
        if (agree)
            say(tr("You agreed: the last move is taken back, on every board."));
        else
            say(tr("You did not agree to take back the last move; %1 is told.").arg(alias));
    });
    m_question->open();
}

void TakebackPrompt::answered(qint32 opponent, std::optional<GameMessages::TakebackReply> reply)
{
    using Reply = GameMessages::TakebackReply;
    const QString alias = aliasOf(opponent);
    // An empty reply means no answer came, and it must be handled before the switch dereferences
    // it.
    if (!reply) {
        say(tr("%1 did not answer your request to take back the last move, so nothing was taken "
               "back.").arg(alias));
        return;
    }
    switch (*reply) {
    case Reply::Agreed:
        say(tr("%1 agreed: the last move is taken back.").arg(alias));
        break;
    case Reply::Declined:
        say(tr("%1 did not agree to take back the last move.").arg(alias));
        break;
    case Reply::Unable:
        say(tr("The board of %1 is not the one you asked about, so nothing was taken back.").arg(alias));
        break;
    }
}
