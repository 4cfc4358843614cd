/*
 * Reads process figures from the text files under /proc and turns them into numbers, names and
 * process lists. The file-local helpers load a whole file and pick fields out of it, and the
 * public functions choose the path and the field. Nothing is kept between calls, so each result is
 * a fresh reading. A process may end at any moment, and a file that can't be opened reads as empty
 * text.
 */
#include "processprobe.h"

#include <QDir>
#include <QFile>

#include <ctime>
#include <unistd.h>

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // /proc files report a size of 0: read until the end.
    return file.readAll();
}

// The fields of /proc/<pid>/stat after the command name, which may itself hold spaces and
// parentheses: field 3 (state) is the first element.
QList<QByteArray> statFields(const QString &path, QByteArray *name = nullptr)
{
    // The name runs from the first '(' to the last ')': "42 (a) b) S 1" gives the name "a) b" and
    // the fields "S", "1".
    const QByteArray stat = readProcFile(path);
    const int open = stat.indexOf('(');
    const int close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = stat.mid(open + 1, close - open - 1);
    return stat.mid(close + 2).trimmed().split(' ');
}

qint64 statusKiB(pid_t pid, const QByteArray &key)
{
    const QByteArray status = readProcFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n')) {
        // The colon makes the key match as a whole, not as the start of a longer one. From "VmRSS:
        // 1234 kB" the first word after it, 1234, is taken.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 ProcessProbe::nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 ProcessProbe::startNs(pid_t pid)
{
    const QList<QByteArray> fields = statFields(QStringLiteral("/proc/%1/stat").arg(pid));
    // Field 22 (starttime) is element 19 counting from field 3.
    if (fields.size() < 20)
        return -1;
    const qint64 ticks = fields.at(19).toLongLong();
    // At 100 ticks a second one tick is 10000000 ns, so 250 ticks become 2.5 s.
    return ticks * (1000000000 / sysconf(_SC_CLK_TCK));
}

qint64 ProcessProbe::peakRssKiB(pid_t pid)
{
    return statusKiB(pid, "VmHWM");
}

qint64 ProcessProbe::rssKiB(pid_t pid)
{
    return statusKiB(pid, "VmRSS");
}

QHash<qint64, ProcessProbe::ThreadCounters> ProcessProbe::threadCounters(pid_t pid)
{
    QHash<qint64, ThreadCounters> threads;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = base + u'/' + tid;
        ThreadCounters c;
        c.name = readProcFile(dir + QStringLiteral("/comm")).trimmed();
        c.cpuNs = readProcFile(dir + QStringLiteral("/schedstat")).split(' ').value(0).toLongLong();
        const QByteArray status = readProcFile(dir + QStringLiteral("/status"));
        for (const QByteArray &line : status.split('\n')) {
            // Both prefixes are tested because the second line doesn't start with "voluntary"; the
            // two counts are added into one.
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                c.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        threads.insert(tid.toLongLong(), c);
    }
    return threads;
}

ProcessProbe::ThreadCounters ProcessProbe::difference(const QHash<qint64, ThreadCounters> &before,
                                                      const QHash<qint64, ThreadCounters> &after,
                                                      QSet<QByteArray> *names)
{
    ThreadCounters total;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A thread missing from `before` yields zeroed counters, so its full counts are added.
        // With 5 switches before, 8 after and a new thread at 4, the total is 3 + 4 = 7.
        const ThreadCounters earlier = before.value(it.key());
        total.cpuNs += it->cpuNs - earlier.cpuNs;
        total.switches += it->switches - earlier.switches;
        // A change in switches, not in CPU time, decides whether a thread is named; threads
        // sharing a name appear once in the set.
        if (names && it->switches != earlier.switches)
            names->insert(it->name);
    }
    return total;
}

bool ProcessProbe::mapsContain(pid_t pid, const QByteArray &needle)
{
    return readProcFile(QStringLiteral("/proc/%1/maps").arg(pid)).contains(needle);
}

QList<ProcessProbe::Process> ProcessProbe::descendants(pid_t pid)
{
    // Parent of every process on the machine, then a walk down from pid.
    QList<Process> all;
    // Runs parallel to `all`: the same index means the same process, so both are appended together
    // or not at all.
    QList<pid_t> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t p = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QByteArray name;
        const QList<QByteArray> fields = statFields(QStringLiteral("/proc/%1/stat").arg(p), &name);
        // Too few fields means that the process ended after the listing was taken, or that its
        // stat was unreadable.
        if (fields.size() < 2)
            continue;
        all.append({p, name});
        // Element 1 is field 4 of stat, the parent's pid.
        parents.append(pid_t(fields.at(1).toInt()));
    }
    QList<Process> found;
    // Breadth first: with 11 and 12 children of 10, and 13 a child of 11, asking for 10 finds 11,
    // 12, 13. The starting pid itself is not in the result.
    QList<pid_t> frontier{pid};
    while (!frontier.isEmpty()) {
        const pid_t parent = frontier.takeFirst();
        for (int i = 0; i < all.size(); ++i) {
            if (parents.at(i) == parent) {
                found.append(all.at(i));
                frontier.append(all.at(i).pid);
            }
        }
    }
    return found;
}

ProcessProbe::EngineSigns ProcessProbe::engineSigns(pid_t pid)
{
    EngineSigns signs;
    signs.libraryMapped = mapsContain(pid, "libQt6WebEngineCore");
    for (const Process &child : descendants(pid)) {
        // The command name is cut to 15 characters: "QtWebEngineProc".
        if (child.name.startsWith("QtWebEngineProc"))
            signs.helperRunning = true;
    }
    return signs;
}

QString ProcessProbe::describe(const EngineSigns &signs)
{
    if (!signs.any())
        return QStringLiteral("no engine");
    QStringList parts;
    if (signs.libraryMapped)
        parts << QStringLiteral("libQt6WebEngineCore mapped");
    if (signs.helperRunning)
        parts << QStringLiteral("QtWebEngineProcess running");
    return parts.join(QStringLiteral(", "));
}
