// A room path as the user types it or a start-up variable gives it. A path that parses must name
// a room every line of an entry can carry.

#include "room/irc/ircmessage.h"
#include "room/irc/roompath.h"

#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const RoomPathResult r = parseRoomPath(text);
    if (r.status != RoomPathStatus::Ok) {
        FUZZ_CHECK(!(roomPathProblem(r.status).isEmpty()));
        return 0;
    }
    const RoomPath &p = r.path;
    FUZZ_CHECK(!(p.host.isEmpty() || p.port == 0 || p.channel.size() < 2));
    FUZZ_CHECK(!(!QLatin1String(kChannelPrefixes).contains(p.channel.at(0)) || p.channel.toUtf8().size() > kMaxChannelBytes));
    // channel's grammar: no NUL, BEL, space (of any kind, CR and LF among them), comma or colon.
    for (const QChar c : p.channel) {
        FUZZ_CHECK(!(c == u',' || c == u':' || c == u'\a' || c == u'\0' || c.isSpace()));
    }
    // The lines that name the room leave whole: JOIN, PART and a message to it.
    FUZZ_CHECK(composeIrcLine(QStringLiteral("JOIN"), {p.channel}).status == IrcComposeStatus::Ok);
    FUZZ_CHECK(composeIrcLine(QStringLiteral("PART"), {p.channel}).status == IrcComposeStatus::Ok);
    FUZZ_CHECK(composeIrcLine(QStringLiteral("PRIVMSG"), {p.channel}, QString(256, u'x')).status == IrcComposeStatus::Ok);
    // Parsing is stable: the parts written back give the same path.
    const QString host = p.host.contains(u':') ? u'[' + p.host + u']' : p.host;
    const QString again = QStringLiteral("//%1:%2%3/%4").arg(host, p.tls ? QStringLiteral("+") : QString()).arg(p.port).arg(p.channel);
    const RoomPathResult r2 = parseRoomPath(again);
    FUZZ_CHECK(!(r2.status != RoomPathStatus::Ok || r2.path.host != p.host || r2.path.port != p.port || r2.path.tls != p.tls || r2.path.channel != p.channel));
    return 0;
}
