// The Debian package as a user gets it, unpacked into a scratch root as dpkg would install it:
// the menu entry's command is the packaged program, that program starts and shows its window, and
// the packaged program itself, run from a folder that holds nothing of it, opens Help with the
// browser engine module the package put beside it.

#include "toolkit/namedcolours.h"
#include "toolkit/twipsunit.h"
#include "x11session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString Root = QStringLiteral(TESSARIN_PACKAGE_ROOT);

// Where a Debian user's PATH looks for a command without a folder.
const QStringList UserPath = {"/usr/local/bin", "/usr/bin", "/bin", "/usr/local/games",
                              "/usr/games"};

QRgb rgbOf(quint32 oleColour)
{
    return qRgb(oleColour & 0xff, (oleColour >> 8) & 0xff, (oleColour >> 16) & 0xff);
}

QByteArray mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Processes whose parent is `parent` and whose command name starts with `name`.
int childProcesses(qint64 parent, const QByteArray &name)
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QByteArray comm = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == QByteArray::number(parent) && comm.startsWith(name))
            ++count;
    }
    return count;
}

} // namespace

class tst_InstalledPackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuEntryStartsThePackagedProgram();
    void packagedProgramOpensHelpWithItsEngineModule();

private:
    QStringList menuCommand();
    QString menuKey(const QByteArray &key);
};

void tst_InstalledPackage::initTestCase()
{
    QVERIFY2(QFileInfo(Root + "/usr").isDir(), qPrintable("no unpacked package in " + Root));
}

// A key of the desktop entry's main group; empty when it has none.
QString tst_InstalledPackage::menuKey(const QByteArray &key)
{
    const QStringList entries =
        QDir(Root + "/usr/share/applications").entryList({"*.desktop"}, QDir::Files);
    QFile file(Root + "/usr/share/applications/" + entries.value(0));
    if (entries.size() != 1 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// The desktop entry's Exec line, without its field codes.
QStringList tst_InstalledPackage::menuCommand()
{
    const QStringList entries =
        QDir(Root + "/usr/share/applications").entryList({"*.desktop"}, QDir::Files);
    if (entries.size() != 1)
        return {};
    QFile file(Root + "/usr/share/applications/" + entries.first());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("Exec="))
            continue;
        QStringList command = QProcess::splitCommand(QString::fromUtf8(line.mid(5)));
        command.removeIf([](const QString &word) { return word.startsWith('%'); });
        return command;
    }
    return {};
}

void tst_InstalledPackage::menuEntryStartsThePackagedProgram()
{
    const QStringList command = menuCommand();
    QVERIFY2(!command.isEmpty(), "no desktop entry with an Exec line");

    // The command as the desktop resolves it, inside the scratch root.
    QString program;
    if (command.first().startsWith('/')) {
        program = Root + command.first();
    } else {
        for (const QString &folder : UserPath) {
            if (QFileInfo(Root + folder + '/' + command.first()).isExecutable()) {
                program = Root + folder + '/' + command.first();
                break;
            }
        }
    }
    QVERIFY2(QFileInfo(program).isExecutable(),
             qPrintable(command.first() + " is not a program of the package"));
    QCOMPARE(QFileInfo(program).canonicalFilePath(),
             QFileInfo(Root + "/usr/games/tessarin").canonicalFilePath());

    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcess *process = x.launch(program, command.mid(1));
    QVERIFY2(process, qPrintable(x.errorString()));
    const X11Session::Window main = x.windowOf(process->processId(), "Tessarin");
    QVERIFY2(main, qPrintable(x.errorString()));
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(process->processId())).canonicalFilePath(),
             QFileInfo(program).canonicalFilePath());

    // It has drawn itself: the board's 32 dark squares, on the window's own colour.
    const QRgb darkSquare = qRgb(0x80, 0, 0);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = x.grab(main),
                              X11Session::countColour(shot, shot.rect(), darkSquare) > 32 * 30 * 30
                                  && X11Session::countColour(shot, shot.rect(),
                                                             rgbOf(OleColor::WindowCyan)) > 1000),
                             15000);
    QCOMPARE(process->state(), QProcess::Running);

    // The window names its entry: by the entry's id (Qt's desktop file name, the app id of a
    // Wayland window; tst_startup) and, through X or XWayland, by its class, which the entry's
    // StartupWMClass names.
    const QString entryId = QFileInfo(QDir(Root + "/usr/share/applications")
                                          .entryList({"*.desktop"}, QDir::Files)
                                          .value(0))
                                .completeBaseName();
    QCOMPARE(entryId, QStringLiteral("io.github.tessarin.Tessarin"));
    QProcess xprop;
    xprop.setProcessEnvironment(x.environment());
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(main), QStringLiteral("WM_CLASS")});
    QVERIFY(xprop.waitForFinished(15000));
    const QString wmClass = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    QVERIFY(!menuKey("StartupWMClass").isEmpty());
    QVERIFY2(wmClass.endsWith(QStringLiteral(", \"%1\"").arg(menuKey("StartupWMClass"))), qPrintable(wmClass));
}

// The program's own search for its engine module, as a user meets it: Help pressed in the
// packaged program. It runs from a scratch folder, so that a program that looked in its working
// folder (or anywhere but beside itself) would find no module and show the plain page.
void tst_InstalledPackage::packagedProgramOpensHelpWithItsEngineModule()
{
    const QString program = Root + QStringLiteral("/usr/games/tessarin");
    const QString module = Root + QStringLiteral("/usr/lib/games/tessarin/tessarin_webengine.so");
    QVERIFY(QFileInfo(program).isExecutable());
    QVERIFY(QFileInfo::exists(module));

    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcess *process = x.launch(program);
    QDir::setCurrent(before);
    QVERIFY2(process, qPrintable(x.errorString()));
    const X11Session::Window main = x.windowOf(process->processId(), "Tessarin");
    QVERIFY2(main, qPrintable(x.errorString()));
    QVERIFY(!mapsOf(process->processId()).contains("tessarin_webengine")); // not before Help

    // Help, on the top bar: 45 + 5355, -45 + 135 twips; 1005 x 255.
    const QPoint help((45 + 5355 + 1005 / 2) / Twips::PerPixel, (-45 + 135 + 255 / 2) / Twips::PerPixel);
    QVERIFY2(x.click(main, help.x(), help.y()), qPrintable(x.errorString()));
    const X11Session::Window helpWindow = x.windowOf(process->processId(), "Tessarin", 30000, {main});
    QVERIFY2(helpWindow, qPrintable(x.errorString()));

    // The module the package installed is in the program, with the engine it links, and the
    // engine's own process runs.
    QTRY_VERIFY_WITH_TIMEOUT(mapsOf(process->processId()).contains(QFile::encodeName(module)), 60000);
    QVERIFY(mapsOf(process->processId()).contains("libQt6WebEngineCore"));
    QTRY_VERIFY_WITH_TIMEOUT(childProcesses(process->processId(), "QtWebEngine") > 0, 60000);
    QCOMPARE(process->state(), QProcess::Running);
}

QTEST_MAIN(tst_InstalledPackage)
#include "tst_installedpackage.moc"
