// The help page's address, the copy shipped with the program, and the browser control without
// an engine module: it still shows the shipped copy.

#include "help/browserengine.h"
#include "help/helppage.h"
#include "help/webbrowser.h"

#include <QTextBrowser>
#include <QtTest>

// Qt Test runs the slots in declaration order, and a slot with a _data partner once per row. The
// host is state shared by the whole process, so builtInHost reads it before address() replaces it.
class TestHelpPage : public QObject
{
    Q_OBJECT

private slots:
    void builtInHost();
    void address_data();
    void address();
    void shippedCopyCoversTheProgram();
    void offlineCopyStartsWithTheNotice_data();
    void offlineCopyStartsWithTheNotice();
    void withoutAnEngineTheCopyIsShown();
};

void TestHelpPage::builtInHost()
{
    QCOMPARE(HelpPage::host(), QStringLiteral(TESSARIN_HELP_HOST));
}

void TestHelpPage::address_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QUrl>("expected"); // empty: no online page

    QTest::newRow("none") << QString() << QUrl();
    QTest::newRow("name") << QStringLiteral("help.example.org")
                          << QUrl(QStringLiteral("http://help.example.org/chat/help.htm"));
    QTest::newRow("loopback with a port")
        << QStringLiteral("127.0.0.1:9") << QUrl(QStringLiteral("http://127.0.0.1:9/chat/help.htm"));
}

void TestHelpPage::address()
{
    QFETCH(QString, host);
    QFETCH(QUrl, expected);
    // The replaced host would outlast this row, so it is put back before the first check: a
    // failing QCOMPARE returns at once and would otherwise leave the test host in place for later
    // rows and tests.
    const QString builtIn = HelpPage::host();
    HelpPage::setHost(host);
    const QUrl url = HelpPage::address();
    HelpPage::setHost(builtIn);

    QCOMPARE(url, expected);
    // A row without an online page has no scheme or path to check.
    if (expected.isEmpty())
        return;
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.path(), QStringLiteral("/chat/help.htm"));
    QVERIFY(!url.hasQuery());
    QVERIFY(!url.hasFragment());
}

void TestHelpPage::shippedCopyCoversTheProgram()
{
    const QString page = HelpPage::shippedCopy();
    QVERIFY(page.contains(QStringLiteral("<title>Tessarin help</title>")));
    // A section for each thing a player needs, reachable from the contents line.
    for (const char *id : {"enter", "play", "capture", "newgame", "keyboard", "tools", "lan"}) {
        // For "lan" these two checks look for id="lan" and href="#lan"; the id is also the failure
        // message, so the log names the section.
        QVERIFY2(page.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(id))), id);
        QVERIFY2(page.contains(QStringLiteral("href=\"#%1\"").arg(QLatin1String(id))), id);
    }
    QVERIFY(page.contains(QStringLiteral("Dead Black Checkers")));
    QVERIFY(page.contains(QStringLiteral("ngircd")));
    QVERIFY(page.contains(QStringLiteral("<b>New game</b>")));
    // Entering the room again copies the other board; it starts no new game.
    QVERIFY(!page.contains(QStringLiteral("enters\nthe room again")));
    QVERIFY(!page.contains(QStringLiteral("put the pieces back by hand")));
}

void TestHelpPage::offlineCopyStartsWithTheNotice_data()
{
    QTest::addColumn<QUrl>("unreachable");
    QTest::addColumn<QString>("shownAs");
    QTest::newRow("help address") << QUrl(QStringLiteral("http://help.example.org/chat/help.htm"))
                                  << QStringLiteral("http://help.example.org/chat/help.htm");
    // Two encodings meet here: QUrl turns < and > into %3C and %3E, while & is legal in a query
    // and has to become &amp; for HTML.
    QTest::newRow("markup in the address")
        << QUrl(QStringLiteral("http://127.0.0.1:1/a?b=<i>x</i>&c"))
        << QStringLiteral("http://127.0.0.1:1/a?b=%3Ci%3Ex%3C/i%3E&amp;c");
}

void TestHelpPage::offlineCopyStartsWithTheNotice()
{
    QFETCH(QUrl, unreachable);
    QFETCH(QString, shownAs);

    const QString copy = HelpPage::offlineCopy(unreachable);
    const QString original = HelpPage::shippedCopy();
    // The 6 is the length of "<body>". A missing tag gives -1 + 6 = 5, which the check below
    // rejects.
    const int bodyEnd = original.indexOf(QStringLiteral("<body>")) + 6;
    QVERIFY(bodyEnd > 6);
    // Everything of the shipped page is there, with one paragraph right after <body>.
    QVERIFY(copy.startsWith(original.left(bodyEnd)));
    const QString rest = copy.mid(bodyEnd);
    QVERIFY(rest.startsWith(QStringLiteral("<p id=\"offline-notice\"")));
    const int noticeEnd = rest.indexOf(QStringLiteral("</p>")) + 4;
    // With the matching start checked above, this shows that the notice was only inserted and no
    // shipped text was changed or lost.
    QCOMPARE(rest.mid(noticeEnd), original.mid(bodyEnd));
    const QString notice = rest.left(noticeEnd);
    QVERIFY(notice.contains(shownAs));
    QVERIFY(notice.contains(QStringLiteral("could not be reached")));
    QVERIFY(!notice.contains(QStringLiteral("<i>")));
    QVERIFY(!notice.contains(QLatin1Char('\n'))); // one line
}

void TestHelpPage::withoutAnEngineTheCopyIsShown()
{
    // The null engine puts the browser control on its fallback path. The lambda spells out its
    // return type because a bare nullptr would not deduce to a BrowserEngine pointer.
    WebBrowser::setEngineProvider([]() -> BrowserEngine * { return nullptr; });
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    // Both spies are connected before Navigate, so they miss no signal.
    QSignalSpy errors(&browser, &WebBrowser::NavigateError);
    QSignalSpy shown(&browser, &WebBrowser::DocumentComplete);
    const QUrl address(QStringLiteral("http://127.0.0.1:1/chat/help.htm"));

    browser.Navigate(address);
    QVERIFY(errors.isEmpty()); // Navigate returns before the outcome
    // This wait runs the event loop. The error has to be out by the time the copy is complete, so
    // the next line checks it without waiting.
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toUrl(), address);
    // Asking the provider counts as a request even though it returned no engine.
    QVERIFY(WebBrowser::engineRequested());

    // The cast gives null for any other kind of view, which the next check catches.
    auto *text = qobject_cast<QTextBrowser *>(browser.view()->widget());
    QVERIFY(text);
    QTRY_COMPARE(text->geometry(), browser.rect());
    // Plain text drops the markup, so startsWith proves that the notice is the first thing the
    // reader sees.
    const QString plain = text->toPlainText();
    QVERIFY(plain.startsWith(QStringLiteral("The online help page ") + address.toString()
                             + QStringLiteral(" could not be reached")));
    // A word from the help text itself shows that the page follows the notice.
    QVERIFY(plain.contains(QStringLiteral("Capturing")));
}

QTEST_MAIN(TestHelpPage)
#include "tst_helppage.moc"
