/*
 * Plays one fixed theme sound for an arrived move, provided the menu action is checked and a
 * player is set; the action's check mark is itself the on/off state.
 */
#include "shell/movesound.h"

#include "shell/soundplayer.h"

#include <QAction>

QString MoveSound::eventId()
{
    return QStringLiteral("message-new-instant");
}

MoveSound::MoveSound(std::unique_ptr<SoundPlayer> player, QObject *parent)
    : QObject(parent)
    , m_player(std::move(player))
    , m_action(new QAction(tr("Sound when the other player moves"), this))
{
    m_action->setObjectName(QStringLiteral("mnuSound"));
    m_action->setCheckable(true);
    m_action->setChecked(true);
}

// Defined here, where SoundPlayer is a complete type, because the unique_ptr must be able to
// delete it.
MoveSound::~MoveSound() = default;

bool MoveSound::isOn() const
{
    return m_action->isChecked();
}

void MoveSound::setPlayer(std::unique_ptr<SoundPlayer> player)
{
    m_player = std::move(player);
}

void MoveSound::moveArrived(const QString &what)
{
    if (isOn() && m_player)
        m_player->play(eventId(), what);
}
