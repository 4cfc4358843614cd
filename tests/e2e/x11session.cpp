/*
 * Runs a private Xvfb server and drives it through short-lived helper processes. start() must
 * succeed first: it creates the temporary folders and learns the display number, from which
 * environment() builds what launched programs and helpers see. Input and window queries go through
 * xdotool(), which like close(), clipboardText() and grab() ends in run(), a blocking call that
 * checks the server, the time-out and the exit code. Failures pass through fail(), which stores
 * the text for errorString(). stop() ends the launched programs before the server.
 */
#include "x11session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Bounds three separate waits: for Xvfb to start, for it to report its display, and for a launched
// program to start.
constexpr int ServerStartMs = 20000;
constexpr int StopMs = 5000;

// Does nothing for a process that has already ended. Otherwise it can block for up to 10 s: 5000
// ms after the polite request and 5000 ms more after the kill.
void endProcess(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(StopMs)) {
        process->kill();
        process->waitForFinished(StopMs);
    }
}

} // namespace

X11Session::X11Session(QObject *parent)
    : QObject(parent)
{
}

// The body runs before the members are destroyed, so the processes have been told to end before
// their temporary folders are removed.
X11Session::~X11Session()
{
    stop();
}

bool X11Session::start()
{
    if (isRunning())
        return true;
    m_runtimeDir = std::make_unique<QTemporaryDir>();
    if (!m_runtimeDir->isValid())
        return fail(QStringLiteral("no temporary folder"));
    // The XDG base directory specification requires the runtime folder to be accessible to its
    // owner alone (mode 0700).
    QFile::setPermissions(m_runtimeDir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_homeDir = std::make_unique<QTemporaryDir>();
    if (!m_homeDir->isValid())
        return fail(QStringLiteral("no temporary folder"));

    // -displayfd lets the server pick a display number that is free and report it once it
    // listens: no race with other sessions started at the same moment.
    m_server = new QProcess(this);
    // Standard output must carry nothing but the display number, which is parsed below; standard
    // error is kept apart for the failure message.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server->waitForStarted(ServerStartMs))
        return fail(QStringLiteral("Xvfb does not start: ") + m_server->errorString());

    QByteArray number;
    const QDeadlineTimer deadline(ServerStartMs);
    // The number may arrive in pieces, so it is complete only at the newline. The state check ends
    // the wait early if the server exits, for example over a bad option.
    while (!number.contains('\n') && !deadline.hasExpired()
           && m_server->state() == QProcess::Running) {
        m_server->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        number += m_server->readAllStandardOutput();
    }
    bool ok = false;
    // "99\n" is trimmed and gives display 99; empty output after a time-out or an exit leaves ok
    // false.
    m_display = number.trimmed().toInt(&ok);
    if (!ok) {
        const QString output = QString::fromLocal8Bit(m_server->readAllStandardError());
        endProcess(m_server);
        // A failed toInt() returns 0, which is a valid display number, so the "none" value has to
        // be put back.
        m_display = -1;
        return fail(QStringLiteral("Xvfb reported no display: ") + output);
    }
    return true;
}

// Pointers returned by launch() dangle after this call. The temporary folders stay until the next
// start() or the destructor, so files the programs wrote can still be read.
void X11Session::stop()
{
    // Programs go before the server, because X clients commonly abort when their display
    // connection breaks.
    for (QProcess *program : std::as_const(m_programs))
        endProcess(program);
    qDeleteAll(m_programs);
    m_programs.clear();
    if (m_server) {
        endProcess(m_server);
        delete m_server;
        m_server = nullptr;
    }
    m_display = -1;
}

bool X11Session::isRunning() const
{
    // The process already runs while start() still waits for its number, so a live server alone is
    // not enough.
    return m_server && m_server->state() == QProcess::Running && m_display >= 0;
}

QString X11Session::display() const
{
    return QStringLiteral(":%1").arg(m_display);
}

QProcessEnvironment X11Session::environment(const QProcessEnvironment &extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps toolkits that prefer Wayland from opening their windows on the desktop the tests run
    // from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The tests read the program's English texts, whatever the language of the desktop they run on.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    if (m_runtimeDir)
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir->path());
    if (m_homeDir) {
        // These are only paths inside the temporary folder; the subfolders are not created here.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_homeDir->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_homeDir->filePath(QStringLiteral("data")));
    }
    // Applied last, so a caller can replace even DISPLAY; it can add or change variables but not
    // remove one.
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    return env;
}

