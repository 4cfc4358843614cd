// The help window as the user meets it through the main window: Help opens it maximized and
// loads the help page, the browser fills the client area, closing and reopening, the join dialog
// creating it hidden, and the shipped copy when the page cannot be loaded. A scripted engine
// stands in for the browser engine, so nothing here touches the network.

#include "room/widgets/enteroptions.h"
#include "fakebrowserengine.h"
#include "fakechatcontrol.h"
#include "help/form1.h"
#include "help/helppage.h"
#include "shell/mainwindow.h"
#include "toolkit/twips.h"
#include "help/webbrowser.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {
FakeBrowserEngine g_engine;
} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Main> m_main;

    Form1 *help() const { return m_main->helpWindow(false); }
    FakeBrowserView *viewOf(Form1 *form) const
    {
        return form ? dynamic_cast<FakeBrowserView *>(form->WebBrowser1->view()) : nullptr;
    }
    static void verifyBrowserFills(Form1 *form);
    static void waitMaximized(Form1 *form);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void joinDialogCreatesItHidden();
    void helpOpensMaximizedAndLoadsThePage();
    void eachClickLoadsThePageOnce();
    void browserFollowsRestoreAndMaximize();
    void closingAndReopening();
    void topEdgeSetWhileMaximizedAppliesWhenRestored();
    void closesWithTheMainWindow_data();
    void closesWithTheMainWindow();
    void shippedCopyWhenUnreachable_data();
    void shippedCopyWhenUnreachable();
    void withoutAHelpHostTheShippedCopyShowsAtOnce();
};

void TestHelpWindow::initTestCase()
{
    WebBrowser::setEngineProvider([] { return &g_engine; });
    // A build with an online help page; the scripted engine never goes to it.
    HelpPage::setHost(QStringLiteral("127.0.0.1:9"));
}

