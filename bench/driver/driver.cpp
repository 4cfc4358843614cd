// Runs every benchmark of the program on this machine and prints one table, each figure beside
// its baseline taken in the same run: machines are shared and noisy, so only the ratios mean much.
//
//   bench_driver [--moves N] [--slot-ms N] [--starts N] [--catchups N] [--idle-seconds N] [--heals N]
//                [--spectator-moves N] [--only SECTION,...]
//
// --only runs some sections: idle, protocol, startup, latency, spectators, receive, catchup, help,
// crowd, flood, heal, sim.
//
// GUI programs run on $DISPLAY (bench/run starts an Xvfb), or offscreen without one. The idle
// figure runs the real program on an Xvfb of its own and drives its join dialog with xdotool.
#include "child.h"
#include "crowdedroomserver.h"
#include "room/irc/ircsendqueue.h"
#include "sync/boardkeeper.h"
#include "irctestserver.h"
#include "processprobe.h"
#include "rawircclient.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The two copies take turns, so each sends a move every second slot: slower than the chat
// control's steady pace, so that its send queue never holds a move back, and far below the
// server's flood limit.
int defaultSlotMs()
{
    // With an interval of 1000 ms, for example, a slot is 550 ms, so one copy sends every 1100 ms,
    // a tenth slower than the queue's pace. Short intervals are held at 300 ms, which leaves room
    // for the bare client's line in the middle of the slot.
    return int(qMax<qint64>(300, IrcSendQueue::Pacing().intervalMs * 55 / 100));
}

// What the command line can set. main() overwrites each field except warmUpMoves from the parser,
// whose own default strings then decide; a default changed here must be changed there too.
struct Options
{
    int moves = 200;
    int spectatorMoves = 100;
    int receiveMoves = 40;
    // Moves sent and waited for like the others but left out of the figures, in latency() and in
    // spectators(). No switch sets this.
    int warmUpMoves = 4;
    int slotMs = defaultSlotMs();
    int starts = 10;
    int catchUps = 10;
    int idleSeconds = 60;
    int heals = 10;
    QStringList only; // sections to run; empty: all
    QString keepProfile; // where the receive section's callgrind profile is copied, if anywhere
};

// The sections of the run, in their order; --only picks some.
const QStringList kSections = {"idle", "protocol", "startup", "latency", "catchup", "help", "spectators", "receive", "crowd", "flood", "heal", "sim"};

// A figure of the table.
struct Row
{
    QString figure;
    QString value;
    QString baseline;
    // NaN means that the row has no ratio; ratioText() prints it as a dash.
    double ratio = qQNaN();
    QString goal;
    QString holds; // "yes", "no", or empty when there is nothing to hold
};

// Waits with an event loop rather than a sleep, so that the idle sampler's timer and the
// children's output are still served meanwhile.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sorts its own copy, so the caller's list keeps the order of measurement. An even count gives the
// mean of the middle two: 4, 1, 3, 2 becomes (2 + 3) / 2 = 2.5. No values give NaN, which passes
// through the ratios, prints as a dash and makes every "<=" goal test false.
double median(QList<double> values)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Nearest rank: the smallest value that at least p percent of the values do not exceed.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    // For 200 values and p = 99 the rank is 198, so index 197 is taken and the two slowest are
    // passed over. With fewer than 100 values the 99th percentile is the largest one, as p = 100
    // is for any count. The clamp keeps p = 0 on the first value.
    const qsizetype rank = qsizetype(std::ceil(p / 100 * double(values.size())));
    return values.at(std::clamp<qsizetype>(rank - 1, 0, values.size() - 1));
}

QString ms(double nanoseconds)
{
    if (std::isnan(nanoseconds))
        return QStringLiteral("-"); // nothing was measured
    // Three decimals below 10 ms, one from there on: 1234567 ns reads "1.235 ms" and 25000000 ns
    // reads "25.0 ms".
    return QStringLiteral("%1 ms").arg(nanoseconds / 1e6, 0, 'f', nanoseconds < 1e7 ? 3 : 1);
}

QString mib(double kib)
{
    // The children report memory in KiB: 51200 reads "50.0 MiB".
    return QStringLiteral("%1 MiB").arg(kib / 1024, 0, 'f', 1);
}

