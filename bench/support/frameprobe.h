#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Tells when the next frame of a window that is already on screen has been handed to the window
// system: once the window's next update request has been handled (the changed part painted and
// flushed from the backing store), the connection to the X server is flushed as well, so that
// the frame is with the server when the time is taken. Offscreen there is no server: the time is
// when the backing store has the frame.
//
// @code
//   FrameProbe probe;                          // right after QApplication
//   label->move(x, y);                         // something that changes what the window shows
//   probe.arm(window);
//   QObject::connect(&probe, &FrameProbe::framed, [](qint64 ns) { ... });
// @endcode
class FrameProbe : public QObject
{
    Q_OBJECT
public:
    explicit FrameProbe(QObject *parent = nullptr);

    // Reports the next frame of the top-level widget `window` once; arming again before it comes
    // changes nothing.
    void arm(QWidget *window);
    void disarm() { m_armed = false; }
    bool armed() const { return m_armed; }

signals:
    // ProcessProbe::nowNs() once the frame is out.
    void framed(qint64 ns);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_armed = false;
};
