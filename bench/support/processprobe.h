#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <sys/types.h>

// What the benchmarks read about a process from /proc, without any help from the process itself.
// Times are nanoseconds on CLOCK_BOOTTIME, the clock that /proc counts process start times on,
// so that figures taken in different processes can be subtracted.
namespace ProcessProbe {

qint64 nowNs();

// When the process was created (its fork), from field 22 of /proc/<pid>/stat: clock-tick
// resolution (10 ms on most kernels). -1 when unknown.
qint64 startNs(pid_t pid);

// Peak and current resident set, in KiB (VmHWM and VmRSS of /proc/<pid>/status); -1 when unknown.
qint64 peakRssKiB(pid_t pid);
qint64 rssKiB(pid_t pid);

// Per thread: CPU time from /proc/<pid>/task/<tid>/schedstat (nanoseconds) and the times it was
// switched out (voluntary and forced context switches): how often it ran. A thread that ends
// takes its counts with it, so whoever adds these up over time follows each thread.
struct ThreadCounters {
    qint64 cpuNs = 0;
    qint64 switches = 0;
    QByteArray name; // the thread's name (its comm)
};
QHash<qint64, ThreadCounters> threadCounters(pid_t pid);

// Adds up what the threads of a process did between two readings of threadCounters: a thread
// seen only in the later one counts from its start, one seen only in the earlier one from then on
// is gone and counts nothing more.
// `names` collects the names of the threads that ran.
ThreadCounters difference(const QHash<qint64, ThreadCounters> &before,
                          const QHash<qint64, ThreadCounters> &after, QSet<QByteArray> *names = nullptr);

// Whether a file whose path contains `needle` is mapped into the process.
bool mapsContain(pid_t pid, const QByteArray &needle);
// Every descendant process (children, their children, ...) and its command name.
struct Process {
    pid_t pid;
    QByteArray name;
};
QList<Process> descendants(pid_t pid);

// The browser engine of the help window, looked for from outside: its library mapped into the
// process, or its helper process (QtWebEngineProcess) among the descendants.
struct EngineSigns {
    bool libraryMapped = false;
    bool helperRunning = false;
    bool any() const { return libraryMapped || helperRunning; }
};
EngineSigns engineSigns(pid_t pid);
QString describe(const EngineSigns &signs);

} // namespace ProcessProbe
