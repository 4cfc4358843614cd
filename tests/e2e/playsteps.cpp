/*
 * Drives running copies of the program through an X11 session with keys and mouse, and watches the
 * results from two sides: the lines a bare IRC client receives and the colours in screen grabs. A
 * test starts WatchedRoom first, enters one or two copies, then drags pieces at points worked out
 * from the layout's twips. Failures come back as false, 0 or an empty window, so callers must
 * check each step.
 */
#include "playsteps.h"

#include "rawircclient.h"
#include "toolkit/twipsunit.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace PlaySteps {

// In pixels this is (3, 324), 430 x 104.
const QRect ChatPane(45 / Twips::PerPixel, 4860 / Twips::PerPixel, 6450 / Twips::PerPixel,
                     1560 / Twips::PerPixel);
const QRect Board(30 / Twips::PerPixel, 450 / Twips::PerPixel, 431, 289);
const QRgb Green = qRgb(0, 0xC0, 0);
const QRgb Black = qRgb(0, 0, 0);
const QRgb DarkSquare = qRgb(0x80, 0, 0);

bool WatchedRoom::start()
{
    if (!m_server.start(&m_error))
        return false;
    if (!m_watcher.connectAndRegister(m_server.host(), m_server.port(), QStringLiteral("watcher"))
        || !m_watcher.join(QStringLiteral("#Checkers"))) {
        m_error = QStringLiteral("the watcher did not get into #Checkers");
        return false;
    }
    return true;
}

QString WatchedRoom::path() const
{
    return QStringLiteral("//%1:%2/#Checkers").arg(m_server.host()).arg(m_server.port());
}

QPoint pixels(int xTwips, int yTwips)
{
    // Integer division drops the remainder, where Twips::toPixels rounds: 23 twips give 1 here and
    // 2 there.
    return {xTwips / Twips::PerPixel, yTwips / Twips::PerPixel};
}

QPoint pieceCentre(int left, int top)
{
    return pixels(left, top) + QPoint(11, 11);
}

QPoint cellCentre(int row, int column)
{
    // Cell 2,4 gives (2460, 1800) twips, which is pixel (164, 120).
    return pixels(30 + 540 * column + 270, 450 + 540 * row + 270);
}

X11Session::Window enterRoom(X11Session &x, QProcess *program, const QString &alias,
                             const QString &room, RawIrcClient &watcher, int scale)
{
    const X11Session::Window main = x.windowOf(program->processId(), QStringLiteral("Tessarin"));
    if (!main || !x.key(main, QStringLiteral("Return")))
        return 0;
    const X11Session::Window dialog =
        x.windowOf(program->processId(), QStringLiteral("Join Game Options"));
    // Selecting all before typing replaces whatever the field already holds.
    if (!dialog || !x.key(dialog, QStringLiteral("ctrl+a")) || !x.type(dialog, alias)
        || !x.key(dialog, QStringLiteral("Tab ctrl+a")) || !x.type(dialog, room)
        || !x.key(dialog, QStringLiteral("Return")))
        return 0;
    // The alias is escaped because nicknames may contain characters such as [ or |. The channel is
    // fixed, so `room` must lead to #Checkers, and the watcher must be in it already to be sent
    // the JOIN.
    const QRegularExpression joined(
        QStringLiteral("^:%1!\\S+ JOIN :?#Checkers$").arg(QRegularExpression::escape(alias)));
    if (watcher.waitForLine(joined, 30000).isEmpty())
        return 0;
    // The JOIN is the start of the entry, not its end: the copy still reads the name list, then
    // enters the room, which turns its chat pane green and sends its catch-up request in the
    // same step. Until its own screen shows that, a drag would fall into the entry.
    const QRect pane(ChatPane.topLeft() * scale, ChatPane.size() * scale);
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const QImage shot = x.grab(main);
        // Text covers part of the pane, so four full rows' worth of green is enough: 1720 pixels
        // at scale 1. A failed grab is simply tried again until the deadline.
        if (!shot.isNull() && X11Session::countColour(shot, pane, Green) > pane.width() * 4)
            return main;
        QTest::qWait(100);
    }
    return 0;
}

bool drag(X11Session &x, X11Session::Window window, const QPoint &from, const QPoint &to)
{
    return x.mouseDown(window, from.x(), from.y())
        && x.mouseMove(window, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2)
        && x.mouseMove(window, to.x(), to.y()) && x.mouseUp(window);
}

TwoCopies enterTwoCopies(X11Session &x, const QString &executable, const QString &room, RawIrcClient &watcher,
                         const QString &firstAlias, const QString &secondAlias, const QPoint &secondAt)
{
    // The processes are filled in as they start, the windows only at the very end, so an early
    // return still hands over what was launched but tests as false.
    TwoCopies copies;
    copies.first = x.launch(executable);
    if (!copies.first)
        return copies;
    const X11Session::Window first = enterRoom(x, copies.first, firstAlias, room, watcher);
    if (!first)
        return copies;
    copies.second = x.launch(executable);
    if (!copies.second)
        return copies;
    const X11Session::Window second = x.windowOf(copies.second->processId(), QStringLiteral("Tessarin"));
    if (!second || !x.move(second, secondAt.x(), secondAt.y()))
        return copies;
    // This catches both a failed entry, which gives 0, and a main window other than the one just
    // moved.
    if (enterRoom(x, copies.second, secondAlias, room, watcher) != second)
        return copies;
    copies.firstWindow = first;
    copies.secondWindow = second;
    return copies;
}

int differences(const QImage &shot, const QPoint &at, const QImage &picture)
{
    int count = 0;
    // The top byte is masked out, so only red, green and blue count. The picture must lie wholly
    // inside the shot.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += (shot.pixel(at + QPoint(x, y)) & 0xffffff) != (picture.pixel(x, y) & 0xffffff);
    return count;
}

} // namespace PlaySteps
