#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Tells when a window's first frame is on screen: after the window system's first expose of the
// window has been handled, which paints the whole window and hands the frame to the window
// system in one go. Installed on the application before the window exists, it misses nothing.
//
// @code
//   FirstFrameProbe probe;                     // right after QApplication
//   auto window = Startup::openMainWindow(app);
//   probe.watch(window.get());
//   QObject::connect(&probe, &FirstFrameProbe::firstFrame, [](qint64 ns) { ... });
// @endcode
class FirstFrameProbe : public QObject
{
    Q_OBJECT
public:
    explicit FirstFrameProbe(QObject *parent = nullptr);

    // Starts watching a top-level widget; the next first frame of it is reported once.
    void watch(QWidget *window);

signals:
    // ProcessProbe::nowNs() once the frame is out.
    void firstFrame(qint64 ns);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_seen = true;
};
