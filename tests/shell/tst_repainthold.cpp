#include "toolkit/repainthold.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtTest/QTest>

namespace {

class CountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

} // namespace

class TestRepaintHold : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(200, 100);
        m_child = new CountingWidget(m_window.get());
        m_child->setGeometry(10, 10, 50, 50);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_child->paints > 0);
        QTest::qWait(20); // whatever the first show still paints
        m_child->paints = 0;
    }

    void cleanup() { m_window.reset(); }

    // What changes while holding is painted once, when the hold is released; after that,
    // changes paint as they always do.
    void heldUntilReleased()
    {
        RepaintHold hold(m_window.get());
        hold.hold(60000);
        m_child->update();
        QTest::qWait(50);
        m_child->update(0, 0, 5, 5);
        QTest::qWait(50);
        QCOMPARE(m_child->paints, 0);
        QVERIFY(hold.holding());

        hold.release();
        QVERIFY(!hold.holding());
        QTRY_COMPARE(m_child->paints, 1);
        m_child->update();
        QTRY_COMPARE(m_child->paints, 2);
    }

    // A hold that nobody releases ends by itself when its time is up; asking again while it
    // lasts extends it but never shortens it.
    void endsByItself()
    {
        RepaintHold hold(m_window.get());
        QElapsedTimer clock;
        clock.start();
        hold.hold(300);
        hold.hold(10);
        m_child->update();
        QTRY_COMPARE_WITH_TIMEOUT(m_child->paints, 1, 5000);
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!hold.holding());
    }

    // Releasing a hold in which nothing changed paints nothing.
    void nothingHeldNothingPainted()
    {
        RepaintHold hold(m_window.get());
        hold.hold(60000);
        hold.release();
        QTest::qWait(50);
        QCOMPARE(m_child->paints, 0);
    }

private:
    std::unique_ptr<QWidget> m_window;
    CountingWidget *m_child = nullptr;
};

QTEST_MAIN(TestRepaintHold)
#include "tst_repainthold.moc"
