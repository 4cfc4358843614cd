// The help window with the real browser engine: nothing of the engine is in the process until
// the first Navigate, a page from a loopback web server is shown, and the shipped copy replaces a
// page that cannot be loaded. Pages come only from 127.0.0.1.
//
// The engine is Chromium: as root it needs its sandbox off, which the browser control arranges.

#include "help/browserengine.h"
#include "room/widgets/enteroptions.h"
#include "fakechatcontrol.h"
#include "help/form1.h"
#include "shell/mainwindow.h"
#include "help/webbrowser.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <unistd.h>

namespace {

const QByteArray PageTitle = "Loopback help";

bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Processes whose parent is this one and whose command name starts with `name`.
int childProcesses(const QByteArray &name)
{
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QByteArray comm = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == self.toLatin1() && comm.startsWith(name))
            ++count;
    }
    return count;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // nobody listens once probe is gone
}

} // namespace

class TestWebEngine : public QObject
{
    Q_OBJECT

private:
    // A one-page web server: /chat/help.htm is the page, /slow never answers, the rest is 404.
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held; // requests of /slow, never answered
    QUrl url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)));
    }
    void serve(QTcpSocket *socket);

    Form1 *newHelpWindow();
    QPointer<Form1> m_form;

private slots:
    void initTestCase();
    void cleanup();

    void nothingOfTheEngineBeforeNavigate();
    void loopbackPageIsShown();
    void unreachableAddressShowsTheShippedCopy_data();
    void unreachableAddressShowsTheShippedCopy();
    void newerNavigateSupersedesAPendingOne();
};

void TestWebEngine::initTestCase()
{
    // The module as built, since this test does not run beside the executable.
    WebBrowser::setEngineProvider(
        [] { return WebBrowser::loadEngineModule({QStringLiteral(TESSARIN_ENGINE_BUILD_DIR)}); });
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void TestWebEngine::serve(QTcpSocket *socket)
{
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QByteArray path = request.split(' ').value(1);
    if (path == "/slow") {
        m_held.append(socket);
        return;
    }
    QByteArray status = "200 OK";
    QByteArray body = "<html><head><title>" + PageTitle
        + "</title></head><body><p>Served from loopback.</p></body></html>";
    if (path != "/chat/help.htm") {
        status = "404 Not Found";
        body = "<html><head><title>Not found</title></head><body>Not here.</body></html>";
    }
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n"
                  "Content-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void TestWebEngine::cleanup()
{
    delete m_form;
}

Form1 *TestWebEngine::newHelpWindow()
{
    m_form = new Form1;
    m_form->showMaximized();
    return m_form;
}

void TestWebEngine::nothingOfTheEngineBeforeNavigate()
{
    Main main(new FakeChatControl);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.cmdEnterRoom->click(); // the join dialog makes the help window, hidden
    QVERIFY(main.enterOptions()->isVisible());
    QVERIFY(main.helpWindow(false));
    QVERIFY(!main.helpWindow(false)->isVisible());

    QVERIFY(!WebBrowser::engineRequested());
    QVERIFY(!engineMapped());
    QCOMPARE(childProcesses("QtWebEngine"), 0);
}

void TestWebEngine::loopbackPageIsShown()
{
    Form1 *form = newHelpWindow();
    QSignalSpy shown(form->WebBrowser1, &WebBrowser::DocumentComplete);
    QSignalSpy errors(form->WebBrowser1, &WebBrowser::NavigateError);

    form->WebBrowser1->Navigate(url("/chat/help.htm"));
    QVERIFY(WebBrowser::engineRequested());
    QVERIFY(engineMapped());
    QCOMPARE(qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1"),
             ::geteuid() == 0);

    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 90000);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(shown.first().first().toUrl(), url("/chat/help.htm"));
    QWidget *view = form->WebBrowser1->view()->widget();
    QCOMPARE(view->metaObject()->className(), "WebEngineView");
    QTRY_COMPARE(view->property("title").toByteArray(), PageTitle);
    QTRY_COMPARE(view->geometry(), form->rect());
    QVERIFY(childProcesses("QtWebEngine") > 0);
}

void TestWebEngine::unreachableAddressShowsTheShippedCopy_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::newRow("nobody listening") << QUrl(QStringLiteral("http://127.0.0.1:%1/chat/help.htm").arg(closedPort()));
    QTest::newRow("HTTP 404") << QUrl();
}

void TestWebEngine::unreachableAddressShowsTheShippedCopy()
{
    QFETCH(QUrl, address);
    if (address.isEmpty())
        address = url("/missing.htm");

    Form1 *form = newHelpWindow();
    QSignalSpy shown(form->WebBrowser1, &WebBrowser::DocumentComplete);
    QSignalSpy errors(form->WebBrowser1, &WebBrowser::NavigateError);
    form->WebBrowser1->Navigate(address);

    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 90000);
    QCOMPARE(errors.first().first().toUrl(), address);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
    QWidget *view = form->WebBrowser1->view()->widget();
    QTRY_COMPARE(view->property("title").toString(), QStringLiteral("Tessarin help"));
    QCOMPARE(errors.size(), 1); // the copy itself loads fine
}

void TestWebEngine::newerNavigateSupersedesAPendingOne()
{
    Form1 *form = newHelpWindow();
    QSignalSpy shown(form->WebBrowser1, &WebBrowser::DocumentComplete);
    QSignalSpy errors(form->WebBrowser1, &WebBrowser::NavigateError);

    form->WebBrowser1->Navigate(url("/slow"));
    QTRY_VERIFY(!m_held.isEmpty()); // the request reached the server and waits
    form->WebBrowser1->Navigate(url("/chat/help.htm"));

    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 60000);
    QCOMPARE(shown.first().first().toUrl(), url("/chat/help.htm"));
    QTest::qWait(200); // a late report of the stopped load would arrive now
    QCOMPARE(errors.size(), 0);
    QCOMPARE(form->WebBrowser1->view()->widget()->property("title").toByteArray(), PageTitle);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestWebEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine.moc"
