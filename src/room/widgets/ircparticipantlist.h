#pragma once

#include <QHash>
#include <QIcon>
#include <QListWidget>
#include <QTimer>
#include <QVector>

#include <optional>

class IrcSession;

// The room's members as the pane lists them: status symbol and nickname, ourselves in bold, the
// ignored in italics, and a mark before each name once anyone plays: a white disc for the member
// who plays white, a black one for black, an eye for those who watch (named for screen readers:
// "Opal, plays white"). A room of thousands is listed a slice per turn of the event loop, so that
// the window keeps answering while it fills; whoever asks for a member's item finds every
// announced member listed.
//
// @code
//   auto *list = new IrcParticipantList(*session);
//   connect(session, &IrcSession::participantAdded, list, [list](qint32 id) { list->addMember(id); });
//   list->selectMember(id);
//   list->selectedMember();          // id
// @endcode
class IrcParticipantList : public QListWidget
{
    Q_OBJECT
public:
    // The longest the list fills in one turn of the event loop: a frame then waits at most this
    // long for it.
    static constexpr int kFillSliceMs = 15;

    // The session tells who the members are; it outlives the list.
    explicit IrcParticipantList(const IrcSession &session, QWidget *parent = nullptr);

    void addMember(qint32 participant);
    void removeMember(qint32 participant);
    // A member's nickname, status or ignore flag changed.
    void refreshMember(qint32 participant);
    void clearMembers();

    enum class Mark { None, White, Black, Watching };
    // The members who play white and black (0: nobody); everybody else watches, once anyone plays.
    void setPlayers(qint32 white, qint32 black);
    Mark markOf(qint32 participant) const;
    // The picture of a mark, drawn at the scales the screens ask for.
    static QIcon markIcon(Mark mark);
    // The member whose item lies at a point of the viewport; empty where there is none.
    std::optional<qint32> memberAt(const QPoint &viewportPoint) const;

    std::optional<qint32> selectedMember() const;
    bool selectMember(qint32 participant);

private:
    QListWidgetItem *itemFor(qint32 participant);
    void fill(int budgetMs);
    void refreshItem(QListWidgetItem *item, qint32 participant);

    const IrcSession &m_session;
    qint32 m_white = 0;
    qint32 m_black = 0;
    QHash<qint32, QListWidgetItem *> m_items;
    QVector<qint32> m_waiting; // announced, not yet listed
    QTimer m_fillTimer;
};
