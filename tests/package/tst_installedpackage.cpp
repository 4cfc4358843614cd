// The Debian package as a user gets it, unpacked into a scratch root as dpkg would install it:
// the menu entry's command is the packaged program, that program starts and shows its window, and
// it finds the browser engine module where the package put it.

#include "help/browserengine.h"
#include "help/webbrowser.h"
#include "toolkit/namedcolours.h"
#include "x11session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

const QString Root = QStringLiteral(TESSARIN_PACKAGE_ROOT);

// Where a Debian user's PATH looks for a command without a folder.
const QStringList UserPath = {"/usr/local/bin", "/usr/bin", "/bin", "/usr/local/games",
                              "/usr/games"};

QRgb rgbOf(quint32 oleColour)
{
    return qRgb(oleColour & 0xff, (oleColour >> 8) & 0xff, (oleColour >> 16) & 0xff);
}

} // namespace

class tst_InstalledPackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuEntryStartsThePackagedProgram();
    void programFindsTheInstalledEngineModule();

private:
    QStringList menuCommand();
};

void tst_InstalledPackage::initTestCase()
{
    QVERIFY2(QFileInfo(Root + "/usr").isDir(), qPrintable("no unpacked package in " + Root));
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
}

void tst_InstalledPackage::programFindsTheInstalledEngineModule()
{
    // The folders the packaged program searches, worked out from where it lies.
    const QStringList folders = WebBrowser::engineFolders(Root + "/usr/games");
    QVERIFY(folders.contains(Root + "/usr/lib/games/tessarin"));
    QVERIFY(QFileInfo::exists(Root + "/usr/lib/games/tessarin/tessarin_webengine.so"));

    BrowserEngine *engine = WebBrowser::loadEngineModule(folders);
    QVERIFY(engine);
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(maps.readAll().contains(
        QFile::encodeName(Root + "/usr/lib/games/tessarin/tessarin_webengine.so")));
}

QTEST_MAIN(tst_InstalledPackage)
#include "tst_installedpackage.moc"
