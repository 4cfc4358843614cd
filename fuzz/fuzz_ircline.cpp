// Bytes from a server: the line buffer cuts them, the parser takes every line apart. Neither may
// crash, hang or let a line through that breaks the parser's own promises.

#include "room/irc/irclinebuffer.h"
#include "room/irc/ircmessage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    IrcLineBuffer buffer(IrcLimits::kMaxReceivedLineBytes);
    // Feed in uneven chunks, as a socket would.
    for (int pos = 0; pos < bytes.size(); pos += 7 + pos % 13)
        buffer.append(bytes.mid(pos, 7 + pos % 13));
    if (buffer.pendingBytes() > IrcLimits::kMaxReceivedLineBytes + 1)
        std::abort();

    while (const std::optional<QByteArray> line = buffer.takeLine()) {
        if (line->contains('\n') || line->size() > IrcLimits::kMaxReceivedLineBytes)
            std::abort();
        const IrcParseResult r = parseIrcLine(*line);
        if (r.status != IrcParseStatus::Ok)
            continue;
        const IrcMessage &m = r.message;
        if (m.command.isEmpty() || m.params.size() > IrcLimits::kMaxParams)
            std::abort();
        if (m.isNumeric() != (m.numeric() > 0 || m.command == QLatin1String("000")))
            std::abort();
        // What was parsed can be written back as a line without a stray line break.
        QStringList middle = m.params;
        std::optional<QString> trailing;
        if (!middle.isEmpty()) {
            trailing = middle.takeLast();
            middle.erase(std::remove_if(middle.begin(), middle.end(),
                                        [](const QString &p) { return p.isEmpty() || p.startsWith(u':'); }),
                         middle.end());
        }
        const IrcComposeResult out = composeIrcLine(m.command, middle, trailing);
        if (out.status == IrcComposeStatus::Ok && out.line.indexOf('\n') != out.line.size() - 1)
            std::abort();
    }
    return 0;
}
