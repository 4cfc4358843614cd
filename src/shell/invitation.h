#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Main;
class QAction;
struct RoomPath;

// Links out of the window: "Copy invitation" puts a link of the room the window is in on the
// clipboard, in a sentence a friend can paste into any chat; "New private room" leaves the room
// and enters one on the same network whose name nobody guesses, to copy an invitation to next.
//
// @code
//   auto *invitation = new Invitation(window);           // a child of the window
//   menu->addAction(invitation->copyAction());           // each as the menu opens
//   menu->addAction(invitation->privateRoomAction());
// @endcode
class Invitation : public QObject
{
    Q_OBJECT
public:
    explicit Invitation(Main *window);

    // Whether a room has been entered, so that there is a network to invite to.
    bool hasNetwork() const;
    // Each brought up to date with the room, for a menu about to open.
    QAction *copyAction();
    QAction *privateRoomAction();

    // "Join me for a game of checkers in Tessarin: ircs://..."
    static QString text(const RoomPath &room);
    // "##" and words from wordList() drawn by random(n), which returns a number in [0, n); by
    // default the system's secure generator.
    static QString privateRoomName(const std::function<quint32(quint32)> &random = {});
    static const QStringList &wordList();
    static constexpr int kPrivateRoomWords = 4;

private:
    void copy();
    void enterPrivateRoom();

    Main *m_window;
    QAction *m_copy;
    QAction *m_privateRoom;
};