QString ratioText(double r)
{
    return std::isnan(r) ? QStringLiteral("-") : QString::number(r, 'f', 2);
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// One run of the driver. Each section appends its rows to m_rows, its failures to m_problems and
// its key figures to m_ratio, and run() prints them at the end. Sections also leave things for
// later ones: startUp() the memory peaks, latency() the copy alice and the relay xavier for
// catchUp(), and catchUp() a newcomer for helpEngine(). A change to the order in run() has to
// respect that; with a section left out, the rows that build on it are skipped.
class BenchRun
{
public:
    explicit BenchRun(const Options &options)
        : m_options(options)
        , m_server(IrcTestServer::Kind::Ngircd)
    {
        // The limits of a public network: the pacing of the benchmarks must keep below them.
        m_server.setFloodControl(IrcTestServer::FloodControl::ServerDefaults);
        m_environment = QProcessEnvironment::systemEnvironment();
        // An empty DISPLAY counts like a missing one, since value() gives an empty string for
        // both.
        if (m_environment.value(QStringLiteral("DISPLAY")).isEmpty())
            m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Covers the early return of run() too, when the server did not start. After a full run the
    // children are already reset and the two processes ended, so there is little left to do.
    ~BenchRun()
    {
        shutDown();
    }

    // Ends every program the run started, so that nothing they say comes after the table.
    void shutDown()
    {
        for (std::unique_ptr<Child> *child : {&m_alice, &m_bob, &m_newcomer, &m_xavier, &m_yvonne}) {
            // finish() asks the program to quit and gives it time, where the destructor alone
            // would kill it at once.
            if (*child)
                (*child)->finish();
            child->reset();
        }
        // The program comes before the X server it draws on, so that it can end in an orderly way
        // instead of losing its display. Each gets five seconds after terminate() before it is
        // killed. Either pointer may be null when the idle section did not run or gave up early.
        for (QProcess *p : {m_program.get(), m_idleX.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
        m_watcher.reset();
        m_server.stop();
    }

    // Returns 0 when no problem was recorded, 1 when at least one was, and 2 when the IRC server
    // did not start. A goal that is missed shows as "no" in the table but does not change the exit
    // code.
    int run()
    {
        QString error;
        if (!m_server.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        progress(QStringLiteral("ngircd on %1:%2").arg(m_server.host()).arg(m_server.port()));

        auto wants = [this](const char *section) {
            // No --only at all means every section.
            return m_options.only.isEmpty() || m_options.only.contains(QLatin1String(section));
        };
        // Started first and collected by finishIdle(), so that the idle time passes while the
        // sections between them run.
        if (wants("idle"))
            startIdle();
        if (wants("protocol"))
            protocol();
        if (wants("startup")) {
            startUp();
            startUpWithText();
        }
        if (wants("latency"))
            latency();
        if (wants("spectators"))
            spectators();
        if (wants("receive"))
            receiveWork();
        if (wants("catchup"))
            catchUp();
        // Called whether or not the idle section ran. It has to come before shutDown(), which ends
        // the program under measurement.
        finishIdle();
        if (wants("help"))
            helpEngine();
        if (wants("crowd"))
            crowdedRoom();
        if (wants("flood"))
            floodedMove();
        // The programs and the server of the earlier sections end here, so that they do not run
        // beside the heal and simulation programs, which are given nothing from this run but their
        // sample or seed counts.
        shutDown();
        if (wants("heal"))
            heal();
        if (wants("sim"))
            simulation();

        printTable();
        for (const QString &problem : std::as_const(m_problems))
            std::printf("problem: %s\n", qPrintable(problem));
        // One line of key=value pairs with fixed names, for scripts to read; what was not measured
        // is a dash. The idle share has four decimals because its goal is 0.1 percent: a figure of
        // 0.0042 would read 0.00 with two.
        std::printf("ratios: latency_median=%s latency_p99=%s latency_frame_median=%s spectators_median=%s spectators_p99=%s spectators_frame_median=%s catchup=%s startup=%s rss=%s idle_cpu_pct=%s parse=%s heal_beyond_backoff_s=%s sim_heal_p99_s=%s receive_instructions=%s\n",
                    qPrintable(ratioText(m_ratio.latencyMedian)), qPrintable(ratioText(m_ratio.latencyP99)),
                    qPrintable(ratioText(m_ratio.latencyFrameMedian)),
                    qPrintable(ratioText(m_ratio.spectatorsMedian)), qPrintable(ratioText(m_ratio.spectatorsP99)),
                    qPrintable(ratioText(m_ratio.spectatorsFrameMedian)),
                    qPrintable(ratioText(m_ratio.catchUp)), qPrintable(ratioText(m_ratio.startUp)),
                    qPrintable(ratioText(m_ratio.rss)),
                    qPrintable(std::isnan(m_ratio.idleCpuPct) ? QStringLiteral("-") : QString::number(m_ratio.idleCpuPct, 'f', 4)),
                    qPrintable(ratioText(m_ratio.parse)), qPrintable(std::isnan(m_ratio.healBeyondBackOffS) ? QStringLiteral("-") : QString::number(m_ratio.healBeyondBackOffS, 'f', 3)),
                    qPrintable(std::isnan(m_ratio.simHealP99S) ? QStringLiteral("-") : QString::number(m_ratio.simHealP99S, 'f', 3)),
                    qPrintable(std::isnan(m_ratio.receiveInstructions) ? QStringLiteral("-") : QString::number(m_ratio.receiveInstructions, 'f', 0)));
        std::fflush(stdout);
        return m_problems.isEmpty() ? 0 : 1;
    }

private:
    static QString roomPath(const IrcTestServer &server, const QString &channel)
    {
        return QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(channel);
    }

    QString roomPath(const QString &channel) const
    {
        return roomPath(m_server, channel);
    }

    static void progress(const QString &text)
    {
        // Goes to standard error, so that standard output carries just the table, the problems and
        // the line of ratios.
        std::fprintf(stderr, "bench: %s\n", qPrintable(text));
    }

    // Records a failure without stopping the run: the calling section usually returns and the next
    // one goes on. The text appears at once among the progress lines and again below the table,
    // and it makes the exit code 1.
    void problem(const QString &text)
    {
        progress(QStringLiteral("PROBLEM: ") + text);
        m_problems.append(text);
    }

    // Returns a copy of the program whose first frame is out, or null. On null the problem is
    // already recorded, so callers just return; the half-started program is ended by the
    // destructor of Child.
    std::unique_ptr<Child> startCopy(const QString &name, qint64 *frameNs = nullptr)
    {
        auto copy = std::make_unique<Child>(name);
        if (!copy->start(QStringLiteral(BENCH_COPY), {}, m_environment)) {
            problem(copy->errorString());
            return nullptr;
        }
        // The report carries the time of the first frame in its second word, which startUp() reads
        // as well.
        const auto frame = copy->waitFor("frame", 30000);
        if (!frame) {
            problem(copy->errorString());
            return nullptr;
        }
        if (frameNs)
            *frameNs = frame->value(1).toLongLong();
        return copy;
    }

    std::unique_ptr<Child> startRelay(const QString &nick, const QString &channel, bool answers = false)
    {
        return startRelay(m_server, nick, channel, answers);
    }

    // Returns a bare client that has joined the channel, or null with the problem recorded. With
    // answers set, the relay gets one more argument; catchUp() relies on such relays to answer its
    // bare newcomers.
    std::unique_ptr<Child> startRelay(const IrcTestServer &server, const QString &nick, const QString &channel,
                                      bool answers = false)
    {
        auto relay = std::make_unique<Child>(nick);
        QStringList arguments{server.host(), QString::number(server.port()), nick, channel};
        if (answers)
            arguments << QStringLiteral("answer");
        // waitFor() runs only if start() succeeded, so errorString() speaks of the step that
        // failed.
        if (!relay->start(QStringLiteral(BENCH_RELAY), arguments)
            || !relay->waitFor("joined")) {
            problem(relay->errorString());
            return nullptr;
        }
        return relay;
    }

    // The toolkit floor: a Qt Widgets window that moves a label when a move line reaches its own
    // socket (bench_floor).
    std::unique_ptr<Child> startFloor(const QString &nick, const QString &channel)
    {
        auto floor = std::make_unique<Child>(nick);
        // Takes m_environment, unlike the relay, because it opens a window: without a display it
        // goes offscreen just as the copies do, and the two stay comparable.
        if (!floor->start(QStringLiteral(BENCH_FLOOR), {m_server.host(), QString::number(m_server.port()), nick, channel},
                          m_environment)
            || !floor->waitFor("joined", 30000)) {
            problem(floor->errorString());
            return nullptr;
        }
        return floor;
    }

    // Sends the copy into a room on m_server and waits until it says that it is in. The sections
    // with a server of their own write the "enter" command themselves.
    bool enter(Child &copy, const QString &channel, const QString &alias)
    {
        copy.send("enter " + roomPath(channel).toUtf8() + ' ' + alias.toUtf8());
        if (!copy.waitFor("entered", 30000)) {
            problem(copy.errorString());
            return false;
        }
        return true;
    }

    // ---- Idle: the real program, in a room it was made to enter through its join dialog ----

    std::optional<QByteArray> xdotool(const QStringList &arguments)
    {
        // Runs one xdotool command on the idle display to its end. The result is nullopt on
        // failure and the trimmed output otherwise; that may well be empty, so callers test the
        // optional and not its content.
        QProcess p;
        p.setProcessEnvironment(m_idleEnvironment);
        p.start(QStringLiteral("xdotool"), arguments);
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            // After a time-out the command still runs; it has to end before its error output is
            // read for the message.
            p.kill();
            p.waitForFinished();
            problem(QStringLiteral("xdotool %1 failed: %2").arg(arguments.join(u' '), QString::fromUtf8(p.readAllStandardError())));
            return std::nullopt;
        }
        return p.readAllStandardOutput().trimmed();
    }

    // An X server for the idle program alone: windows that the other benchmarks open and close
    // on the shared display would wake it up (activation, exposure), which is not idling.
    bool startIdleDisplay()
    {
        m_idleX = std::make_unique<QProcess>();
        // Standard output must carry nothing but the display number, so the error output is kept
        // apart from it.
        m_idleX->setProcessChannelMode(QProcess::SeparateChannels);
        // With -displayfd the X server picks a free display by itself and writes its number to the
        // given descriptor, here standard output. That avoids a clash with a display already in
        // use.
        m_idleX->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer waited;
        waited.start();
        QByteArray number;
        // The newline marks the number as complete: a first read of "1" could be the start of
        // "12". The loop also ends after 20 s or when the server has died, and the missing newline
        // then tells the failure.
        while (!number.contains('\n') && waited.elapsed() < 20000 && m_idleX->state() != QProcess::NotRunning) {
            m_idleX->waitForReadyRead(500);
            number += m_idleX->readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            problem(QStringLiteral("idle: Xvfb did not start: ") + QString::fromUtf8(m_idleX->readAllStandardError()));
            return false;
        }
        m_idleEnvironment = m_environment;
        // "12\n" becomes ":12".
        m_idleEnvironment.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        // The constructor may have set the offscreen platform for want of a shared display. The
        // program has a real display here, and xdotool can find its window only if it opens one
        // there.
        m_idleEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return true;
    }

    // Brings the real program into a room by keyboard and then leaves a timer sampling it. Each
    // failure returns before the timer is made, and a null m_idleSampler is how finishIdle() knows
    // that there is nothing to collect.
    void startIdle()
    {
        progress(QStringLiteral("idle: the real program enters #idle through its join dialog, on an X server of its own"));
        if (!startIdleDisplay())
            return;
        // The watcher joins before the program does, since a member of the channel is told of a
        // JOIN only if it is already there.
        m_watcher = std::make_unique<RawIrcClient>();
        if (!m_watcher->connectAndRegister(m_server.host(), m_server.port(), QStringLiteral("watcher"))
            || !m_watcher->join(QStringLiteral("#idle"))) {
            problem(QStringLiteral("idle: watcher: ") + m_watcher->errorString());
            return;
        }
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(m_idleEnvironment);
        m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program->start(QStringLiteral(TESSARIN_PROGRAM), {});
        if (!m_program->waitForStarted()) {
            problem(QStringLiteral("idle: cannot run the program: ") + m_program->errorString());
            return;
        }
        const QString pid = QString::number(m_program->processId());
        // As a person would: the window opens with the focus on Enter Room, the default button, so
        // Return opens the join dialog; its focus is in the alias box, Tab leads to the room
        // path, and Return presses OK. The window is focused before every step, since without a
        // window manager nothing else gives it the keyboard.
        auto windowOf = [&](const QString &title) -> QString {
            // With --sync the search waits until a matching window exists; the 20 s limit in
            // xdotool() bounds that. Several matches come one to a line and the first is taken.
            const auto found = xdotool({"search", "--sync", "--all", "--onlyvisible", "--pid", pid, "--name", title});
            return found ? QString::fromUtf8(found->split('\n').first()) : QString();
        };
        auto keys = [&](const QString &window, const QStringList &what) {
            return xdotool({"windowfocus", "--sync", window})
                && xdotool(QStringList{"key", "--clearmodifiers", "--delay", "40"} + what);
        };
        auto type = [&](const QString &window, const QString &text) {
            return xdotool({"windowfocus", "--sync", window})
                && xdotool({"type", "--clearmodifiers", "--delay", "30", "--", text});
        };
        // The anchors keep the search to the exact title, so that another window with this word in
        // its title is not taken.
        const QString window = windowOf(QStringLiteral("^Tessarin$"));
        if (window.isEmpty() || !keys(window, {"Return"}))
            return;
        const QString dialog = windowOf(QStringLiteral("^Join Game Options$"));
        // Ctrl+A before typing selects whatever the field already holds, so that the typed text
        // replaces it instead of being added to it.
        if (dialog.isEmpty() || !keys(dialog, {"ctrl+a"}) || !type(dialog, QStringLiteral("idler"))
            || !keys(dialog, {"Tab", "ctrl+a"}) || !type(dialog, roomPath(QStringLiteral("#idle")))
            || !keys(dialog, {"Return"}))
            return;
        // The proof of entry is the JOIN that the server relays to the watcher, not the closing of
        // the dialog, which says nothing about the connection.
        if (m_watcher->waitForLine(QRegularExpression(QStringLiteral("^:idler!\\S+ JOIN ")), 30000).isEmpty()) {
            problem(QStringLiteral("idle: the program did not join #idle"));
            return;
        }
        // The name list and the catch-up request pass; the watcher never answers the request, so
        // the program waits for the answer, then tells its pane that nobody sent the board.
        pause(BoardKeeper::kAnswerWaitMs + 1000);
        // Read before the measurement begins, and shown by finishIdle() as the state of the
        // program in a room.
        m_idleEngine = ProcessProbe::engineSigns(pid_t(m_program->processId()));

        const pid_t p = pid_t(m_program->processId());
        // The first reading is taken after the pause, so the work of starting and entering is not
        // counted: each later reading is compared with the one before.
        m_idleLast = ProcessProbe::threadCounters(p);
        m_idleClock.start();
        m_idleSampler = std::make_unique<QTimer>();
        // Every second: what each thread did since the last reading. A thread that ends between
        // two readings loses at most its last second.
        QObject::connect(m_idleSampler.get(), &QTimer::timeout, [this, p] {
            // Each tick adds one entry to m_idleSeconds, m_idleThreads and m_idleThreadEnded
            // alike, so an index means the same reading in all three. The CPU time is just summed.
            const auto now = ProcessProbe::threadCounters(p);
            QSet<QByteArray> threads;
            const ProcessProbe::ThreadCounters d = ProcessProbe::difference(m_idleLast, now, &threads);
            // Puts the new reading in place for the next tick and hands back the old one, which is
            // still needed below to see which threads are gone.
            const QHash<qint64, ProcessProbe::ThreadCounters> before = std::exchange(m_idleLast, now);
            m_idleCpuNs += d.cpuNs;
            m_idleSeconds.append(d.switches);
            QList<QByteArray> names = threads.values();
            // A set has no fixed order; sorting gives the same threads the same text every time.
            std::sort(names.begin(), names.end());
            m_idleThreads.append(QString::fromUtf8(names.join('+')));
            // A thread that ended: a worker of a thread pool expiring once its idle time is up.
            bool ended = false;
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                ended = ended || !now.contains(it.key());
            m_idleThreadEnded.append(ended);
            // The timer stops itself once the time is up. The time that really passed is kept, and
            // the CPU share is worked out from it rather than from the option.
            if (m_idleClock.elapsed() >= m_options.idleSeconds * 1000) {
                m_idleElapsedMs = m_idleClock.elapsed();
                m_idleSampler->stop();
            }
        });
        m_idleSampler->start(1000);
        progress(QStringLiteral("idle: measuring for %1 s while the other benchmarks run").arg(m_options.idleSeconds));
    }

    void finishIdle()
    {
        if (!m_idleSampler)
            return;
        // pause() runs the event loop, and the sampler needs that loop to tick and to stop itself;
        // a plain sleep here would never end.
        while (m_idleSampler->isActive())
            pause(200);
        if (m_program->state() != QProcess::Running) {
            problem(QStringLiteral("idle: the program ended while idle"));
            return;
        }
        const double cpuNs = double(m_idleCpuNs);
        // Milliseconds times 1e6 are nanoseconds. 30 ms of CPU in 60 s is 3e7 / 6e10 * 100 = 0.05
        // percent of one core.
        const double pct = cpuNs / (double(m_idleElapsedMs) * 1e6) * 100;
        m_ratio.idleCpuPct = pct;
        // The seconds in which the program ran at all, and how often.
        QStringList wakes;
        qint64 total = 0;
        for (int i = 0; i < m_idleSeconds.size(); ++i) {
            // Seconds in which nothing happened are left out; a second in which a thread ended is
            // listed even with no switches counted.
            if (m_idleSeconds.at(i) > 0 || m_idleThreadEnded.value(i))
                wakes << QStringLiteral("%1 s: %2 %3%4").arg(i + 1).arg(m_idleSeconds.at(i)).arg(m_idleThreads.value(i),
                                                                       m_idleThreadEnded.value(i) ? QStringLiteral(", a thread ended") : QString());
            total += m_idleSeconds.at(i);
        }
        // A timer faster than the keep-alive (a PING after a minute of silence, and the server's
        // answer) would wake the program more than once a minute: runs of seconds with
        // wake-ups, more than one in the minute. The second in which a thread ended, and the
        // next, in which the main thread hears of it, are the one-off expiry of a thread pool's
        // worker, no timer of the program's.
        auto oneOff = [this](int i) {
            return m_idleThreadEnded.value(i) || (i > 0 && m_idleThreadEnded.value(i - 1));
        };
        // Index -1 counts as not awake, so a run that begins in the first second is found below.
        auto awake = [&](int i) { return i >= 0 && m_idleSeconds.at(i) > 0 && !oneOff(i); };
        int runs = 0;
        // Counts the starts of runs. Wake-ups in seconds 10, 11 and 40 are two runs: second 11
        // continues the one begun in 10.
        for (int i = 0; i < m_idleSeconds.size(); ++i) {
            if (awake(i) && !awake(i - 1))
                ++runs;
        }
        m_rows.append({QStringLiteral("idle CPU in %1 s in a room").arg(m_idleElapsedMs / 1000),
                       QStringLiteral("%1 (%2 %)").arg(ms(cpuNs)).arg(pct, 0, 'f', 4), QString(), qQNaN(),
                       QStringLiteral("< 0.1 % of a core"), yesNo(pct < 0.1)});
        // One run is allowed for each minute. After 60 s the test is runs * 60 <= 61, so one run
        // holds and two do not.
        m_rows.append({QStringLiteral("idle wake-ups [second: count thread]"),
                       QStringLiteral("%1 [%2]").arg(total).arg(wakes.isEmpty() ? QStringLiteral("none") : wakes.join(QStringLiteral(", "))),
                       QString(), qQNaN(), QStringLiteral("only the keep-alive"), yesNo(runs * 60 <= m_idleElapsedMs / 1000 + 1)});
        m_rows.append({QStringLiteral("web engine, real program in a room"), ProcessProbe::describe(m_idleEngine),
                       QString(), qQNaN(), QStringLiteral("none before Help"), yesNo(!m_idleEngine.any())});
    }

    // ---- The simulation of a room ----

    void simulation()
    {
        const int seeds = 340000; // about a million simulated minutes
        progress(QStringLiteral("simulation: %1 seeds of a room under faults, in virtual time").arg(seeds));
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Needs neither a display nor the IRC server of this run; its figures come as text on
        // standard output, while its error output goes straight through.
        p.start(QStringLiteral(BENCH_SIM), {QStringLiteral("--seeds"), QString::number(seeds)});
        // Up to thirty minutes. The wait blocks this process.
        if (!p.waitForFinished(30 * 60000) || p.exitCode() != 0) {
            problem(QStringLiteral("bench_sim failed"));
            return;
        }
        // Files each output line under its first word with the other words as its values, so the
        // order of the lines does not matter. If a word came twice, the later line would replace
        // the earlier.
        QHash<QString, QList<QByteArray>> lines;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            lines.insert(QString::fromUtf8(words.value(0)), words.mid(1));
        }
        const QList<QByteArray> heal = lines.value(QStringLiteral("heal_ms"));
        // The line holds labels and values by turns, and the values are read at positions 1, 3 and
        // 5, so six words are the least that at(5) can do with.
        if (heal.size() < 6) {
            problem(QStringLiteral("bench_sim gave no figures"));
            return;
        }
        // The line gives milliseconds; the ratio line and the table show seconds.
        m_ratio.simHealP99S = heal.at(3).toDouble() / 1000;
        const QList<QByteArray> failed = lines.value(QStringLiteral("failed"));
        m_rows.append({QStringLiteral("simulation: seeds (simulated minutes, faults)"),
                       QStringLiteral("%1 (%2 min, %3 faults)").arg(QString::fromUtf8(lines.value(QStringLiteral("seeds")).value(0)),
                                                                   QString::fromUtf8(lines.value(QStringLiteral("simulated_minutes")).value(0)),
                                                                   QString::fromUtf8(lines.value(QStringLiteral("faults")).value(0))),
                       QString(), qQNaN(), QStringLiteral("report"), QString()});
        m_rows.append({QStringLiteral("  seeds that broke a property"),
                       QStringLiteral("%1 (first: %2)").arg(QString::fromUtf8(failed.value(0)), QString::fromUtf8(failed.value(1))),
                       QString(), qQNaN(), QString(), QString()});
        m_rows.append({QStringLiteral("  time to agreement after the last fault, median / p99 / max"),
                       QStringLiteral("%1 / %2 / %3 s").arg(heal.at(1).toDouble() / 1000).arg(heal.at(3).toDouble() / 1000).arg(heal.at(5).toDouble() / 1000),
                       QString(), qQNaN(), QString(), QString()});
        m_rows.append({QStringLiteral("  lines sent per line received"),
                       QString::fromUtf8(lines.value(QStringLiteral("lines_sent_per_received")).value(0)), QString(), qQNaN(), QString(), QString()});
    }

    // ---- Protocol core ----

    void protocol()
    {
        progress(QStringLiteral("protocol core (Google Benchmark)"));
        QProcess p;
        // Error output is passed through and kept out of standard output, which has to be pure
        // JSON for the parser below.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(BENCH_PROTOCOL), {QStringLiteral("--benchmark_format=json"),
                                                 QStringLiteral("--benchmark_min_time=0.5")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            problem(QStringLiteral("bench_protocol failed"));
            return;
        }
        QHash<QString, double> perSecond;
        const QJsonArray benchmarks = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("benchmarks")).toArray();
        for (const QJsonValue &b : benchmarks) {
            const QJsonObject o = b.toObject();
            // A failed benchmark is reported by its own message. It may lack a rate, which then
            // reads as 0.
            if (o.contains(QStringLiteral("error_occurred")) && o.value(QStringLiteral("error_occurred")).toBool())
                problem(QStringLiteral("bench_protocol: %1: %2").arg(o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("error_message")).toString()));
            perSecond.insert(o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("items_per_second")).toDouble());
        }
        const double limit = perSecond.value(QStringLiteral("memchrLines"));
        const double road = perSecond.value(QStringLiteral("parseAndDecode"));
        // A missing name reads as 0 from the hash, so this also catches output that was not JSON,
        // and it keeps the division below from having a zero divisor.
        if (limit <= 0 || road <= 0) {
            problem(QStringLiteral("bench_protocol gave no figures"));
            return;
        }
        // The rates are lines per second, so the limit is divided by the program's rate and not
        // the other way round. 200 M against 50 M gives 4: four times the cost of the bare memchr.
        // Like the time ratios, larger is worse.
        m_ratio.parse = limit / road;
        auto rate = [](double perSecond) { return QStringLiteral("%1 M lines/s").arg(perSecond / 1e6, 0, 'f', 2); };
        m_rows.append({QStringLiteral("protocol core: lines parsed, DATA decoded"), rate(road), rate(limit) + QStringLiteral(" (memchr)"),
                       m_ratio.parse, QStringLiteral("report"), QString()});
        m_rows.append({QStringLiteral("  of it: line buffer alone"), rate(perSecond.value(QStringLiteral("lineBufferOnly"))), QString(),
                       limit / perSecond.value(QStringLiteral("lineBufferOnly")), QString(), QString()});
        m_rows.append({QStringLiteral("  of it: parser alone"), rate(perSecond.value(QStringLiteral("parseOnly"))), QString(),
                       limit / perSecond.value(QStringLiteral("parseOnly")), QString(), QString()});
        m_rows.append({QStringLiteral("  of it: decoding one move"), QStringLiteral("%1 M values/s").arg(perSecond.value(QStringLiteral("decodeMoveOnly")) / 1e6, 0, 'f', 2),
                       QString(), qQNaN(), QString(), QString()});
    }

    // ---- Start-up, memory, join dialog ----

    void startUp()
    {
        // Each turn starts a fresh process, waits for its first frame, asks for its peak memory
        // and ends it. The copy also has to open its join dialog and say whether the web engine
        // came up. Any start that fails abandons the whole section, so its rows rest on complete
        // series.
        progress(QStringLiteral("start-up: %1 starts of the program's window and of an empty window").arg(m_options.starts));
        QList<double> copyStart, emptyStart, copyProcStart, emptyProcStart, copyPeak, emptyPeak, dialog;
        int dialogEngines = 0, dialogs = 0, engineAfterDialog = 0;
        for (int i = 0; i < m_options.starts; ++i) {
            for (int which = 0; which < 2; ++which) {
                // The two take turns at going first: for i = 0 the copy starts before the empty
                // window, for i = 1 after it. Whatever the first start of a pair costs or warms up
                // falls on both sides alike.
                const bool isCopy = (which == 0) == (i % 2 == 0);
                // A new object for each start; if the section returns early, its destructor ends
                // the program.
                Child child(isCopy ? QStringLiteral("window") : QStringLiteral("empty window"));
                if (!child.start(QString::fromUtf8(isCopy ? BENCH_COPY : BENCH_EMPTYWINDOW), {}, m_environment)) {
                    problem(child.errorString());
                    return;
                }
                const auto frame = child.waitFor("frame", 30000);
                if (!frame) {
                    problem(child.errorString());
                    return;
                }
                // Two clocks for the same frame: from just before the driver started the process,
                // and from the start time the process gives for itself in the third word. The
                // second has steps of 10 ms, so the goal is set on the first.
                const double fromSpawn = double(frame->value(1).toLongLong() - child.startedAtNs());
                const double fromProcStart = double(frame->value(1).toLongLong() - frame->value(2).toLongLong());
                (isCopy ? copyStart : emptyStart).append(fromSpawn);
                (isCopy ? copyProcStart : emptyProcStart).append(fromProcStart);
                pause(500); // whatever the program does right after its first frame
                // Memory is asked for before the dialog is opened, so that the dialog adds nothing
                // to the peak.
                child.send("rss");
                const auto rss = child.waitFor("rss");
                if (!rss) {
                    problem(child.errorString());
                    return;
                }
                (isCopy ? copyPeak : emptyPeak).append(rss->value(1).toDouble());
                if (isCopy) {
                    child.send("dialog");
                    // The answer holds the time to the dialog's first frame and then "1" if the
                    // engine was there. Without an answer the start still counts, but dialogs
                    // falls short of starts and the row cannot hold.
                    if (const auto d = child.waitFor("dialog")) {
                        ++dialogs;
                        dialog.append(d->value(1).toDouble());
                        dialogEngines += d->value(2) == "1";
                    } else {
                        problem(child.errorString());
                    }
                    // Asked once more after the dialog's frame, in case the engine came up only
                    // then.
                    child.send("engine");
                    if (const auto e = child.waitFor("engine"))
                        engineAfterDialog += e->value(1) == "1";
                }
                child.finish();
            }
        }
        m_ratio.startUp = median(copyStart) / median(emptyStart);
        m_rows.append({QStringLiteral("start-up to first frame (median of %1)").arg(copyStart.size()),
                       ms(median(copyStart)), ms(median(emptyStart)), m_ratio.startUp,
                       QStringLiteral("<= 1.3"), yesNo(m_ratio.startUp <= 1.3)});
        m_rows.append({QStringLiteral("  same, from /proc start time (10 ms ticks)"),
                       ms(median(copyProcStart)), ms(median(emptyProcStart)),
                       median(copyProcStart) / median(emptyProcStart), QString(), QString()});
        // Kept for catchUp(), which compares the peak in a room with these. They stay 0 when this
        // section is not run.
        m_startPeakKiB = median(copyPeak);
        m_emptyPeakKiB = median(emptyPeak);
        m_rows.append({QStringLiteral("peak resident memory after start"), mib(m_startPeakKiB), mib(m_emptyPeakKiB),
                       m_startPeakKiB / m_emptyPeakKiB, QStringLiteral("<= 1.5"), yesNo(m_startPeakKiB / m_emptyPeakKiB <= 1.5)});
        // Holds only if every start gave a dialog answer and no answer named the engine, neither
        // at the frame nor after it.
        m_rows.append({QStringLiteral("join dialog: Enter Room to its first frame"),
                       QStringLiteral("%1 (median of %2)").arg(ms(median(dialog))).arg(dialogs), QString(), qQNaN(),
                       QStringLiteral("no web engine"),
                       yesNo(dialogs == m_options.starts && dialogEngines == 0 && engineAfterDialog == 0)});
        // Both counts may tell of the same runs, so the larger is shown rather than the sum.
        if (dialogEngines || engineAfterDialog)
            problem(QStringLiteral("the web engine was loaded on the join dialog's path in %1 of %2 runs").arg(qMax(dialogEngines, engineAfterDialog)).arg(dialogs));
    }

    // The empty window loads no fonts at all: the same window with one line of text, started in
    // turn with the empty one, shows what any window that shows a word pays for its fonts.
    void startUpWithText()
    {
        QList<double> text, empty;
        for (int i = 0; i < m_options.starts; ++i) {
            for (int which = 0; which < 2; ++which) {
                // The same turn-taking as in startUp(). Both sides are the same executable, told
                // apart by its argument, so the difference between them is the line of text.
                const bool withText = (which == 0) == (i % 2 == 0);
                Child child(withText ? QStringLiteral("window with text") : QStringLiteral("empty window"));
                if (!child.start(QStringLiteral(BENCH_EMPTYWINDOW), withText ? QStringList{QStringLiteral("text")} : QStringList{},
                                 m_environment)) {
                    problem(child.errorString());
                    return;
                }
                const auto frame = child.waitFor("frame", 30000);
                if (!frame) {
                    problem(child.errorString());
                    return;
                }
                (withText ? text : empty).append(double(frame->value(1).toLongLong() - child.startedAtNs()));
                child.finish();
            }
        }
        m_rows.append({QStringLiteral("  an empty window with one line of text, to its first frame (median of %1)").arg(text.size()),
                       ms(median(text)), ms(median(empty)), median(text) / median(empty), QString(), QString()});
    }

    // ---- Move latency ----

    void latency()
    {
        // Each slot holds one move of the program and, half a slot later, one line of the bare
        // relay with the same piece words. Both sides thus meet the same state of the machine, and
        // a disturbance during the run weighs on both. Every process stamps its own events; the
        // driver only collects the reports and subtracts.
        progress(QStringLiteral("move latency: %1 moves each way round, one every %2 ms, against a bare relay").arg(m_options.moves).arg(m_options.slotMs));
        // Members rather than locals: alice and xavier are needed again by catchUp(), and
        // shutDown() ends whatever is left.
        m_alice = startCopy(QStringLiteral("alice"));
        m_bob = startCopy(QStringLiteral("bob"));
        if (!m_alice || !m_bob || !enter(*m_alice, QStringLiteral("#bench"), QStringLiteral("alice"))
            || !enter(*m_bob, QStringLiteral("#bench"), QStringLiteral("bob")))
            return;
        // Told to answer, because the newcomers of the second catch-up series ask xavier.
        m_xavier = startRelay(QStringLiteral("xavier"), QStringLiteral("#relay"), true);
        m_yvonne = startRelay(QStringLiteral("yvonne"), QStringLiteral("#relay"));
        // A bare client in the program's room tells the sender's part from the receiver's. In the
        // relay's room the toolkit floor listens: the server relays every line to two clients
        // either way, and the floor's frame is the baseline of the copy's.
        std::unique_ptr<Child> oscar = startRelay(QStringLiteral("oscar"), QStringLiteral("#bench"));
        std::unique_ptr<Child> floor = startFloor(QStringLiteral("floor"), QStringLiteral("#relay"));
        if (!m_xavier || !m_yvonne || !oscar || !floor)
            return;
        // The copies give the "moved" and "framed" reports that the loop waits for once they have
        // been told to, so this comes before the first move.
        for (Child *c : {m_alice.get(), m_bob.get()}) {
            c->send("report-moves");
            c->waitFor("reporting");
        }

        // All in nanoseconds. The program's lists count from the drop unless they measure a single
        // stage; the relay's and the floor's count from the moment the relay sent its line.
        QList<double> program, relay, senderPart, receiverPart, writePart, handlerPart, inReceiver;
        QList<double> programFrame, floorFrame, wireToRead, moveToFrame, floorReadToFrame;
        QElapsedTimer clock;
        clock.start();
        // The warm-up moves go through the same waits as the counted ones, so that their reports
        // do not remain queued.
        const int total = m_options.warmUpMoves + m_options.moves;
        for (int i = 0; i < total; ++i) {
            const bool counted = i >= m_options.warmUpMoves;
            // Even moves go from alice to bob, odd ones back, so both directions are measured and
            // each copy sends in every second slot only.
            Child &sender = i % 2 ? *m_bob : *m_alice;
            Child &receiver = i % 2 ? *m_alice : *m_bob;
            sender.send("move " + QByteArray::number(i));
            // Its words 1 to 4 name the move, word 5 is the time of the drop and word 6 the time
            // when its mouse event had been handled.
            const auto sent = sender.waitFor("sent", 5000);
            if (!sent) {
                problem(sender.errorString());
                return;
            }
            const Child::Words piece = sent->mid(1, 4);
            // The four words must be the same as the sender's, so that a report of another move is
            // not taken for this one. waitFor() also drops the "moved" reports queued before it.
            const auto moved = receiver.waitFor("moved", 5000, [&](const Child::Words &w) { return w.mid(1, 4) == piece; });
            if (!moved) {
                problem(QStringLiteral("move %1 did not arrive: %2").arg(i).arg(receiver.errorString()));
                return;
            }
            // These three waits take the earliest report there is, with nothing to match it to the
            // move. They stay in step because each is taken once for every move, the warm-up
            // included.
            const auto framed = receiver.waitFor("framed", 5000);
            const auto written = sender.waitFor("written", 5000);
            const auto observed = oscar->waitFor("got", 5000);
            // Only "framed" and "got" are required. Without a "written" report the move still
            // counts and is merely left out of the stages that need that time.
            if (!observed || !framed) {
                problem(observed ? receiver.errorString() : oscar->errorString());
                return;
            }
            if (counted) {
                const qint64 dropped = sent->value(5).toLongLong();
                program.append(double(moved->value(5).toLongLong() - dropped));
                senderPart.append(double(observed->value(1).toLongLong() - dropped));
                // A negative time means that the copy could not tell when the socket wrote.
                if (written && written->value(1).toLongLong() >= 0)
                    writePart.append(double(written->value(1).toLongLong() - dropped));
                handlerPart.append(double(sent->value(6).toLongLong() - dropped));
                receiverPart.append(double(moved->value(5).toLongLong() - observed->value(1).toLongLong()));
                const qint64 readable = moved->value(6).toLongLong();
                // A stamp from before the drop belongs to earlier data, so it says nothing about
                // this move and the two stages that need it leave the move out.
                if (readable > dropped)
                    inReceiver.append(double(moved->value(5).toLongLong() - readable));
                if (readable > dropped && written && written->value(1).toLongLong() >= 0)
                    wireToRead.append(double(readable - written->value(1).toLongLong()));
                // A negative time means that no frame was seen; the move then counts for the
                // latency but not for the frame figures, whose row gives its own count.
                if (framed->value(1).toLongLong() >= 0) {
                    programFrame.append(double(framed->value(1).toLongLong() - dropped));
                    moveToFrame.append(double(framed->value(1).toLongLong() - moved->value(5).toLongLong()));
                }
            }

            // The relay's turn is in the middle of the slot. With slots of 550 ms and i = 3 it is
            // due at 1650 + 275 = 1925 ms, and the next move of the program at 2200 ms.
            waitUntil(clock, qint64(i) * m_options.slotMs + m_options.slotMs / 2);
            Child &from = i % 2 ? *m_yvonne : *m_xavier;
            Child &to = i % 2 ? *m_xavier : *m_yvonne;
            // Carries the same four words as the program's move, and the sides swap along with the
            // copies, so the two lines are alike in what the server has to relay.
            from.send("send #relay 8194 0 0 " + piece.join(' '));
            const auto relaySent = from.waitFor("sent", 5000);
            const auto got = relaySent ? to.waitFor("got", 5000) : std::nullopt;
            if (!got) {
                problem(QStringLiteral("relay %1 did not arrive: %2").arg(i).arg(relaySent ? to.errorString() : from.errorString()));
                return;
            }
            // The floor sits in the relay's room, so this line reached it too. The first time in
            // its report is when it read the line, the second when its frame was out.
            const auto floorFramed = floor->waitFor("framed", 5000);
            if (!floorFramed) {
                problem(floor->errorString());
                return;
            }
            if (counted) {
                // Both baselines start here, when the bare client sent the line, as the program's
                // figures start at the drop.
                const qint64 at = relaySent->value(1).toLongLong();
                relay.append(double(got->value(1).toLongLong() - at));
                floorFrame.append(double(floorFramed->value(2).toLongLong() - at));
                floorReadToFrame.append(double(floorFramed->value(2).toLongLong() - floorFramed->value(1).toLongLong()));
            }
            // Counted from the common start and not from the end of the last move, so delays do
            // not add up over the run.
            waitUntil(clock, qint64(i + 1) * m_options.slotMs);
        }
        m_ratio.latencyMedian = median(program) / median(relay);
        // With the default 200 moves this compares the third slowest move on each side.
        m_ratio.latencyP99 = percentile(program, 99) / percentile(relay, 99);
        m_rows.append({QStringLiteral("move latency, median of %1").arg(program.size()), ms(median(program)), ms(median(relay)),
                       m_ratio.latencyMedian, QStringLiteral("<= 2"), yesNo(m_ratio.latencyMedian <= 2)});
        m_rows.append({QStringLiteral("move latency, 99th percentile"), ms(percentile(program, 99)), ms(percentile(relay, 99)),
                       m_ratio.latencyP99, QStringLiteral("<= 3"), yesNo(m_ratio.latencyP99 <= 3)});
        m_rows.append({QStringLiteral("  slowest move"), ms(percentile(program, 100)), ms(percentile(relay, 100)),
                       percentile(program, 100) / percentile(relay, 100), QString(), QString()});
        m_ratio.latencyFrameMedian = median(programFrame) / median(floorFrame);
        m_rows.append({QStringLiteral("move latency to the frame, median of %1 (baseline: the toolkit floor)").arg(programFrame.size()),
                       ms(median(programFrame)), ms(median(floorFrame)), m_ratio.latencyFrameMedian,
                       QStringLiteral("<= 1.3"), yesNo(m_ratio.latencyFrameMedian <= 1.3)});
        m_rows.append({QStringLiteral("  the same, 99th percentile"), ms(percentile(programFrame, 99)), ms(percentile(floorFrame, 99)),
                       percentile(programFrame, 99) / percentile(floorFrame, 99), QString(), QString()});
        m_rows.append({QStringLiteral("  stage, median: release until the sender's socket wrote it"), ms(median(writePart)),
                       QString(), qQNaN(), QString(), QString()});
        // The relay's whole way from send to receipt is the baseline here, because it too is made
        // up of the server and a wake-up.
        m_rows.append({QStringLiteral("  stage, median: written until the receiving copy's event loop sees it (server, wake-up)"), ms(median(wireToRead)),
                       ms(median(relay)), median(wireToRead) / median(relay), QString(), QString()});
        m_rows.append({QStringLiteral("  stage, median: seen until the board placed the piece"), ms(median(inReceiver)),
                       QString(), qQNaN(), QString(), QString()});
        m_rows.append({QStringLiteral("  stage, median: placed until the frame is with the X server (floor: read until frame)"), ms(median(moveToFrame)),
                       ms(median(floorReadToFrame)), median(moveToFrame) / median(floorReadToFrame), QString(), QString()});
        m_rows.append({QStringLiteral("  of it, median: the drop's mouse event handled"), ms(median(handlerPart)),
                       QString(), qQNaN(), QString(), QString()});
        m_rows.append({QStringLiteral("  of it, median: drop until a bare client in the room has it"), ms(median(senderPart)),
                       ms(median(relay)), median(senderPart) / median(relay), QString(), QString()});
        m_rows.append({QStringLiteral("  of it, median: that client has it until the other copy moved"), ms(median(receiverPart)),
                       QString(), qQNaN(), QString(), QString()});
        // These two belong to this section alone and end here. The members stay alive for
        // catchUp().
        oscar->finish();
        floor->finish();
    }

    static void waitUntil(const QElapsedTimer &clock, qint64 atMs)
    {
        // A moment already past is no error: the caller goes on at once and may catch up in the
        // next slot.
        const qint64 left = atMs - clock.elapsed();
        if (left > 0)
            pause(int(left));
    }

    // ---- A room with spectators ----

    // Two players take turns and eight spectators watch, every one a copy of its own: a move's
    // latency is from the drop until the last of the nine other copies has moved the piece.
    // Against two bare players and eight bare listeners in a room of their own on the same
    // server, its moves interleaved with the copies'.
    void spectators()
    {
        // The two players are among the ten: copies 0 and 1 play, the other eight just watch, and
        // nine copies have to follow each move.
        constexpr int Copies = 10;
        const QString room = QStringLiteral("#crowd");
        const QString bareRoom = QStringLiteral("#crowdrelay");
        // The toolkit floor of the frame figure: a bare player's line to nine floor windows.
        const QString floorRoom = QStringLiteral("#crowdfloor");
        progress(QStringLiteral("spectators: %1 moves in a room of %2 copies, against %2 bare clients").arg(m_options.spectatorMoves).arg(Copies));
        std::vector<std::unique_ptr<Child>> copies, bare, floors;
        std::unique_ptr<Child> floorPlayer = startRelay(QStringLiteral("floorplayer"), floorRoom);
        if (!floorPlayer)
            return;
        // As many floor windows as there are copies that receive a move, so that both figures wait
        // for the last of nine frames.
        for (int i = 0; i < Copies - 1; ++i) {
            floors.push_back(startFloor(QStringLiteral("floor%1").arg(i), floorRoom));
            if (!floors.back())
                return;
        }
        for (int i = 0; i < Copies; ++i) {
            const QString alias = QStringLiteral("crowd%1").arg(i);
            copies.push_back(startCopy(alias));
            if (!copies.back() || !enter(*copies.back(), room, alias))
                return;
            bare.push_back(startRelay(QStringLiteral("bare%1").arg(i), bareRoom));
            if (!bare.back())
                return;
        }
        // Asked only when all have entered, so the reports begin with the measured moves.
        for (auto &c : copies) {
            c->send("report-moves");
            if (!c->waitFor("reporting")) {
                problem(c->errorString());
                return;
            }
        }
        // The copies' send queues earn back their burst after the catch-ups.
        pause(int(IrcSendQueue::Pacing().intervalMs * IrcSendQueue::Pacing().burst));

        QList<double> program, relay, firstProgram, firstRelay, programFrame, floorFrame;
        QElapsedTimer clock;
        clock.start();
        const int total = m_options.warmUpMoves + m_options.spectatorMoves;
        // A slot has three parts: the copies' move at its start, the bare line after a half and
        // the line to the floor windows after three quarters. With slots of 600 ms these are at 0,
        // 300 and 450 ms, which keeps the three rooms out of each other's way.
        for (int i = 0; i < total; ++i) {
            const bool counted = i >= m_options.warmUpMoves;
            const int player = i % 2;
            Child &sender = *copies.at(size_t(player));
            sender.send("move " + QByteArray::number(i));
            const auto sent = sender.waitFor("sent", 5000);
            if (!sent) {
                problem(sender.errorString());
                return;
            }
            const Child::Words piece = sent->mid(1, 4);
            const qint64 dropped = sent->value(5).toLongLong();
            // -1 means nothing yet. Arrivals at 7, 5 and 9 leave first = 5 and last = 9.
            qint64 first = -1, last = -1, lastFrame = -1;
            bool framesSeen = true;
            // Asking the copies one after another does not distort the times: each copy stamps its
            // own move, and a report that comes before its turn waits in that child's queue.
            for (int k = 0; k < Copies; ++k) {
                if (k == player)
                    continue;
                Child &copy = *copies.at(size_t(k));
                // Matched by the four words, as in latency(); the "framed" report after it is not,
                // so it has to be taken for every move and every copy.
                const auto moved = copy.waitFor("moved", 5000, [&](const Child::Words &w) { return w.mid(1, 4) == piece; });
                const auto framed = moved ? copy.waitFor("framed", 5000) : std::nullopt;
                if (!framed) {
                    problem(QStringLiteral("spectators: move %1 did not reach copy %2: %3").arg(i).arg(k).arg(copy.errorString()));
                    return;
                }
                const qint64 at = moved->value(5).toLongLong();
                first = first < 0 ? at : qMin(first, at);
                last = qMax(last, at);
                // One copy without a frame spoils the move for this figure, since the last frame
                // of the room is then unknown. The latency figures still use it.
                if (framed->value(1).toLongLong() < 0)
                    framesSeen = false; // no frame within a second: the move is left out of the frame figure
                lastFrame = qMax(lastFrame, framed->value(1).toLongLong());
            }
            if (counted) {
                program.append(double(last - dropped));
                firstProgram.append(double(first - dropped));
                if (framesSeen)
                    programFrame.append(double(lastFrame - dropped));
            }

            waitUntil(clock, qint64(i) * m_options.slotMs + m_options.slotMs / 2);
            // The bare player has the same index as the copy that moved, so the turns match.
            Child &from = *bare.at(size_t(player));
            from.send("send " + bareRoom.toUtf8() + " 8194 0 0 " + piece.join(' '));
            const auto relaySent = from.waitFor("sent", 5000);
            if (!relaySent) {
                problem(from.errorString());
                return;
            }
            // The two are used again for the bare side; the drop's figures were stored above.
            first = -1;
            last = -1;
            for (int k = 0; k < Copies; ++k) {
                if (k == player)
                    continue;
                const auto got = bare.at(size_t(k))->waitFor("got", 5000);
                if (!got) {
                    problem(QStringLiteral("spectators: bare line %1 did not reach client %2: %3").arg(i).arg(k).arg(bare.at(size_t(k))->errorString()));
                    return;
                }
                const qint64 at = got->value(1).toLongLong();
                first = first < 0 ? at : qMin(first, at);
                last = qMax(last, at);
            }
            if (counted) {
                relay.append(double(last - relaySent->value(1).toLongLong()));
                firstRelay.append(double(first - relaySent->value(1).toLongLong()));
            }

            waitUntil(clock, qint64(i) * m_options.slotMs + m_options.slotMs * 3 / 4);
            floorPlayer->send("send " + floorRoom.toUtf8() + " 8194 0 0 " + piece.join(' '));
            const auto floorSent = floorPlayer->waitFor("sent", 5000);
            if (!floorSent) {
                problem(floorPlayer->errorString());
                return;
            }
            // Only the last frame matters here, so no first is kept. The second time in the report
            // is the frame's, as in latency().
            last = -1;
            for (auto &f : floors) {
                const auto framed = f->waitFor("framed", 5000);
                if (!framed) {
                    problem(QStringLiteral("spectators: floor line %1 did not reach %2: %3").arg(i).arg(f->name(), f->errorString()));
                    return;
                }
                last = qMax(last, framed->value(2).toLongLong());
            }
            if (counted)
                floorFrame.append(double(last - floorSent->value(1).toLongLong()));
            waitUntil(clock, qint64(i + 1) * m_options.slotMs);
        }
        m_ratio.spectatorsMedian = median(program) / median(relay);
        m_ratio.spectatorsP99 = percentile(program, 99) / percentile(relay, 99);
        // The baseline is the time until the last of nine bare clients has the line, so the
        // server's work of sending to a whole room is in both and cancels out of the ratio.
        m_rows.append({QStringLiteral("room of %1 copies: drop until the last of the other %2 moved, median of %3").arg(Copies).arg(Copies - 1).arg(program.size()),
                       ms(median(program)), ms(median(relay)), m_ratio.spectatorsMedian, QStringLiteral("<= 2"), yesNo(m_ratio.spectatorsMedian <= 2)});
        m_rows.append({QStringLiteral("  the same, 99th percentile"), ms(percentile(program, 99)), ms(percentile(relay, 99)),
                       m_ratio.spectatorsP99, QStringLiteral("<= 3"), yesNo(m_ratio.spectatorsP99 <= 3)});
        m_rows.append({QStringLiteral("  the same, until the first of them moved (median)"), ms(median(firstProgram)), ms(median(firstRelay)),
                       median(firstProgram) / median(firstRelay), QString(), QString()});
        m_ratio.spectatorsFrameMedian = median(programFrame) / median(floorFrame);
        m_rows.append({QStringLiteral("room of %1 copies: drop until the last of the other %2 has its frame out, median of %3 (baseline: a bare player to %2 toolkit floors)")
                           .arg(Copies).arg(Copies - 1).arg(programFrame.size()),
                       ms(median(programFrame)), ms(median(floorFrame)), m_ratio.spectatorsFrameMedian, QStringLiteral("<= 1.5"),
                       yesNo(m_ratio.spectatorsFrameMedian <= 1.5)});
        m_rows.append({QStringLiteral("  the same, 99th percentile"), ms(percentile(programFrame, 99)), ms(percentile(floorFrame, 99)),
                       percentile(programFrame, 99) / percentile(floorFrame, 99), QString(), QString()});
        // All of them are locals of this section. An early return leaves them to the destructor of
        // Child, which kills instead of asking.
        for (auto &f : floors)
            f->finish();
        floorPlayer->finish();
        for (auto &c : copies)
            c->finish();
        for (auto &b : bare)
            b->finish();
    }

    // ---- A receiving copy's work per move ----

    // The instructions a copy spends on a move that reaches it, counted by callgrind: one copy
    // under valgrind watches, another (at full speed) makes the same sequence of moves each run
    // (`move <n>` picks the piece and the square from n and the board), each line a real move
    // with its stamp. From the copy's event loop seeing the data to the frame being out, and
    // whatever else the copy does meanwhile (the pane, the turn, the accessibility events),
    // every thread of it; not its start nor its entry.
    void receiveWork()
    {
        const int moves = m_options.receiveMoves;
        progress(QStringLiteral("receive: %1 moves to a copy under callgrind").arg(moves));
        // The directory goes away with this object, so everything wanted from the profile has to
        // be read or copied before the method returns.
        QTemporaryDir dir;
        auto sender = startCopy(QStringLiteral("sender"));
        // Not made by startCopy(): the program started is valgrind, with the copy as its argument,
        // and everything under it is so much slower that the waits here are far longer than
        // elsewhere.
        auto watcher = std::make_unique<Child>(QStringLiteral("counted copy"));
        const QString out = dir.filePath(QStringLiteral("callgrind.out"));
        if (!sender || !watcher->start(QStringLiteral("valgrind"),
                                       {QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                                        QStringLiteral("--callgrind-out-file=") + out, QStringLiteral(BENCH_COPY)},
                                       m_environment)
            || !watcher->waitFor("frame", 300000)) {
            problem(QStringLiteral("receive: ") + (sender ? watcher->errorString() : QString()));
            return;
        }
        watcher->send("enter " + roomPath(QStringLiteral("#receive")).toUtf8() + " watcher");
        // The watcher enters first and the sender second, so it is the watcher that has a newcomer
        // to deal with before the counting starts.
        if (!watcher->waitFor("entered", 120000) || !enter(*sender, QStringLiteral("#receive"), QStringLiteral("sender"))) {
            problem(QStringLiteral("receive: ") + watcher->errorString());
            return;
        }
        watcher->send("report-moves");
        watcher->waitFor("reporting", 60000);
        // The watcher settles after the sender's entry (its answer to the request for the board).
        pause(2000);
        watcher->send("count-start");
        if (!watcher->waitFor("counting", 60000)) {
            problem(QStringLiteral("receive: ") + watcher->errorString());
            return;
        }
        // One move a second, the chat control's steady pace: the send queue never holds one.
        const int gapMs = qMax(m_options.slotMs * 2, int(IrcSendQueue::Pacing().intervalMs) + 50);
        int framed = 0;
        for (int i = 0; i < moves; ++i) {
            sender->send("move " + QByteArray::number(i));
            const auto sent = sender->waitFor("sent", 5000);
            if (!sent) {
                problem(QStringLiteral("receive: ") + sender->errorString());
                return;
            }
            const Child::Words piece = sent->mid(1, 4);
            // Up to a minute each, since this copy runs under valgrind; the sender's own report
            // above is expected in the usual five seconds.
            const auto moved = watcher->waitFor("moved", 60000, [&](const Child::Words &w) { return w.mid(1, 4) == piece; });
            const auto frame = moved ? watcher->waitFor("framed", 60000) : std::nullopt;
            if (!frame) {
                problem(QStringLiteral("receive: move %1: %2").arg(i).arg(watcher->errorString()));
                return;
            }
            // Adds 1 for a real frame time and 0 for a negative one; the row names the count, so
            // that a figure with missing frames can be told.
            framed += frame->value(1).toLongLong() >= 0;
            pause(gapMs);
        }
        watcher->send("count-stop");
        // Waiting for the answer makes sure that the counting is over before the program is told
        // to quit.
        if (!watcher->waitFor("counted", 120000)) {
            problem(QStringLiteral("receive: ") + watcher->errorString());
            return;
        }
        // The program has to end before its files are read, and ending takes long under valgrind
        // too.
        watcher->finish(120000);
        sender->finish();
        // The part written at count-stop; its file name carries the part's number.
        QDir outDir(dir.path());
        double instructions = qQNaN();
        // There may be several files with this beginning. The one wanted has the text "Client
        // Request: receive" inside; others, such as one written at the program's end, are passed
        // over.
        for (const QString &name : outDir.entryList({QStringLiteral("callgrind.out*")}, QDir::Files)) {
            QFile f(outDir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = f.readAll();
            if (!text.contains("Client Request: receive"))
                continue;
            // The multiline option lets ^ match at the start of every line and not just at the
            // start of the file. The first "totals:" or "summary:" line gives the count.
            static const QRegularExpression totals(QStringLiteral("^(?:totals|summary): (\\d+)"), QRegularExpression::MultilineOption);
            const auto match = totals.match(QString::fromLatin1(text));
            if (match.hasMatch())
                instructions = match.captured(1).toDouble();
            if (!m_options.keepProfile.isEmpty())
                QFile::copy(f.fileName(), m_options.keepProfile);
        }
        if (std::isnan(instructions)) {
            problem(QStringLiteral("receive: no callgrind count in %1").arg(outDir.entryList().join(u' ')));
            return;
        }
        // The count covers the whole stretch between start and stop, so it is shared out over the
        // moves: 80000000 instructions in 40 moves are 2000000 each, shown as "2000 k".
        m_ratio.receiveInstructions = instructions / moves;
        m_rows.append({QStringLiteral("a receiving copy's work per move, instructions (callgrind, %1 moves, %2 frames)").arg(moves).arg(framed),
                       QString::number(instructions / moves / 1000.0, 'f', 0) + QStringLiteral(" k"), QString(), qQNaN(),
                       QStringLiteral("report"), QString()});
    }

    // ---- Catch-up ----

    struct CatchUpSeries
    {
        // Nanoseconds. cold and bare hold first entries of fresh processes, warm and bareWarm the
        // second entries of the same processes. The stages are kept for first entries only, by the
        // stage's name.
        QList<double> cold, warm, bare, bareWarm;
        QHash<QByteArray, QList<double>> coldStages, bareStages;
    };

    // One entry of `newcomer` into `channel`, where the copy `peer` holds a board; the time until
    // the newcomer's board shows it, or -1.
    double enterAndCatchUp(Child &newcomer, const IrcTestServer &server, const QString &channel, Child &peer,
                           const QByteArray &alias, QHash<QByteArray, QList<double>> *stages)
    {
        // The peer's places are handed to the newcomer as the target: it reports the time at which
        // its own board shows the same. They are asked anew for each entry, so they fit the board
        // as it is.
        peer.send("places");
        const auto places = peer.waitFor("places");
        if (!places) {
            problem(peer.errorString());
            return -1;
        }
        newcomer.send("catchup " + roomPath(server, channel).toUtf8() + ' ' + alias + ' ' + places->mid(1).join(' '));
        const auto caught = newcomer.waitFor("caughtup", 40000);
        // No report and a negative time are different failures, an error of the child or a board
        // that did not follow in time, and the message tells them apart.
        if (!caught || caught->value(1).toLongLong() < 0) {
            problem(QStringLiteral("catch-up of %1: %2").arg(QString::fromUtf8(alias),
                                                              caught ? QStringLiteral("the board did not follow") : newcomer.errorString()));
            return -1;
        }
        // The trace reports are taken even when nobody wants them; otherwise those of this entry
        // would stay queued and pass for the next one's.
        QHash<QByteArray, QList<double>> ignored;
        collectStages(newcomer, stages ? *stages : ignored);
        return caught->value(1).toDouble();
    }

    // Leaves, then waits for as long as the chat control's send queue paces one line: the peer
    // answers every newcomer with a line, and answers asked for faster than that pace would wait
    // in its queue, which is no part of the entry.
    bool leave(Child &newcomer)
    {
        newcomer.send("exit");
        if (!newcomer.waitFor("left")) {
            problem(newcomer.errorString());
            return false;
        }
        pause(int(IrcSendQueue::Pacing().intervalMs) + 100);
        return true;
    }

    // One bare newcomer's catch-up in `bare`, the time until the answer was read or -1.
    double bareCatchUp(Child &bare, const QByteArray &answerer, const QByteArray &nick,
                       QHash<QByteArray, QList<double>> *stages)
    {
        // The bare client asks the named answerer directly, and a negative time is a failure as in
        // enterAndCatchUp(). The nick differs for each entry.
        bare.send("catchup " + answerer + ' ' + nick);
        const auto caught = bare.waitFor("caughtup", 40000);
        if (!caught || caught->value(1).toLongLong() < 0) {
            problem(QStringLiteral("bare catch-up of %1: %2").arg(QString::fromUtf8(nick), bare.errorString()));
            return -1;
        }
        QHash<QByteArray, QList<double>> ignored;
        collectStages(bare, stages ? *stages : ignored);
        return caught->value(1).toDouble();
    }

    // Newcomers on one server, taking turns with bare ones. Each newcomer, program or bare, is a
    // new process whose first entry is timed (what a newcomer meets: the program's first
    // connection lays text out for the first time, and so on), then its second. A bare newcomer
    // (bench_relay) asks `bareAnswerer`.
    bool catchUpSeries(const IrcTestServer &server, const QString &channel, Child &peer,
                       const QByteArray &bareAnswerer, const QByteArray &tag, int count, CatchUpSeries &series)
    {
        for (int k = 0; k < count; ++k) {
            // The tag and the number keep the names apart, between turns and between the two
            // series: "caroll0" in the first, "carold0" in the second, each with a "w" added for
            // the second entry.
            const QByteArray alias = "carol" + tag + QByteArray::number(k);
            std::unique_ptr<Child> newcomer = startCopy(QStringLiteral("newcomer"));
            if (!newcomer)
                return false;
            // This has to be the first entry of the process; an earlier one would turn the cold
            // figure into a warm one.
            const double cold = enterAndCatchUp(*newcomer, server, channel, peer, alias, &series.coldStages);
            if (cold < 0)
                return false;
            series.cold.append(cold);
            // Asked just once in the whole run, of the first newcomer and before its second entry.
            // A value of 0 means not measured yet.
            if (m_roomPeakKiB == 0) {
                newcomer->send("rss");
                if (const auto rss = newcomer->waitFor("rss"))
                    m_roomPeakKiB = rss->value(1).toDouble();
            }
            if (!leave(*newcomer))
                return false;
            const double warm = enterAndCatchUp(*newcomer, server, channel, peer, alias + 'w', nullptr);
            if (warm < 0 || !leave(*newcomer))
                return false;
            series.warm.append(warm);
            // The newcomer before this one is ended only now, after the timed entries, so its
            // shutdown does not run beside them.
            if (m_newcomer)
                m_newcomer->finish();
            m_newcomer = std::move(newcomer); // the last one stays for the check of Help

            const QByteArray nick = "dave" + tag + QByteArray::number(k);
            Child bare(QStringLiteral("bare newcomer"));
            // A process of its own for each turn, as on the program's side. It reports "ready"
            // before any entry is timed, so its start is not part of the figure.
            if (!bare.start(QStringLiteral(BENCH_RELAY), {server.host(), QString::number(server.port()),
                                                          QString::fromUtf8(nick), QStringLiteral("#relay"),
                                                          QStringLiteral("newcomer")})
                || !bare.waitFor("ready")) {
                problem(bare.errorString());
                return false;
            }
            const double bareCold = bareCatchUp(bare, bareAnswerer, nick, &series.bareStages);
            if (bareCold < 0)
                return false;
            series.bare.append(bareCold);
            pause(300);
            const double bareWarm = bareCatchUp(bare, bareAnswerer, nick + 'w', nullptr);
            if (bareWarm < 0)
                return false;
            series.bareWarm.append(bareWarm);
            bare.finish();
            pause(300);
        }
        return true;
    }

    // Two series: the main one on a server without flood limits, which gives the ratio and the
    // stages, and a short one on the run's own server. It also completes the memory figures and
    // leaves its last newcomer in m_newcomer for helpEngine().
    void catchUp()
    {
        progress(QStringLiteral("catch-up: %1 newcomers against a bare newcomer, on a server without flood limits").arg(m_options.catchUps));

        // Without flood limits the server's own work is a millisecond and the program's share
        // shows; a server with its limits holds every newcomer's JOIN back for a second.
        IrcTestServer lenient(IrcTestServer::Kind::Ngircd);
        QString error;
        if (!lenient.start(&error)) {
            problem(error);
            return;
        }
        auto peer = startCopy(QStringLiteral("peer"));
        if (!peer)
            return;
        // Written out instead of calling enter(), which knows m_server only.
        peer->send("enter " + roomPath(lenient, QStringLiteral("#bench")).toUtf8() + " peer");
        if (!peer->waitFor("entered", 30000)) {
            problem(peer->errorString());
            return;
        }
        // The moves are made before the first newcomer comes, and nobody is told to move after
        // them, so every newcomer of the series has the same board to catch up with.
        for (int n = 0; n < 3; ++n) {
            peer->send("move " + QByteArray::number(n));
            if (!peer->waitFor("sent")) {
                problem(peer->errorString());
                return;
            }
        }
        // The counterpart of the peer for the bare newcomers, who ask it by this name.
        auto quinn = startRelay(lenient, QStringLiteral("quinn"), QStringLiteral("#relay"), true);
        if (!quinn)
            return;
        // The send queues earn back their burst after the moves.
        pause(int(IrcSendQueue::Pacing().intervalMs * IrcSendQueue::Pacing().burst));

        CatchUpSeries series;
        if (!catchUpSeries(lenient, QStringLiteral("#bench"), *peer, "quinn", "l", m_options.catchUps, series))
            return;
        m_ratio.catchUp = median(series.cold) / median(series.bare);
        m_rows.append({QStringLiteral("catch-up of a newcomer, first entry of a fresh process on both sides (median of %1)").arg(series.cold.size()), ms(median(series.cold)),
                       ms(median(series.bare)), m_ratio.catchUp, QStringLiteral("<= 2"), yesNo(m_ratio.catchUp <= 2)});
        // The road stage by stage, each from the start of the entry (medians).
        for (const char *stage : {"connected", "first-read", "registered", "joined", "in-room", "request-written", "answer-read"}) {
            const QList<double> p = series.coldStages.value(stage);
            const QList<double> b = series.bareStages.value(stage);
            if (p.isEmpty() && b.isEmpty())
                continue;
            m_rows.append({QStringLiteral("  by then: %1").arg(QString::fromLatin1(stage)),
                           p.isEmpty() ? QStringLiteral("-") : ms(median(p)), b.isEmpty() ? QString() : ms(median(b)),
                           p.isEmpty() || b.isEmpty() ? qQNaN() : median(p) / median(b), QString(), QString()});
        }
        m_rows.append({QStringLiteral("  the same newcomers' second entries"), ms(median(series.warm)), ms(median(series.bareWarm)),
                       median(series.warm) / median(series.bareWarm), QString(), QString()});
        // Needs the empty window's peak from startUp(), so the row is missing when that section
        // was not run. The ratio line takes the higher of the copy's two peaks while the row shows
        // the one in the room: with 60 at the start, 70 in the room and 50 for the empty window
        // both give 1.4.
        if (m_roomPeakKiB > 0 && m_emptyPeakKiB > 0) {
            m_ratio.rss = qMax(m_startPeakKiB, m_roomPeakKiB) / m_emptyPeakKiB;
            m_rows.append({QStringLiteral("peak resident memory in a room"), mib(m_roomPeakKiB), mib(m_emptyPeakKiB),
                           m_roomPeakKiB / m_emptyPeakKiB, QStringLiteral("<= 1.5"), yesNo(m_roomPeakKiB / m_emptyPeakKiB <= 1.5)});
        }

        // Set by latency(). Without it there is no copy with a board and no answering relay on the
        // run's own server, so the second series is left out without a problem being recorded.
        if (!m_alice || !m_xavier)
            return;
        progress(QStringLiteral("catch-up: 3 more on the server with its flood limits"));
        CatchUpSeries limited;
        if (!catchUpSeries(m_server, QStringLiteral("#bench"), *m_alice, "xavier", "d", 3, limited))
            return;
        // Both sides wait out the server's penalty on JOIN here: this row shows that penalty, not
        // the program's share.
        m_rows.append({QStringLiteral("  first entries on a server with its flood limits, its JOIN penalty on both sides (median of 3)"), ms(median(limited.cold)),
                       ms(median(limited.bare)), median(limited.cold) / median(limited.bare), QString(), QString()});
    }

    static void collectStages(Child &child, QHash<QByteArray, QList<double>> &stages)
    {
        // A wait of 0 ms takes what is queued and ends the loop when no trace is left, so it is to
        // be called after the entry's final report. Each trace gives a stage's name and its time
        // from the start of the entry.
        while (const auto trace = child.waitFor("trace", 0)) {
            // The bare client's "registered" has no counterpart; its join shows as the name list.
            stages[trace->value(1)].append(trace->value(2).toDouble());
        }
    }

    // ---- The engine after Help: the checks above can see it ----

    void helpEngine()
    {
        // Left by catchUp(). Without that section there is no process to ask, and the check is
        // skipped.
        if (!m_newcomer)
            return;
        progress(QStringLiteral("help: the web engine starts when Help is pressed"));
        // The state before Help is read from the same process, so the change seen afterwards is
        // due to the button.
        m_newcomer->send("engine");
        const auto before = m_newcomer->waitFor("engine");
        m_newcomer->send("help");
        const auto after = m_newcomer->waitFor("help", 90000);
        if (!before || !after) {
            problem(m_newcomer->errorString());
            return;
        }
        const bool started = after->value(1).toLongLong() >= 0;
        // The answer to "help" has one more word before its description than the answer to
        // "engine", hence mid(3) against mid(2). The row holds only if the engine was absent
        // before and present after.
        m_rows.append({QStringLiteral("web engine before Help / after Help"),
                       QStringLiteral("%1 / %2").arg(QString::fromUtf8(before->mid(2).join(' ')), QString::fromUtf8(after->mid(3).join(' '))),
                       QString(), qQNaN(), QStringLiteral("none / started"),
                       yesNo(before->value(1) == "0" && started)});
        if (started)
            m_rows.last().value += QStringLiteral(" in %1 ms").arg(QString::fromUtf8(after->value(1)));
    }

    // ---- Heal time ----

    // bench_heal runs two copies in its own process through cuts, stalls and netsplits and
    // reports each: the time from the fault's end until the boards are alike, the back-off the
    // copy waited, and the time until it was back in the room.
    void heal()
    {
        progress(QStringLiteral("heal time: %1 cuts, stalls and netsplits, two copies in one process").arg(m_options.heals));
        QProcess p;
        p.setProcessEnvironment(m_environment);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(BENCH_HEAL), {QStringLiteral("--samples"), QString::number(m_options.heals)});
        // The netsplits wait for ngircd to link again, every 5 s.
        if (!p.waitForFinished(m_options.heals * 60000)) {
            // No return here: the reports written before the time ran out are still in the pipe
            // and are used below.
            p.kill();
            p.waitForFinished();
            problem(QStringLiteral("bench_heal did not finish"));
        }
        struct Heal
        {
            // Milliseconds, one entry in each list for every fault; beyond is what the heal time
            // has over the back-off.
            QList<double> heal, backOff, inRoom, beyond;
        };
        QMap<QString, Heal> faults;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.value(0) == "problem") {
                // Cuts off "problem " with its space, eight characters, and keeps the rest of the
                // line as it is.
                problem(QStringLiteral("bench_heal: ") + QString::fromUtf8(line.mid(8)));
            } else if (words.value(0) == "heal" && words.size() == 5) {
                // The line "heal cut 3200 1500 2900" goes to the entry "cut": healed after 3200
                // ms, 1500 of them back-off, back in the room after 2900, and so 1700 beyond the
                // back-off.
                Heal &h = faults[QString::fromUtf8(words.at(1))];
                h.heal.append(words.at(2).toDouble());
                h.backOff.append(words.at(3).toDouble());
                h.inRoom.append(words.at(4).toDouble());
                h.beyond.append(h.heal.last() - h.backOff.last());
            }
        }
        // A non-zero exit with figures is not reported here, since the program names its problems
        // in lines of their own. One that was killed does not count as a normal exit.
        if (p.exitStatus() != QProcess::NormalExit || (p.exitCode() != 0 && faults.isEmpty()))
            problem(QStringLiteral("bench_heal failed"));
        auto seconds = [](const QList<double> &ms) {
            // The 100th percentile is the worst value. Milliseconds come in and seconds go out.
            return QStringLiteral("%1 / %2 s").arg(median(ms) / 1000, 0, 'f', 3).arg(percentile(ms, 100) / 1000, 0, 'f', 3);
        };
        const QList<std::pair<QString, QString>> kinds = {
            {QStringLiteral("cut"), QStringLiteral("a cut link (from the cut)")},
            {QStringLiteral("stall"), QStringLiteral("a stall past the keep-alive (from its end)")},
            {QStringLiteral("netsplit"), QStringLiteral("a netsplit (from the servers' link back)")},
        };
        // Goes through a list of its own to give the rows a fixed order, where the map would sort
        // them by name. Kinds without a single report get no row.
        for (const auto &[kind, what] : kinds) {
            if (!faults.contains(kind))
                continue;
            const Heal &h = faults.value(kind);
            const double worstBeyond = percentile(h.beyond, 100);
            // The first kind's value is taken as it is, because a comparison with the initial NaN
            // would not give a usable maximum. After that the worst of all kinds is kept.
            m_ratio.healBeyondBackOffS = std::isnan(m_ratio.healBeyondBackOffS) ? worstBeyond / 1000
                                                                                : qMax(m_ratio.healBeyondBackOffS, worstBeyond / 1000);
            const bool split = kind == u"netsplit"; // the copies keep their servers: no back-off
            m_rows.append({QStringLiteral("heal time after %1 until both boards are alike, median / worst of %2").arg(what).arg(h.heal.size()),
                           seconds(h.heal), split ? QStringLiteral("no back-off") : QStringLiteral("back-off ") + seconds(h.backOff),
                           qQNaN(), QStringLiteral("<= back-off + 2 s"), yesNo(worstBeyond <= 2000)});
            if (!split) {
                m_rows.append({QStringLiteral("  of it: beyond the back-off, median / worst"), seconds(h.beyond),
                               QString(), qQNaN(), QString(), QString()});
            }
            m_rows.append({QStringLiteral("  of it: %1, median / worst").arg(split ? QStringLiteral("the copies see each other again")
                                                                                 : QStringLiteral("back in the room")),
                           seconds(h.inRoom), QString(), qQNaN(), QString(), QString()});
        }
    }

    // ---- A crowded room ----

    // Entries into a room of kCrowd members on a scripted server in this process, each by a copy
    // and by a bare client: the time until the copy's RoomEntered against the bare client's end of
    // the name list, and the copy's longest frame gap until its list holds everyone.
    void crowdedRoom()
    {
        constexpr int kCrowd = 5000;
        constexpr int kEntries = 5;
        progress(QStringLiteral("crowded room: %1 entries into a room of %2 members, against a bare client").arg(kEntries).arg(kCrowd));
        // The server is part of this process, and the event loop that waitFor() runs lets it go on
        // while the copy enters.
        CrowdedRoomServer server(QStringLiteral("#crowd"), CrowdedRoomServer::members(kCrowd));
        std::unique_ptr<Child> copy = startCopy(QStringLiteral("crowd"));
        if (!copy)
            return;
        QList<double> program, bare, gaps;
        for (int i = 0; i < kEntries; ++i) {
            // A new name for each entry. The answer gives the time to RoomEntered, the longest
            // frame gap and the number of members listed.
            copy->send("crowd " + server.path().toUtf8() + " anna" + QByteArray::number(i));
            const auto crowded = copy->waitFor("crowded", 60000);
            if (!crowded) {
                problem(copy->errorString());
                return;
            }
            program.append(crowded->value(1).toDouble());
            gaps.append(crowded->value(2).toDouble());
            // The copy is in its own list as well, so 5001 names are expected in a room of 5000. A
            // wrong number is a problem, but the times of the entry are kept.
            if (crowded->value(3).toInt() != kCrowd + 1)
                problem(QStringLiteral("crowded room: %1 of %2 members listed").arg(QString::fromUtf8(crowded->value(3))).arg(kCrowd + 1));
            // The copy has to be out of the room before the next round, as each round measures an
            // entry.
            copy->send("exit");
            if (!copy->waitFor("left")) {
                problem(copy->errorString());
                return;
            }

            RawIrcClient client;
            // The clock starts before the connection is made, so the bare figure includes
            // connecting and registering, up to the end of the join.
            const qint64 start = ProcessProbe::nowNs();
            if (!client.connectAndRegister(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("bare%1").arg(i))
                || !client.join(QStringLiteral("#crowd"), 60000)) {
                problem(QStringLiteral("crowded room: bare client: ") + client.errorString());
                return;
            }
            bare.append(double(ProcessProbe::nowNs() - start));
            client.disconnectFromServer();
        }
        copy->finish();
        const double ratio = median(program) / median(bare);
        const double gap = percentile(gaps, 100);
        m_rows.append({QStringLiteral("entering a room of %1 members, to RoomEntered (median of %2)").arg(kCrowd).arg(kEntries),
                       ms(median(program)), ms(median(bare)), ratio, QStringLiteral("<= 2"), yesNo(ratio <= 2)});
        // The gaps are in nanoseconds, so 100e6 is the goal of 100 ms; the worst gap has to keep
        // it, not the median.
        m_rows.append({QStringLiteral("  longest frame gap until all are listed (worst of %1)").arg(kEntries), ms(gap), QString(), qQNaN(),
                       QStringLiteral("<= 100 ms"), yesNo(gap <= 100e6)});
    }

    // ---- A flood of requests ----

    // Forty members each ask one copy for the positions at once; its own next move must still
    // reach the room soon, not behind forty answers at the send pace.
    void floodedMove()
    {
        constexpr int kRequesters = 40;
        progress(QStringLiteral("flood: a move behind %1 positions requests, on a server without flood limits").arg(kRequesters));
        // The program's own queue is under test here. A server with flood limits would add its
        // delays to every one of the many clients and hide it.
        IrcTestServer lenient(IrcTestServer::Kind::Ngircd);
        QString error;
        if (!lenient.start(&error)) {
            problem(error);
            return;
        }
        std::unique_ptr<Child> flooded = startCopy(QStringLiteral("flooded"));
        std::unique_ptr<Child> watcher = startCopy(QStringLiteral("watching copy"));
        if (!flooded || !watcher)
            return;
        // The flooded copy enters first, the watching one second. This writes the command itself
        // because the room is on the local server.
        for (auto [copy, alias] : {std::pair{flooded.get(), "flooded"}, std::pair{watcher.get(), "watching"}}) {
            copy->send("enter " + roomPath(lenient, QStringLiteral("#flood")).toUtf8() + ' ' + alias);
            if (!copy->waitFor("entered", 30000)) {
                problem(copy->errorString());
                return;
            }
        }
        watcher->send("report-moves");
        watcher->waitFor("reporting");
        // A bare client in the room tells the sender's part from the receiver's.
        RawIrcClient observer;
        if (!observer.connectAndRegister(lenient.host(), lenient.port(), QStringLiteral("observer"))
            || !observer.join(QStringLiteral("#flood"))) {
            problem(QStringLiteral("flood: observer: ") + observer.errorString());
            return;
        }
        // A move before the flood shows the road is open.
        flooded->send("move 0");
        // The literal is split after \x01 because a hex escape takes every hex digit that follows:
        // written in one piece, the D and A of DATA would become part of the character.
        if (!flooded->waitFor("sent", 5000)
            || observer.waitForLine(QRegularExpression(QStringLiteral(" PRIVMSG #flood :\x01" "DATA 8194 0 0 ")), 5000).isEmpty()) {
            problem(QStringLiteral("flood: a move before the flood did not arrive"));
            return;
        }
        // All of them join before any asks, so the requests can go out at once instead of being
        // spread over forty logins.
        std::vector<std::unique_ptr<RawIrcClient>> requesters;
        for (int i = 0; i < kRequesters; ++i) {
            auto client = std::make_unique<RawIrcClient>();
            if (!client->connectAndRegister(lenient.host(), lenient.port(), QStringLiteral("asker%1").arg(i))
                || !client->join(QStringLiteral("#flood"))) {
                problem(QStringLiteral("flood: requester: ") + client->errorString());
                return;
            }
            requesters.push_back(std::move(client));
        }
        // The send queue earns back its burst after the entries' own lines.
        pause(int(IrcSendQueue::Pacing().intervalMs * IrcSendQueue::Pacing().burst));
        // Sent in one go without waiting for answers, so that the copy has the whole batch before
        // it can have worked it off.
        for (const auto &client : requesters)
            client->sendLine("PRIVMSG flooded :\x01" "DATA 2 1\x01");
        // The requests are in before the drop, as when a user moves during a flood: the first
        // answer has come.
        if (requesters.front()->waitForLine(QRegularExpression(QStringLiteral(" PRIVMSG asker0 :\x01" "DATA 8194 ")), 5000).isEmpty())
            problem(QStringLiteral("flood: the first request was not answered"));
        flooded->send("move 1");
        const auto sent = flooded->waitFor("sent", 5000);
        if (!sent) {
            problem(flooded->errorString());
            return;
        }
        const Child::Words piece = sent->mid(1, 4);
        // Waits up to a minute, so that a move stuck behind the answers is still seen and its
        // delay can be told. The time is taken by this process when the wait returns; after a
        // time-out seen is empty, and the message below says so.
        const QByteArray seen = observer.waitForLine(QRegularExpression(QStringLiteral(" PRIVMSG #flood :\x01" "DATA 8194 0 0 ")), 60000);
        const qint64 seenNs = ProcessProbe::nowNs();
        // The move's arrival was stamped by the watching copy itself, so having waited for the
        // observer first does not lengthen the latency.
        const auto moved = watcher->waitFor("moved", 5000, [&](const Child::Words &w) { return w.mid(1, 4) == piece; });
        if (!moved) {
            problem(QStringLiteral("flood: the move did not arrive (%1 ms after the drop a bare client %2): %3")
                        .arg((seenNs - sent->value(5).toLongLong()) / 1000000)
                        .arg(seen.isEmpty() ? QStringLiteral("had not seen it") : QStringLiteral("saw ") + QString::fromUtf8(seen))
                        .arg(watcher->errorString()));
            return;
        }
        // Both times come from the copies, drop and arrival, in nanoseconds; the goal of 2e9 is
        // two seconds.
        const double latency = double(moved->value(5).toLongLong() - sent->value(5).toLongLong());
        m_rows.append({QStringLiteral("own move behind %1 positions requests, drop to the other copy").arg(kRequesters),
                       ms(latency), QString(), qQNaN(), QStringLiteral("<= 2 s"), yesNo(latency <= 2e9)});
        m_rows.append({QStringLiteral("  of it: drop until a bare client in the room has it"),
                       ms(double(seenNs - sent->value(5).toLongLong())), QString(), qQNaN(), QString(), QString()});
        flooded->finish();
        watcher->finish();
    }

    void printTable()
    {
        const QStringList header = {QStringLiteral("figure"), QStringLiteral("program"), QStringLiteral("baseline"),
                                    QStringLiteral("ratio"), QStringLiteral("goal"), QStringLiteral("holds")};
        QList<QStringList> lines{header};
        for (const Row &r : std::as_const(m_rows))
            lines.append({r.figure, r.value, r.baseline.isEmpty() ? QStringLiteral("-") : r.baseline,
                          ratioText(r.ratio), r.goal, r.holds});
        // The last column is neither measured nor padded, as nothing stands to its right.
        QList<int> widths(header.size(), 0);
        for (const QStringList &l : lines) {
            for (int i = 0; i < l.size() - 1; ++i)
                widths[i] = qMax(widths[i], int(l.at(i).size()));
        }
        for (const QStringList &l : lines) {
            QString text;
            // Two spaces between columns: a column whose widest cell has 6 characters is filled up
            // to 8.
            for (int i = 0; i < l.size(); ++i)
                text += i + 1 < l.size() ? l.at(i).leftJustified(widths[i] + 2) : l.at(i);
            while (text.endsWith(u' '))
                text.chop(1); // the leading spaces of a row that breaks the one above down stay
            std::printf("%s\n", qPrintable(text));
        }
    }

    // A copy, since the options in main() are handed over by reference.
    Options m_options;
    IrcTestServer m_server;
    // What copies, floors and other window programs are started with; the idle program gets a
    // variant of its own.
    QProcessEnvironment m_environment;
    QList<Row> m_rows;
    // In the order of their occurrence. One entry is enough to make run() return 1.
    QStringList m_problems;

    // The figures of the closing "ratios:" line. Each starts as NaN, so a section that was skipped
    // or gave up shows a dash there and not a zero that could pass for a result.
    struct
    {
        double latencyMedian = qQNaN();
        double latencyP99 = qQNaN();
        double catchUp = qQNaN();
        double startUp = qQNaN();
        double rss = qQNaN();
        double idleCpuPct = qQNaN();
        double parse = qQNaN();
        double spectatorsMedian = qQNaN();
        double spectatorsP99 = qQNaN();
        double latencyFrameMedian = qQNaN();      // against the toolkit floor
        double receiveInstructions = qQNaN();     // per move
        double spectatorsFrameMedian = qQNaN();   // against nine toolkit floors
        double healBeyondBackOffS = qQNaN(); // the worst of every fault
        double simHealP99S = qQNaN();        // the simulation's time to agreement after the last fault
    } m_ratio;

    // Peaks in KiB, where 0 means not measured. startUp() sets the first two as medians;
    // catchUpSeries() sets the third from a single newcomer.
    double m_startPeakKiB = 0;
    double m_emptyPeakKiB = 0;
    double m_roomPeakKiB = 0;

    // The programs that outlive the section that started them; shutDown() goes through these five.
    // Those of a single section are locals there.
    std::unique_ptr<Child> m_alice, m_bob, m_newcomer, m_xavier, m_yvonne;

    // Stays connected in #idle during the measurement, so the program is not alone in its room.
    std::unique_ptr<RawIrcClient> m_watcher;
    std::unique_ptr<QProcess> m_idleX;
    QProcessEnvironment m_idleEnvironment;
    std::unique_ptr<QProcess> m_program;
    ProcessProbe::EngineSigns m_idleEngine;
    // Exists only if startIdle() got as far as measuring, and finishIdle() goes by that. It stops
    // itself but is not reset.
    std::unique_ptr<QTimer> m_idleSampler;
    QElapsedTimer m_idleClock;
    // The last reading, by thread, with which the next tick is compared.
    QHash<qint64, ProcessProbe::ThreadCounters> m_idleLast;
    qint64 m_idleCpuNs = 0;
    qint64 m_idleElapsedMs = 0;
    QList<qint64> m_idleSeconds; // context switches of the program in each second
    QStringList m_idleThreads;   // and the threads that ran
    // Whether a thread seen in the reading before was gone in this one; finishIdle() does not
    // count that second or the next as a wake-up by a timer.
    QList<bool> m_idleThreadEnded;
};

} // namespace

