// Lines from a hostile server fed into a whole session, one by one, through its seam (no socket).
// After each line the session keeps its promises: every member it reports is one it can find
// again by identifier and nickname, its states follow each other in order, its send queue stays
// within its caps, and everything it writes is whole lines of at most 512 bytes.
//
// The session first enters //fuzz.test/#room as "anna" and enters again whenever a stay ends;
// the input is the server's side, one line per input line.

#include "room/data/chatcodes.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircsession.h"
#include "room/irc/ircsessionseam.h"

#include <QCoreApplication>
#include <QSet>

#include "fuzzcheck.h"

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz_ircsession";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void checkWritten(const QByteArray &bytes)
{
    // One or more lines, each ending in CR LF, with no CR, LF or NUL inside.
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        FUZZ_CHECK(!(end < 0));
        const QByteArray line = bytes.mid(start, end - start);
        FUZZ_CHECK(!(line.isEmpty() || line.size() + 2 > IrcLimits::kMaxLineBytes || line.contains('\r') || line.contains('\n') || line.contains('\0')));
        start = end + 2;
    }
}

void checkMembers(const IrcSession &session)
{
    const QVector<IrcSession::Participant> members = session.participants();
    FUZZ_CHECK(!(members.size() != session.participantCount()));
    QSet<qint32> ids;
    for (const IrcSession::Participant &p : members) {
        FUZZ_CHECK(!(p.id <= 0 || ids.contains(p.id)));
        ids.insert(p.id);
        const std::optional<IrcSession::Participant> found = session.participant(p.id);
        FUZZ_CHECK(!(!found || found->nick != p.nick || found->prefixes != p.prefixes));
        FUZZ_CHECK(!(session.participantIdByNick(p.nick) != std::optional<qint32>(p.id)));
    }
    FUZZ_CHECK(!(session.state() == ChatState::Connected && !ids.contains(session.ownParticipantId())));
    FUZZ_CHECK(!(session.state() == ChatState::Disconnected && !members.isEmpty()));
}

bool follows(qint16 from, qint16 to)
{
    switch (from) {
    case ChatState::Disconnected:
        return to == ChatState::Connecting;
    case ChatState::Connecting:
        return to == ChatState::Connected || to == ChatState::Disconnected;
    case ChatState::Connected:
        return to == ChatState::Disconnected;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    IrcSession session;
    IrcSessionSeam seam(session);
    qint16 state = session.state();
    QObject::connect(&session, &IrcSession::stateChanged, [&](qint16 next) {
        FUZZ_CHECK(follows(state, next));
        state = next;
    });
    QObject::connect(&seam, &IrcSessionSeam::written, [](const QByteArray &bytes) { checkWritten(bytes); });
    QObject::connect(&session, &IrcSession::participantAdded, [&](qint32 id, const QString &nick, const QString &) {
        FUZZ_CHECK(!(!session.participant(id) || session.participant(id)->nick != nick));
    });

    const QString path = QStringLiteral("//fuzz.test:6667/#room");
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n');
    for (const QByteArray &line : lines) {
        if (session.state() == ChatState::Disconnected) {
            session.cancelEntering(); // a wait to try again
            FUZZ_CHECK(session.enterRoom(path, QStringLiteral("anna"), {}));
        }
        seam.receive(line.endsWith('\r') ? line.chopped(1) : line);
        FUZZ_CHECK(session.state() == state);
        checkMembers(session);
        FUZZ_CHECK(!(session.queuedLines() > IrcSendQueue::kMaxLines + IrcSendQueue::kMaxUrgentLines));
        // What the user may send at any time must leave whole too, or be refused.
        if (session.state() == ChatState::Connected && !line.isEmpty() && line.at(0) % 7 == 0) {
            session.sendMessage(QString::fromUtf8(line));
            session.sendData(ParticipantRef::WholeRoom, DataValue::text(QString::fromUtf8(line)));
        }
    }
    return 0;
}
