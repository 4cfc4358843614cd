// The simulation of a room on a long run: seed after seed of copies of the game core under faults,
// in virtual time. Prints how many seeds ran, how many faults the copies went through, how many
// seeds broke a property, and how long the boards took to agree after the last fault.
//
//   bench_sim [--seeds N] [--first S] [--long] [--why]
//
// --long runs the long games of two players instead of the room; --why prints each failing seed
// with the property it broke.
#include "simulation.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&args](const char *name, quint32 fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toUInt() : fallback;
    };
    const quint32 seeds = option("--seeds", 340000);
    const quint32 first = option("--first", 100001); // beyond the seeds of the test command
    std::vector<qint64> heals;
    qint64 faults = 0, simulatedMs = 0, sent = 0, received = 0;
    QStringList failed;
    const bool why = args.contains(QStringLiteral("--why"));
    const Simulation::Options options =
        args.contains(QStringLiteral("--long")) ? Simulation::Options::longGame() : Simulation::Options();
    for (quint32 seed = first; seed < first + seeds; ++seed) {
        Simulation sim(seed, options);
        const Simulation::Outcome outcome = sim.run();
        faults += outcome.faults;
        simulatedMs += options.playMs + options.settleMs;
        sent += outcome.linesSent;
        received += outcome.linesReceived;
        if (!outcome.failure.isEmpty()) {
            failed << QString::number(seed);
            if (why)
                std::fprintf(stderr, "seed %u: %s\n", seed, qPrintable(outcome.failure));
        }
        else if (outcome.agreedAfterMs >= 0)
            heals.push_back(outcome.agreedAfterMs);
    }
    std::sort(heals.begin(), heals.end());
    auto quantile = [&heals](double q) {
        return heals.empty() ? 0 : heals[std::min(heals.size() - 1, size_t(q * double(heals.size())))];
    };
    std::printf("seeds %u\n", seeds);
    std::printf("simulated_minutes %lld\n", static_cast<long long>(simulatedMs / 60000));
    std::printf("faults %lld\n", static_cast<long long>(faults));
    std::printf("failed %lld %s\n", static_cast<long long>(failed.size()),
                qPrintable(failed.mid(0, 20).join(QLatin1Char(','))));
    std::printf("heal_ms median %lld p99 %lld max %lld\n", static_cast<long long>(quantile(0.5)),
                static_cast<long long>(quantile(0.99)), static_cast<long long>(heals.empty() ? 0 : heals.back()));
    std::printf("lines_sent_per_received %.3f\n", received > 0 ? double(sent) / double(received) : 0.0);
    return 0;
}