int main(int argc, char *argv[])
{
    // The driver opens no window of its own, so the core application is enough; it provides the
    // event loop that every wait and timer here depends on.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs Tessarin's benchmarks and prints the table."));
    parser.addHelpOption();
    // The default strings are the ones that take effect, since the parsed values replace those in
    // Options.
    const QCommandLineOption moves(QStringLiteral("moves"), QStringLiteral("Moves measured."), QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption spectatorMoves(QStringLiteral("spectator-moves"), QStringLiteral("Moves measured in the room with spectators."),
                                            QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption slot(QStringLiteral("slot-ms"), QStringLiteral("Milliseconds between moves."), QStringLiteral("ms"), QString::number(defaultSlotMs()));
    const QCommandLineOption starts(QStringLiteral("starts"), QStringLiteral("Starts of each program."), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption catchUps(QStringLiteral("catchups"), QStringLiteral("Newcomers."), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption idle(QStringLiteral("idle-seconds"), QStringLiteral("Length of the idle measurement."), QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption heals(QStringLiteral("heals"), QStringLiteral("Faults of each kind for the heal time."), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Sections to run, comma-separated: %1.").arg(kSections.join(QStringLiteral(", "))),
                                  QStringLiteral("sections"));
    const QCommandLineOption receiveMoves(QStringLiteral("receive-moves"), QStringLiteral("Moves counted in the receiving copy under callgrind."),
                                          QStringLiteral("n"), QStringLiteral("40"));
    const QCommandLineOption keepProfile(QStringLiteral("keep-profile"), QStringLiteral("Copy the receive section's callgrind profile to this file."),
                                         QStringLiteral("file"));
    parser.addOptions({moves, slot, starts, catchUps, idle, heals, only, spectatorMoves, receiveMoves, keepProfile});
    // Ends the process by itself on --help or an option it does not know, before any server or
    // program is started.
    parser.process(app);

    Options options;
    // Text that is not a number reads as 0 and is lifted to the least allowed value: "--moves abc"
    // measures one move. The same goes for the lines below, with 50 ms as the shortest slot and 5
    // s as the shortest idle time.
    options.moves = qMax(1, parser.value(moves).toInt());
    options.spectatorMoves = qMax(1, parser.value(spectatorMoves).toInt());
    options.receiveMoves = qMax(1, parser.value(receiveMoves).toInt());
    options.keepProfile = parser.value(keepProfile);
    options.slotMs = qMax(50, parser.value(slot).toInt());
    options.starts = qMax(1, parser.value(starts).toInt());
    options.catchUps = qMax(1, parser.value(catchUps).toInt());
    options.idleSeconds = qMax(5, parser.value(idle).toInt());
    options.heals = qMax(1, parser.value(heals).toInt());
    // Empty parts are dropped, so "idle,,heal" names two sections and a missing --only gives an
    // empty list, which means all of them.
    options.only = parser.value(only).split(u',', Qt::SkipEmptyParts);
    for (const QString &section : std::as_const(options.only)) {
        // A misspelt section is refused here, before the run; otherwise it would match nothing and
        // the table would come out without it. The code 2 means, as in run(), that nothing was
        // measured.
        if (!kSections.contains(section)) {
            std::fprintf(stderr, "bench_driver: no section %s\n", qPrintable(section));
            return 2;
        }
    }
    // The temporary is destroyed at the end of this statement, while app still exists, so its
    // processes and timers are cleared away before the application object goes.
    return BenchRun(options).run();
}