QProcess *X11Session::launch(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &extra)
{
    if (!isRunning()) {
        fail(QStringLiteral("the X server is not running"));
        return nullptr;
    }
    auto *process = new QProcess(this);
    process->setProcessEnvironment(environment(extra));
    // The program's output goes straight to the test's own output, so it cannot be read from the
    // returned process.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(ServerStartMs)) {
        fail(program + QStringLiteral(" does not start: ") + process->errorString());
        delete process;
        return nullptr;
    }
    // Only started processes enter the list, which stop() later ends and deletes; callers must not
    // delete them.
    m_programs.append(process);
    return process;
}

X11Session::Window X11Session::windowOf(qint64 pid, const QString &title, int timeoutMs,
                                        const QList<Window> &except)
{
    // Without --all, xdotool accepts a window that meets any one of the conditions, so another
    // process's window with the same title would match.
    QStringList arguments = {QStringLiteral("search"), QStringLiteral("--all"),
                             QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid)};
    // The title is a regular expression to xdotool: matched whole, its characters escaped.
    QString pattern = QStringLiteral(".*");
    if (!title.isEmpty()) {
        pattern = QLatin1Char('^');
        // "Room #2" becomes "^Room \#2$": letters, digits and spaces stay, other characters get a
        // backslash.
        for (const QChar c : title)
            pattern += c.isLetterOrNumber() || c == QLatin1Char(' ') ? QString(c)
                                                                      : QStringLiteral("\\") + c;
        pattern += QLatin1Char('$');
    }
    arguments << QStringLiteral("--name") << pattern;
    // --sync waits for the first match; a window beside known ones is polled for.
    if (except.isEmpty())
        arguments.insert(1, QStringLiteral("--sync"));
    const QDeadlineTimer deadline(timeoutMs);
    // The body runs at least once, even with a time-out of 0; the 1 ms floor below keeps the
    // helper's limit positive.
    do {
        QByteArray output;
        const bool found = xdotool(arguments, &output, int(qMax<qint64>(1, deadline.remainingTime())));
        // The output is read even when xdotool failed, since run() fills it before checking the
        // exit code. Blank lines do not parse as numbers and are skipped.
        for (const QByteArray &line : output.split('\n')) {
            bool ok = false;
            const Window window = line.trimmed().toULongLong(&ok);
            if (ok && !except.contains(window))
                return window;
        }
        // With --sync a successful search has already waited for its match, so output without a
        // usable id will not improve by repeating.
        if (found && except.isEmpty())
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    // Replaces whatever error the last failed xdotool call left behind.
    fail(QStringLiteral("no window of process %1 titled \"%2\"").arg(pid).arg(title));
    return 0;
}

QRect X11Session::geometry(Window window)
{
    QByteArray output;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                  QString::number(window)},
                 &output))
        return {};
    // The order of the lines does not matter, because moving keeps the size and resizing keeps the
    // corner. X=100 and WIDTH=300 give left 100 and right 399 either way.
    QRect rect;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            rect.moveLeft(value);
        else if (pair[0] == "Y")
            rect.moveTop(value);
        else if (pair[0] == "WIDTH")
            rect.setWidth(value);
        else if (pair[0] == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

bool X11Session::move(Window window, int x, int y)
{
    return xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(window),
                    QString::number(x), QString::number(y)});
}

bool X11Session::close(Window window)
{
    // Success means that the message was sent, not that the window has closed; the program may
    // still ask or refuse.
    return run(QStringLiteral(TESSARIN_XCLOSE), {QString::number(window)}, nullptr, 15000);
}

