#pragma once

#include <QObject>

#include <memory>

class QAction;
class SoundPlayer;

// A sound when another member's move arrives, so that a player who reads the chat or looks
// elsewhere hears that it is his turn: the desktop theme's "message-new-instant", through a
// SoundPlayer. On by default; the board menu's checkable item "Sound when the other player
// moves" turns it off and on. Our own moves, positions (a catch-up, a new game, a takeback) and
// requests make no sound.
//
// @code
//   auto *sound = new MoveSound(std::make_unique<CanberraSoundPlayer>(identity), window);
//   menu->addAction(sound->action());
//   sound->moveArrived(tr("Opal moved white 7"));
// @endcode
class MoveSound : public QObject
{
    Q_OBJECT
public:
    // The freedesktop sound name played for a move.
    static QString eventId();

    explicit MoveSound(std::unique_ptr<SoundPlayer> player, QObject *parent = nullptr);
    ~MoveSound() override;

    // The board menu's item; checked while the sound is on.
    QAction *action() const { return m_action; }
    bool isOn() const;
    // Replaces the player (tests give one that records).
    void setPlayer(std::unique_ptr<SoundPlayer> player);
    SoundPlayer *player() const { return m_player.get(); }

    // Another member's move was applied; what says what happened, for the sound service.
    void moveArrived(const QString &what);

private:
    std::unique_ptr<SoundPlayer> m_player;
    QAction *m_action;
};
