#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds back the repaints of a window for a short while, so that a burst of changes that comes
// within a few milliseconds (entering a room on a near server: the state, the pane's lines, the
// member list, then the board from the answer) is painted once, when it is over, and not halfway
// while the rest of the burst waits behind the paint. Nothing is lost: what changed meanwhile is
// painted when the hold ends, and a hold never lasts longer than it was asked for.
//
// @code
//   RepaintHold hold(window);
//   hold.hold(50);    // a burst begins
//   ...               // the window changes; nothing is painted yet
//   hold.release();   // over: one paint of all that changed
// @endcode
class RepaintHold : public QObject
{
public:
    explicit RepaintHold(QWidget *window, QObject *parent = nullptr);

    // Holds until release() or for ms from now, whichever comes first; a hold under way lasts
    // at least ms from now.
    void hold(int ms);
    // Paints what was held back, on the next turn of the event loop.
    void release();
    bool holding() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QTimer m_timer;
    bool m_due = false; // a repaint was asked for while holding
};