void TestHelpWindow::init()
{
    m_main = std::make_unique<Main>(new FakeChatControl);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestHelpWindow::cleanup()
{
    m_main.reset();
}

void TestHelpWindow::verifyBrowserFills(Form1 *form)
{
    QTRY_COMPARE(form->WebBrowser1->geometry(), form->rect());
    QCOMPARE(Twips::width(form->WebBrowser1), float(form->width() * Twips::PerPixel));
    QCOMPARE(Twips::height(form->WebBrowser1), float(form->height() * Twips::PerPixel));
    // The page view fills the browser control.
    if (QWidget *view = form->WebBrowser1->view() ? form->WebBrowser1->view()->widget() : nullptr)
        QTRY_COMPARE(view->geometry(), form->WebBrowser1->rect());
}

void TestHelpWindow::waitMaximized(Form1 *form)
{
    QTRY_VERIFY(form->isMaximized());
    QTRY_COMPARE(form->frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

void TestHelpWindow::joinDialogCreatesItHidden()
{
    const int viewsBefore = g_engine.views.size();
    m_main->cmdEnterRoom->click();
    QVERIFY(m_main->enterOptions());
    QVERIFY(help());
    QVERIFY(!help()->isVisible());
    QVERIFY(!help()->WebBrowser1->view());
    QCOMPARE(g_engine.views.size(), viewsBefore); // no page view, no engine

    QPointer<Form1> created = help();
    m_main->Command1->click();
    QCOMPARE(help(), created.data()); // the same window, now shown
    QVERIFY(help()->isVisible());
    waitMaximized(help());
    QCOMPARE(viewOf(help())->navigations, QList<QUrl>{HelpPage::address()});
    verifyBrowserFills(help());
}

void TestHelpWindow::helpOpensMaximizedAndLoadsThePage()
{
    QVERIFY(!help());
    m_main->Command1->click();
    QVERIFY(help());
    QCOMPARE(help()->windowTitle(), QStringLiteral("Tessarin"));
    QVERIFY(help()->isVisible());
    waitMaximized(help());
    verifyBrowserFills(help());
    QCOMPARE(viewOf(help())->navigations, QList<QUrl>{HelpPage::address()});
    QVERIFY(m_main->isVisible()); // the main window stays in use
    QVERIFY(!help()->isModal());
}

void TestHelpWindow::eachClickLoadsThePageOnce()
{
    m_main->Command1->click();
    waitMaximized(help());
    FakeBrowserView *view = viewOf(help());
    view->current = QUrl(QStringLiteral("http://127.0.0.1:1/elsewhere.htm")); // a followed link

    // The user restored the window; later clicks leave its state alone.
    help()->showNormal();
    QTRY_VERIFY(!help()->isMaximized());
    m_main->Command1->click();
    m_main->Command1->click();
    QVERIFY(!help()->isMaximized());

    QCOMPARE(viewOf(help()), view); // one view for the life of the window
    QCOMPARE(view->navigations,
             QList<QUrl>({HelpPage::address(), HelpPage::address(), HelpPage::address()}));

    // Minimized: Help loads the page again and leaves it minimized.
    help()->showMinimized();
    QTRY_VERIFY(help()->isMinimized());
    m_main->Command1->click();
    QVERIFY(help()->isMinimized());
    QCOMPARE(view->navigations.size(), 4);
}

void TestHelpWindow::browserFollowsRestoreAndMaximize()
{
    m_main->Command1->click();
    waitMaximized(help());
    verifyBrowserFills(help());
    const QSize maximized = help()->size();

    help()->showNormal();
    QTRY_COMPARE(help()->size(), QSize(269, 155)); // 4035 x 2325 twips
    verifyBrowserFills(help());

    help()->showMaximized();
    waitMaximized(help());
    QCOMPARE(help()->size(), maximized);
    verifyBrowserFills(help());

    help()->showNormal();
    help()->resize(400, 300);
    QTRY_COMPARE(help()->size(), QSize(400, 300));
    verifyBrowserFills(help());
}

void TestHelpWindow::closingAndReopening()
{
    m_main->Command1->click();
    QPointer<Form1> first = help();
    QPointer<FakeBrowserView> firstView = viewOf(first);
    first->showNormal();
    QVERIFY(first->close());
    QTRY_VERIFY(!first); // closing destroys the window and its browser
    QVERIFY(!firstView);
    QVERIFY(m_main->isVisible());

    m_main->Command1->click();
    QVERIFY(help());
    QVERIFY(help()->isVisible());
    waitMaximized(help());
    QCOMPARE(viewOf(help())->navigations, QList<QUrl>{HelpPage::address()});
    verifyBrowserFills(help());
}

void TestHelpWindow::topEdgeSetWhileMaximizedAppliesWhenRestored()
{
    m_main->Command1->click();
    waitMaximized(help());
    const QRect maximized = help()->geometry();

    // The join dialog loads while the help window is maximized.
    m_main->cmdEnterRoom->click();
    const float screenHeight =
        float(QGuiApplication::primaryScreen()->geometry().height() * Twips::PerPixel);
    const int expectedTop = Twips::toPixels(screenHeight / 2 - 2325.0f / 2);
    QCOMPARE(help()->geometry(), maximized); // nothing moves while maximized
    QCOMPARE(help()->property("Top").toFloat(), float(expectedTop * Twips::PerPixel));

    help()->showNormal();
    QTRY_COMPARE(help()->geometry(), QRect(105, expectedTop, 269, 155));
    verifyBrowserFills(help());
}

void TestHelpWindow::closesWithTheMainWindow_data()
{
    QTest::addColumn<bool>("helpShown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden, made by the join dialog") << false;
}

void TestHelpWindow::closesWithTheMainWindow()
{
    QFETCH(bool, helpShown);
    m_main->cmdEnterRoom->click();
    if (helpShown)
        m_main->Command1->click();
    QPointer<Form1> form = help();
    QPointer<EnterOptions> dialog = m_main->enterOptions();
    QVERIFY(form && dialog);
    QCOMPARE(form->isVisible(), helpShown);

    QVERIFY(m_main->close());
    QTRY_VERIFY(!form);
    QVERIFY(!dialog);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestHelpWindow::shippedCopyWhenUnreachable_data()
{
    QTest::addColumn<QList<bool>>("outcomes"); // how successive loads end
    QTest::addColumn<int>("copiesShown");
    QTest::addColumn<int>("errors");

    QTest::newRow("loaded") << QList<bool>{true} << 0 << 0;
    QTest::newRow("unreachable") << QList<bool>{false} << 1 << 1;
    // The copy's own load succeeding, then a link the user follows failing: no second copy.
    QTest::newRow("unreachable, then a failing link") << QList<bool>{false, true, false} << 1
                                                       << 1;
    QTest::newRow("loaded, then a failing link") << QList<bool>{true, false} << 0 << 0;
}

void TestHelpWindow::shippedCopyWhenUnreachable()
{
    QFETCH(QList<bool>, outcomes);
    QFETCH(int, copiesShown);
    QFETCH(int, errors);

    m_main->Command1->click();
    WebBrowser *browser = help()->WebBrowser1;
    QSignalSpy errorSpy(browser, &WebBrowser::NavigateError);
    QSignalSpy completeSpy(browser, &WebBrowser::DocumentComplete);
    FakeBrowserView *view = viewOf(help());
    for (bool ok : outcomes)
        view->finishLoad(ok);

    QCOMPARE(view->pagesShown.size(), copiesShown);
    QCOMPARE(errorSpy.size(), errors);
    if (errors)
        QCOMPARE(errorSpy.first().first().toUrl(), HelpPage::address());
    QCOMPARE(completeSpy.size(), int(std::count(outcomes.cbegin(), outcomes.cend(), true)));
    if (copiesShown) {
        QCOMPARE(view->pagesShown.first(), HelpPage::offlineCopy(HelpPage::address()));
        QCOMPARE(view->current, HelpPage::shippedCopyAddress());
    }

    // The next click loads the online page again.
    m_main->Command1->click();
    QCOMPARE(view->current, HelpPage::address());
    view->finishLoad(false);
    QCOMPARE(view->pagesShown.size(), copiesShown + 1);
}

void TestHelpWindow::withoutAHelpHostTheShippedCopyShowsAtOnce()
{
    HelpPage::setHost(QString());
    m_main->Command1->click();
    HelpPage::setHost(QStringLiteral("127.0.0.1:9"));
    QVERIFY(help() && help()->isVisible());
    waitMaximized(help());
    FakeBrowserView *view = viewOf(help());
    QVERIFY(view->navigations.isEmpty()); // nothing is fetched
    // The page as it ships, without a line about an unreachable page.
    QCOMPARE(view->pagesShown, QStringList{HelpPage::shippedCopy()});
    QVERIFY(!view->pagesShown.first().contains(QStringLiteral("could not be reached")));
    QCOMPARE(view->current, HelpPage::shippedCopyAddress());
    verifyBrowserFills(help());

    // Every click shows it again, also over a page the user followed a link to.
    QSignalSpy errors(help()->WebBrowser1, &WebBrowser::NavigateError);
    QSignalSpy complete(help()->WebBrowser1, &WebBrowser::DocumentComplete);
    help()->WebBrowser1->Navigate(QUrl(QStringLiteral("http://127.0.0.1:9/elsewhere")));
    view->finishLoad(true);
    HelpPage::setHost(QString());
    m_main->Command1->click();
    HelpPage::setHost(QStringLiteral("127.0.0.1:9"));
    QCOMPARE(view->pagesShown.size(), 2);
    QCOMPARE(view->pagesShown.last(), HelpPage::shippedCopy());
    QCOMPARE(view->current, HelpPage::shippedCopyAddress());
    view->finishLoad(true);
    QCOMPARE(complete.size(), 2);
    QCOMPARE(complete.last().first().toUrl(), HelpPage::shippedCopyAddress());
    QVERIFY(errors.isEmpty());
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
