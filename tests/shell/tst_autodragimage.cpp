// The drop rule of a dragged piece where another window of ours lies in front of the board: the
// window in front is learnt while the pointer moves, and the release uses what was learnt for its
// own place. Offscreen, where the window shown last lies in front.
#include "toolkit/autodragimage.h"
#include "toolkit/droptarget.h"

#include <QtTest/QTest>

namespace {

class Target : public QWidget, public DropTarget
{
public:
    using QWidget::QWidget;
    int drops = 0;
    void DragDrop(QWidget *, float, float) override { ++drops; }
};

enum class Cover {
    None,
    BeforeTheDrag,  // lies over the release place from the start
    DuringTheDrag,  // comes up, taking the focus, after the pointer reached the release place
};

} // namespace

Q_DECLARE_METATYPE(Cover)

class TestAutoDragImage : public QObject
{
    Q_OBJECT

private slots:
    void releaseWhereAWindowMayLieInFront_data()
    {
        QTest::addColumn<Cover>("cover");
        QTest::addColumn<bool>("movedToTheReleasePlace");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("nothing in front") << Cover::None << true << true;
        QTest::newRow("nothing in front, released where it never moved") << Cover::None << false << true;
        QTest::newRow("window in front") << Cover::BeforeTheDrag << true << false;
        QTest::newRow("window in front, released where it never moved") << Cover::BeforeTheDrag << false << false;
        QTest::newRow("window comes up during the drag") << Cover::DuringTheDrag << true << false;
    }

    void releaseWhereAWindowMayLieInFront()
    {
        QFETCH(Cover, cover);
        QFETCH(bool, movedToTheReleasePlace);
        QFETCH(bool, dropped);

        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        auto *target = new Target(&window);
        target->setGeometry(0, 0, 300, 200);
        auto *piece = new AutoDragImage(&window);
        piece->setGeometry(10, 10, 22, 22);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Another window of ours over the right half of the main window.
        QWidget dialog;
        dialog.setGeometry(260, 100, 140, 200);
        const QPoint release(200, 100); // in the main window, under the dialog
        auto showDialog = [&dialog] {
            dialog.show();
            dialog.activateWindow();
            return QTest::qWaitForWindowActive(&dialog);
        };
        if (cover == Cover::BeforeTheDrag)
            QVERIFY(showDialog());

        QTest::mousePress(piece, Qt::LeftButton, {}, QPoint(11, 11));
        QTest::mouseMove(piece, piece->mapFrom(&window, QPoint(50, 50)));
        if (movedToTheReleasePlace)
            QTest::mouseMove(piece, piece->mapFrom(&window, release));
        if (cover == Cover::DuringTheDrag)
            QVERIFY(showDialog());
        QTest::mouseRelease(piece, Qt::LeftButton, {}, piece->mapFrom(&window, release));

        QCOMPARE(target->drops, dropped ? 1 : 0);
        QVERIFY(!piece->isDragging());
    }
};

QTEST_MAIN(TestAutoDragImage)
#include "tst_autodragimage.moc"
