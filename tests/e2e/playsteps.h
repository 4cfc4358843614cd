#pragma once

#include "irctestserver.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QPoint>
#include <QRect>
#include <QRgb>

class QImage;
class QProcess;

// What end-to-end tests of play share: a room to play in, places on the main window in pixels,
// and entering a room with the keyboard as a person would.
namespace PlaySteps {

// #Checkers on a real ngircd of its own on loopback, with a bare client, "watcher", in it that
// sees every line the copies send to the room.
class WatchedRoom
{
public:
    // Starts the server and puts the watcher in the room; false with errorString() on failure.
    bool start();
    QString errorString() const { return m_error; }
    QString path() const; // "//127.0.0.1:PORT/#Checkers", as typed in the join dialog
    RawIrcClient &watcher() { return m_watcher; }

private:
    IrcTestServer m_server{IrcTestServer::Kind::Ngircd};
    RawIrcClient m_watcher;
    QString m_error;
};

// The chat pane of the main window, in window pixels (45, 4860, 6450 x 1560 twips).
extern const QRect ChatPane;
// The board picture, in window pixels (30, 450; 431 x 289 pixels).
extern const QRect Board;
// &H00C000: the connected state, and "Yes" on the turn indicator.
extern const QRgb Green;
// The pieces and the dark squares as the board draws them.
extern const QRgb Black;
extern const QRgb DarkSquare;

QPoint pixels(int xTwips, int yTwips);
// The centre of a piece standing at Left, Top (twips), pieces being 22 pixels square.
QPoint pieceCentre(int left, int top);
// The centre of a cell of the board grid, in window pixels.
QPoint cellCentre(int row, int column);

// Presses Enter on the main window of `program` (the focus starts on Enter Room), fills in the
// join dialog with the keyboard and presses OK; returns the main window once the room's JOIN
// reached `watcher` and the copy's own chat pane turned green (it has entered the room and sent
// its catch-up request). 0 when any step fails. `scale` is the copy's QT_SCALE_FACTOR: its window
// has that many screen pixels to a pixel of the layout.
X11Session::Window enterRoom(X11Session &x, QProcess *program, const QString &alias,
                             const QString &room, RawIrcClient &watcher, int scale = 1);

// Presses the primary button at `from` in the window and releases it at `to`, moving through a
// point halfway, as a hand does.
bool drag(X11Session &x, X11Session::Window window, const QPoint &from, const QPoint &to);

// Two copies started on x and entered into `room` side by side (no window manager places them):
// the first at the screen's top left, the second's window moved to `secondAt` before it enters.
// Windows are 0 when any step fails, with x.errorString() saying which.
struct TwoCopies
{
    QProcess *first = nullptr;
    QProcess *second = nullptr;
    X11Session::Window firstWindow = 0;
    X11Session::Window secondWindow = 0;
    explicit operator bool() const { return firstWindow && secondWindow; }
};
TwoCopies enterTwoCopies(X11Session &x, const QString &executable, const QString &room, RawIrcClient &watcher,
                         const QString &firstAlias, const QString &secondAlias, const QPoint &secondAt);

// How many pixels of `picture` differ from the screen shot where it should lie at `at`.
int differences(const QImage &shot, const QPoint &at, const QImage &picture);

} // namespace PlaySteps
