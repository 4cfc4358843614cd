/*
 * Stands in for the chat control by answering from public fields that a test sets. Getters go
 * through read() and leave no trace, while the actions here go through record(), which logs the
 * call, runs the test's hook and then reports success or failure. Both consult the same set of
 * failing members. No action emits a signal: the test raises notifications itself.
 */
#include "fakechatcontrol.h"

FakeChatControl::FakeChatControl(QWidget *parent)
    : ChatControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// Returns copies in call order, so the result survives clearCalls().
QList<FakeChatControl::Call> FakeChatControl::callsTo(int member) const
{
    QList<Call> result;
    for (const Call &c : calls)
        if (c.member == member)
            result.append(c);
    return result;
}

template<typename T>
std::optional<T> FakeChatControl::read(int member, const T &value) const
{
    if (failing.contains(member))
        return std::nullopt;
    return value;
}

// Calls that fail are logged too.
bool FakeChatControl::record(int member, QVariantList arguments)
{
    calls.append({member, std::move(arguments)});
    // The hook gets a reference into the list, so it must not clear or extend the list while using
    // it.
    if (onCall)
        onCall(calls.last());
    // Checked after the hook, which can therefore still decide whether this very call fails.
    return !failing.contains(member);
}

std::optional<qint16> FakeChatControl::ConnectionState() const { return read(ChatMember::ConnectionState, state); }
std::optional<qint32> FakeChatControl::ParticipantCount() const { return read(ChatMember::ParticipantCount, participantCount); }
std::optional<qint32> FakeChatControl::OwnParticipantID() const { return read(ChatMember::OwnParticipantID, ownParticipantID); }
std::optional<QString> FakeChatControl::UserName() const { return read(ChatMember::UserName, userName); }
std::optional<QString> FakeChatControl::RoomPath() const { return read(ChatMember::RoomPath, roomPath); }
std::optional<QString> FakeChatControl::Topic() const { return read(ChatMember::Topic, topic); }

bool FakeChatControl::SetTopic(const QString &t)
{
    // The hook runs inside record() and so still sees the old topic; a failing call leaves it
    // unchanged.
    const bool ok = record(ChatMember::Topic, {t});
    if (ok)
        topic = t;
    return ok;
}

bool FakeChatControl::SetBackColor(qint32 colour)
{
    const bool ok = record(ChatMember::BackColor, {colour});
    if (ok)
        backColor = colour;
    return ok;
}

// The output parameter is neither written nor logged, even when wait is true.
bool FakeChatControl::RequestRealName(qint32 participant, const QString &alias, bool wait,
                                      QString &)
{
    return record(ChatMember::RequestRealName, {participant, alias, wait});
}

bool FakeChatControl::ClearHistory() { return record(ChatMember::ClearHistory, {}); }

// Only logs: state and roomPath keep their values until the test changes them.
bool FakeChatControl::EnterRoom(const QString &path, const QString &password,
                                const QString &alias, const QString &access, qint16 flags,
                                qint16 mode)
{
    return record(ChatMember::EnterRoom, {path, password, alias, access, flags, mode});
}

bool FakeChatControl::CancelEntering() { return record(ChatMember::CancelEntering, {}); }
bool FakeChatControl::ExitRoom() { return record(ChatMember::ExitRoom, {}); }

bool FakeChatControl::SetParticipantMode(qint32 participant, qint16 kind, qint16 mode)
{
    return record(ChatMember::SetParticipantMode, {participant, kind, mode});
}

bool FakeChatControl::SendData(qint32 recipient, qint16 scope, const DataValue &data)
{
    // Tests get the data back with value<DataValue>() on the third argument.
    return record(ChatMember::SendData, {recipient, scope, QVariant::fromValue(data)});
}