bool X11Session::focus(Window window)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                    QString::number(window)});
}

bool X11Session::key(Window window, const QString &keys)
{
    // Nothing is pressed if focusing fails. "ctrl+a Return" becomes two arguments, pressed in
    // turn. No --window is given, so xdotool uses the XTEST extension instead of synthetic events,
    // which many programs ignore.
    return focus(window)
        && xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                               QStringLiteral("--delay"), QStringLiteral("40")}
                   + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool X11Session::pressKeys(const QString &keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                               QStringLiteral("--delay"), QStringLiteral("40")}
                   + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

QString X11Session::clipboardText()
{
    QByteArray text;
    if (!run(QStringLiteral(TESSARIN_XPASTE), {}, &text, 15000))
        return {};
    return QString::fromUtf8(text);
}

bool X11Session::type(Window window, const QString &text)
{
    // The "--" ends the options, so text such as "-5" is typed rather than parsed.
    return focus(window)
        && xdotool({QStringLiteral("type"), QStringLiteral("--clearmodifiers"),
                    QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), text});
}

bool X11Session::mouseMove(Window window, int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QStringLiteral("--window"), QString::number(window), QString::number(x),
                    QString::number(y)});
}

// The button stays down until mouseUp(), so mouseMove() calls in between make a drag.
bool X11Session::mouseDown(Window window, int x, int y, int button)
{
    return mouseMove(window, x, y)
        && xdotool({QStringLiteral("mousedown"), QString::number(button)});
}

bool X11Session::mouseUp(Window, int button)
{
    return xdotool({QStringLiteral("mouseup"), QString::number(button)});
}

bool X11Session::click(Window window, int x, int y, int button)
{
    return mouseMove(window, x, y) && xdotool({QStringLiteral("click"), QString::number(button)});
}

bool X11Session::doubleClick(Window window, int x, int y)
{
    // One xdotool process makes both clicks, so process start-up cannot stretch the 80 ms gap
    // beyond the double-click interval.
    return mouseMove(window, x, y)
        && xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                    QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

QImage X11Session::grab(Window window)
{
    QByteArray png;
    if (!run(QStringLiteral(TESSARIN_XSHOT),
             {window ? QString::number(window) : QStringLiteral("root"), QStringLiteral("-")},
             &png, 15000))
        return {};
    QImage image;
    // A failed load leaves the image null, which is what the caller then gets.
    if (!image.loadFromData(png, "PNG"))
        fail(QStringLiteral("xshot gave no PNG"));
    return image;
}

bool X11Session::xdotool(const QStringList &arguments, QByteArray *output, int timeoutMs)
{
    return run(QStringLiteral("xdotool"), arguments, output, timeoutMs);
}

// Blocks the calling thread. The limit applies to starting and to finishing separately.
bool X11Session::run(const QString &program, const QStringList &arguments, QByteArray *output,
                     int timeoutMs)
{
    if (!isRunning())
        return fail(QStringLiteral("the X server is not running"));
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return fail(program + QStringLiteral(" does not start: ") + process.errorString());
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(StopMs);
        return fail(QStringLiteral("%1 %2: no answer within %3 ms")
                        .arg(program, arguments.join(QLatin1Char(' ')))
                        .arg(timeoutMs));
    }
    // Set before the exit code is checked, so that callers also get the output of a failed run.
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit. All three texts go into one arg()
    // call, so a "%1" inside an argument is not expanded.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("%1 %2 failed: %3")
                        .arg(program, arguments.join(QLatin1Char(' ')),
                             QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    return true;
}

// Returns false so that callers can return it directly. Success does not clear the text, so it is
// meaningful only right after a failure.
bool X11Session::fail(const QString &why)
{
    m_error = why;
    return false;
}

int X11Session::countColour(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    // Clipping keeps pixel() within the image; a null image leaves an empty rectangle and a count
    // of 0.
    const QRect inside = area & image.rect();
    // bottom() and right() are inclusive: a height of 10 from 0 gives bottom 9.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}
