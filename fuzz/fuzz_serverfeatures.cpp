// ISUPPORT (005) tokens from a server, then the questions the roster asks of them. Whatever a
// server announces, the answers keep their promises.

#include "room/irc/ircserverfeatures.h"

#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Lines of tokens; after them, one line of names to ask about.
    QStringList lines = text.split(u'\n');
    const QStringList probes = lines.takeLast().split(u' ', Qt::SkipEmptyParts);

    IrcServerFeatures features;
    for (const QString &line : std::as_const(lines))
        features.parse(line.split(u' ', Qt::SkipEmptyParts));

    const QString symbols = features.prefixSymbols();
    FUZZ_CHECK(!(features.prefixModes().size() != symbols.size() || features.nickLength() <= 0));
    for (const QString &probe : probes) {
        const QString folded = features.fold(probe);
        FUZZ_CHECK(!(folded.size() != probe.size() || features.fold(folded) != folded || !features.sameNick(probe, folded)));

        const IrcServerFeatures::NameEntry entry = features.splitNameEntry(probe);
        FUZZ_CHECK(!(!entry.nick.isEmpty() && symbols.contains(entry.nick.at(0))));
        for (const QChar s : entry.prefixes) {
            FUZZ_CHECK(symbols.contains(s));
        }
        // Every status a member is given is kept once, in the order of rank PREFIX lists.
        QString statuses;
        for (const QChar mode : probe) {
            (void)features.modeTakesParameter(mode, true);
            (void)features.modeTakesParameter(mode, false);
            const QChar symbol = features.prefixSymbol(mode);
            if (symbol.isNull())
                continue;
            FUZZ_CHECK(!(!symbols.contains(symbol) || !features.modeTakesParameter(mode, true) || !features.modeTakesParameter(mode, false)));
            statuses = features.withPrefix(statuses, symbol, true);
            FUZZ_CHECK(!(statuses.count(symbol) != 1 || features.withPrefix(statuses, symbol, false).contains(symbol)));
        }
        for (qsizetype i = 1; i < statuses.size(); ++i) {
            FUZZ_CHECK(!(symbols.indexOf(statuses.at(i - 1)) >= symbols.indexOf(statuses.at(i))));
        }
    }
    return 0;
}
