// What a screen reader finds in the built program: the program on an X display of its own with a
// private session bus and the AT-SPI accessibility bus on it, read through pyatspi as a screen
// reader reads it. Every control has a name, every piece is named by colour, number and square,
// and a move from the room and the turn indicator's change are reported as they happen.

#include "../board/startinglayout.h"
#include "playsteps.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

namespace {

// A session bus of its own for the program and the probe; the accessibility bus is started on
// it when the program first asks for it.
class SessionBus
{
public:
    explicit SessionBus(const QProcessEnvironment &environment)
    {
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            return;
        QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(200);
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~SessionBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

QString probePath()
{
    return QStringLiteral(TESSARIN_E2E_SOURCE_DIR "/atspiprobe.py");
}

// The name a piece standing at Left, Top (twips) is read by.
QString pieceName(const char *colour, int index, int left, int top)
{
    const int column = (left + 165 - 30) / 540;
    const int row = (top + 165 - 450) / 540;
    return QStringLiteral("%1 %2, row %3, column %4")
        .arg(QLatin1String(colour))
        .arg(index)
        .arg(row)
        .arg(column);
}

} // namespace

class TestE2eAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void screenReaderFollowsTheGame();
};

void TestE2eAccessibility::screenReaderFollowsTheGame()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    SessionBus bus(x.environment());
    QVERIFY2(!bus.address().isEmpty(), "no session bus");
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    extra.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const QProcessEnvironment probeEnvironment = x.environment(extra);

    QProcess *program = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, extra);
    QVERIFY2(program, qPrintable(x.errorString()));
    const X11Session::Window main = enterRoom(x, program, QStringLiteral("alice"), room, watcher);
    QVERIFY2(main, qPrintable(x.errorString()));

    // ---- The tree ----
    QProcess tree;
    tree.setProcessEnvironment(probeEnvironment);
    tree.start(QStringLiteral("/usr/bin/python3"),
               {probePath(), QStringLiteral("tree"), QStringLiteral("Tessarin")});
    QVERIFY(tree.waitForFinished(60000));
    QVERIFY2(tree.exitCode() == 0, tree.readAllStandardError().constData());
    QStringList names;
    QStringList unnamed;
    for (const QByteArray &line : tree.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        const QString role = node.value(QStringLiteral("role")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        names << name;
        // Everything a user reads or works (containers, scroll bars and splitter handles aside).
        static const QStringList controls = {
            QStringLiteral("push button"), QStringLiteral("radio button"),
            QStringLiteral("text"),        QStringLiteral("label"),
            QStringLiteral("list"),        QStringLiteral("image"),
            QStringLiteral("check box"),   QStringLiteral("combo box"),
        };
        if (controls.contains(role) && name.trimmed().isEmpty())
            unnamed << role + QLatin1Char(' ') + node.value(QStringLiteral("path")).toString();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("without a name: ") + unnamed.join(QStringLiteral("; "))));
    for (int i = 0; i < 12; ++i) {
        const QString black = pieceName("black", i, StartingLayout::Black[i][0], StartingLayout::Black[i][1]);
        const QString white = pieceName("white", i, StartingLayout::White[i][0], StartingLayout::White[i][1]);
        QVERIFY2(names.contains(black), qPrintable(black));
        QVERIFY2(names.contains(white), qPrintable(white));
    }
    for (const char *expected : {"Your turn to play?: Up to you!", "State: Connected",
                                 "Enter Room", "Exit Room", "Help", "Exit", "Chat room topic",
                                 "Board, row 0, column 0, black 0", "Board picture",
                                 "Light square, row 0, column 1", "Alias: alice"})
        QVERIFY2(names.contains(QLatin1String(expected)), expected);

    // ---- Events as they happen ----
    QProcess listener;
    listener.setProcessEnvironment(probeEnvironment);
    listener.start(QStringLiteral("/usr/bin/python3"),
                   {probePath(), QStringLiteral("listen"), QStringLiteral("Tessarin"),
                    QStringLiteral("60")});
    QVERIFY(listener.waitForStarted(10000));
    QList<QJsonObject> events;
    auto readEvents = [&] {
        while (listener.canReadLine()) {
            const QByteArray line = listener.readLine().trimmed();
            if (line == "ready")
                events.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("ready")}});
            else if (!line.isEmpty())
                events.append(QJsonDocument::fromJson(line).object());
        }
    };
    auto heard = [&](const QString &type, const QString &name) {
        readEvents();
        for (const QJsonObject &e : std::as_const(events))
            if (e.value(QStringLiteral("type")).toString().startsWith(type)
                && e.value(QStringLiteral("name")).toString() == name)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard(QStringLiteral("ready"), QString()), 30000);

    // A move from the room: white 7 to row 4, column 2. The piece's new name and the turn
    // indicator's new value are reported.
    watcher.sendLine("PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 7 1215 2715\x01");
    QTRY_VERIFY_WITH_TIMEOUT(heard(QStringLiteral("object:property-change:accessible-name"),
                                   QStringLiteral("white 7, row 4, column 2")),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(heard(QStringLiteral("object:property-change:accessible-name"),
                                   QStringLiteral("Your turn to play?: Yes")),
                             20000);

    // The keyboard on the board: the focus, then the marked square as it moves.
    QVERIFY(x.key(main, QStringLiteral("ctrl+b")));
    QTRY_VERIFY_WITH_TIMEOUT(heard(QStringLiteral("object:state-changed:focused"),
                                   QStringLiteral("Board, row 0, column 0, black 0")),
                             20000);
    QVERIFY(x.key(main, QStringLiteral("Down Down Right Right space Down")));
    QTRY_VERIFY_WITH_TIMEOUT(heard(QStringLiteral("object:property-change:accessible-name"),
                                   QStringLiteral("Board, row 3, column 2, light square, carrying black 9")),
                             20000);
    listener.kill();
    listener.waitForFinished(5000);
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eAccessibility)
#include "tst_e2e_accessibility.moc"
