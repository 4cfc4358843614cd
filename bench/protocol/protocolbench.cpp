// The protocol core's throughput on what a copy of the program receives during a game: the
// decoding that IrcSession does from the bytes of the socket to a data value (line buffer, line
// parser, CTCP framing, DATA decoding), against the least any client must do with those bytes:
// find the line ends with memchr. It stops at the decoded value: what the session then does with a
// line (its dispatch on the command, folding the nick, looking the member up, the signals) is not
// in it.
#include "room/irc/ctcp.h"
#include "room/irc/ctcpdata.h"
#include "room/irc/irclinebuffer.h"
#include "room/irc/ircmessage.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstring>

namespace {

// One round of a game as the server relays it to a copy in the room: moves both ways, a newcomer's
// request and the answer, chat, the server's keep-alive and a name list.
const char *const Traffic[] = {
    ":alice!~tessarin@127.0.0.1 PRIVMSG #Checkers :\x01" "DATA 8194 0 0 0 9 1755 2175\x01",
    ":bob!~tessarin@127.0.0.1 PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 8 1215 2715\x01",
    ":alice!~tessarin@127.0.0.1 PRIVMSG #Checkers :\x01" "DATA 8194 0 0 0 10 2295 2175\x01",
    ":bob!~tessarin@127.0.0.1 PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 11 2835 2715\x01",
    ":alice!~tessarin@127.0.0.1 PRIVMSG #Checkers :\x01" "DATA 8194 0 0 0 9 4935 1605\x01",
    ":bob!~tessarin@127.0.0.1 PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 0 4935 4365\x01",
    ":carol!~tessarin@127.0.0.1 PRIVMSG alice :\x01" "DATA 2 1\x01",
    ":alice!~tessarin@127.0.0.1 PRIVMSG carol :\x01" "DATA 8194 0 2 150 570 1230 570 2310 570 3390 570 "
    "690 1110 1770 1110 2850 1110 3930 1110 150 1650 1230 1650 1755 2175 3390 1650 690 3540 1770 "
    "3540 2850 3540 3930 3540 150 4080 1230 4080 2310 4080 3390 4080 690 4620 1770 4620 2850 4620 "
    "3930 4620\x01",
    ":bob!~tessarin@127.0.0.1 PRIVMSG #Checkers :nice move, your turn",
    "PING :ngircd.tessarin.test",
    ":ngircd.tessarin.test 353 carol = #Checkers :carol @alice bob",
    ":carol!~tessarin@127.0.0.1 JOIN :#Checkers",
};
constexpr int LinesPerRound = int(sizeof Traffic / sizeof Traffic[0]);
constexpr int Rounds = 64;

// Rounds of the traffic as they come off the socket, CR LF after every line.
const QByteArray &stream()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        for (int r = 0; r < Rounds; ++r) {
            for (const char *line : Traffic)
                b += QByteArray(line) + "\r\n";
        }
        return b;
    }();
    return bytes;
}

// The socket hands the bytes over in reads of this size, as IrcSession reads them.
constexpr int ReadChunk = 4096;

void memchrLines(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    for (auto _ : state) {
        const char *p = bytes.constData();
        const char *const end = p + bytes.size();
        qint64 lines = 0;
        while (const void *lf = std::memchr(p, '\n', size_t(end - p))) {
            ++lines;
            p = static_cast<const char *>(lf) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * Rounds * LinesPerRound);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(memchrLines);

// The whole road: the line buffer, the parser, and for CTCP DATA the framing and the decoder.
void parseAndDecode(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    IrcLineBuffer buffer(IrcLimits::kMaxReceivedLineBytes);
    for (auto _ : state) {
        qint64 values = 0;
        for (int pos = 0; pos < bytes.size(); pos += ReadChunk) {
            buffer.append(bytes.mid(pos, ReadChunk));
            while (const std::optional<QByteArray> line = buffer.takeLine()) {
                const IrcParseResult parsed = parseIrcLine(*line);
                const IrcMessage &m = parsed.message;
                if (parsed.status != IrcParseStatus::Ok || m.command != u"PRIVMSG" || m.params.size() < 2)
                    continue;
                const QString &text = m.params.at(1);
                if (!text.startsWith(Ctcp::kDelimiter))
                    continue;
                const std::optional<Ctcp::Message> ctcp = Ctcp::parse(text);
                if (!ctcp || ctcp->command != QLatin1String(CtcpData::kCommand))
                    continue;
                const CtcpData::DecodeResult decoded =
                    CtcpData::decode(QStringView(text).mid(1, text.size() - 2));
                values += decoded.status == CtcpData::Status::Ok;
            }
        }
        benchmark::DoNotOptimize(values);
        if (values != Rounds * 8)
            state.SkipWithError("not every DATA value decoded");
    }
    state.SetItemsProcessed(state.iterations() * Rounds * LinesPerRound);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(parseAndDecode);

// The parts on their own, to see where the time goes.
void lineBufferOnly(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    IrcLineBuffer buffer(IrcLimits::kMaxReceivedLineBytes);
    for (auto _ : state) {
        qint64 lines = 0;
        for (int pos = 0; pos < bytes.size(); pos += ReadChunk) {
            buffer.append(bytes.mid(pos, ReadChunk));
            while (buffer.takeLine())
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * Rounds * LinesPerRound);
}
BENCHMARK(lineBufferOnly);

void parseOnly(benchmark::State &state)
{
    QList<QByteArray> lines;
    for (const char *line : Traffic)
        lines.append(QByteArray(line));
    for (auto _ : state) {
        for (const QByteArray &line : lines)
            benchmark::DoNotOptimize(parseIrcLine(line));
    }
    state.SetItemsProcessed(state.iterations() * LinesPerRound);
}
BENCHMARK(parseOnly);

void decodeMoveOnly(benchmark::State &state)
{
    const QString body = QStringLiteral("DATA 8194 0 0 0 9 1755 2175");
    for (auto _ : state)
        benchmark::DoNotOptimize(CtcpData::decode(body));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(decodeMoveOnly);

} // namespace

BENCHMARK_MAIN();
