#pragma once

#include "room/widgets/chatcontrol.h"

#include <QHash>
#include <QSet>
#include <QVariantList>

#include <functional>

// The chat control's members by number: the fake records each call under its member's number,
// and a test asks for the calls to one member or makes it fail by that number.
namespace ChatMember {
enum : int {
    ConnectionState = 2,
    ParticipantCount = 7,
    OwnParticipantID = 9,
    UserName = 10,
    RoomPath = 12,
    Topic = 13,
    BackColor = -501,
    RequestRealName = 17,
    ClearHistory = 20,
    EnterRoom = 21,
    CancelEntering = 22,
    ExitRoom = 23,
    SetParticipantMode = 24,
    SendData = 27,
};
}

// A scripted chat control for tests of the windows and the game: it records every call with its
// arguments, answers reads with values the test sets, and fails any member the test names.
class FakeChatControl : public ChatControl
{
    Q_OBJECT
public:
    struct Call
    {
        int member;
        QVariantList arguments;
    };

    explicit FakeChatControl(QWidget *parent = nullptr);

    // Script.
    qint16 state = ChatState::Disconnected;
    qint32 participantCount = 1;
    qint32 ownParticipantID = 1;
    QString userName;
    QString roomPath;
    QString topic;
    qint32 backColor = -1;
    QSet<int> failing; // member numbers that fail

    QList<Call> calls;
    QList<Call> callsTo(int member) const;
    // Runs at every call, once it is recorded: a test sees what the window had done before it.
    std::function<void(const Call &)> onCall;
    void clearCalls() { calls.clear(); }

    // Raise notifications as the real control would.
    void raiseStateChanged(qint16 newState) { emit StateChanged(newState); }
    void raiseEntryReset() { emit EntryReset(); }
    void raiseParticipantAdded(qint32 id, const QString &name = {}) { emit ParticipantAdded(id, name, {}); }
    void raiseRoomEntered() { emit RoomEntered(); }
    void raiseDataReceived(qint32 sender, const DataValue &data) { emit DataReceived(sender, data, {}); }
    void raiseTopicChanged(const QString &t) { emit TopicChanged(t); }
    void raiseRealNameReceived(const QString &a, const QString &r) { emit RealNameReceived(a, r); }
    void raiseParticipantRemoved(qint32 id) { emit ParticipantRemoved(id); }
    void raiseNetsplitBegan() { emit NetsplitBegan(); }
    void raiseNetsplitHealed() { emit NetsplitHealed(); }

    // Lines the window asked the pane to show.
    QStringList notices;
    bool ShowNotice(const QString &text) override
    {
        notices.append(text);
        return true;
    }

    // The players the window marked last: (white, black), 0 for nobody.
    QPair<qint32, qint32> players{0, 0};
    bool ShowPlayers(qint32 white, qint32 black) override
    {
        players = {white, black};
        return true;
    }

    // Aliases by participant, for ParticipantAlias.
    QHash<qint32, QString> aliases;
    std::optional<QString> ParticipantAlias(qint32 participant) const override
    {
        if (!aliases.contains(participant))
            return std::nullopt;
        return aliases.value(participant);
    }

    std::optional<qint16> ConnectionState() const override;
    std::optional<qint32> ParticipantCount() const override;
    std::optional<qint32> OwnParticipantID() const override;
    std::optional<QString> UserName() const override;
    std::optional<QString> RoomPath() const override;
    std::optional<QString> Topic() const override;
    bool SetTopic(const QString &topic) override;
    bool SetBackColor(qint32 colour) override;
    bool RequestRealName(qint32 participant, const QString &alias, bool wait,
                         QString &realName) override;
    bool ClearHistory() override;
    bool EnterRoom(const QString &roomPath, const QString &password, const QString &alias,
                   const QString &access, qint16 flags, qint16 mode) override;
    bool CancelEntering() override;
    bool ExitRoom() override;
    bool SetParticipantMode(qint32 participant, qint16 kind, qint16 mode) override;
    bool SendData(qint32 recipient, qint16 scope, const DataValue &data) override;

private:
    template<typename T>
    std::optional<T> read(int member, const T &value) const;
    bool record(int member, QVariantList arguments);
};
