#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

// An X display of its own for tests that use the program as a person would: a private Xvfb
// (1280 x 1024 unless set otherwise, 24 bits, no TCP), programs started on it with the xcb platform
// and with settings and data folders of the session's own (so that no test reads or leaves the
// user's settings and saved games), and xdotool for the keyboard and the mouse. There is no window manager: windows are focused with
// `xdotool windowfocus`, never activated, and stay where the program puts them.
//
// Windows are X window ids, as xdotool prints them. Coordinates are pixels relative to the
// window's top-left corner (its client area: there are no frames).
//
// @code
//   X11Session x;
//   QVERIFY2(x.start(), qPrintable(x.errorString()));
//   QProcess *program = x.launch(TESSARIN_EXECUTABLE);
//   const X11Session::Window main = x.windowOf(program->processId(), "Tessarin");
//   QVERIFY(main);
//   QVERIFY(x.key(main, "Return"));                  // presses the focused button
//   QVERIFY(x.type(dialog, "//127.0.0.1:6667/#Checkers"));
//   QVERIFY(x.mouseDown(main, 120, 80) && x.mouseMove(main, 200, 150) && x.mouseUp(main));
//   const QImage shot = x.grab(main);
// @endcode
//
// Every call that can wait gives up after its time-out; failures say why in errorString().
class X11Session : public QObject
{
    Q_OBJECT
public:
    using Window = quint64; // 0: none

    explicit X11Session(QObject *parent = nullptr);
    ~X11Session() override; // stop()

    // The screen's size in pixels; set before start().
    void setScreenSize(const QSize &size) { m_screenSize = size; }
    // Starts Xvfb on a display number that no other X server uses; returns once it accepts clients.
    bool start();
    // Ends every launched program (SIGTERM, then SIGKILL), then the X server.
    void stop();
    bool isRunning() const;
    QString display() const; // ":N"

    // The environment programs get: the caller's, with DISPLAY, QT_QPA_PLATFORM=xcb, LANGUAGE=en
    // and a private XDG_RUNTIME_DIR, XDG_CONFIG_HOME and XDG_DATA_HOME; `extra` is laid over it.
    QProcessEnvironment environment(const QProcessEnvironment &extra = {}) const;
    // Starts a program on the display. The session owns the process and ends it in stop().
    // Null if it does not start.
    QProcess *launch(const QString &program, const QStringList &arguments = {},
                     const QProcessEnvironment &extra = {});

    // The first visible window of process `pid` whose title is exactly `title` (any title if
    // empty) and that is not one of `except`, waiting for it to appear. 0 on time-out.
    Window windowOf(qint64 pid, const QString &title = {}, int timeoutMs = 30000,
                    const QList<Window> &except = {});
    // Window place and size on the screen.
    QRect geometry(Window window);
    // Moves the window's top-left corner to a place on the screen.
    bool move(Window window, int x, int y);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    bool close(Window window);

    // Gives the window the keyboard focus and waits until it has it.
    bool focus(Window window);
    // Focuses the window, then presses keys as xdotool names them: "Return", "Tab", "ctrl+a",
    // several separated by spaces.
    bool key(Window window, const QString &keys);
    // Focuses the window, then types the text character by character.
    bool type(Window window, const QString &text);

    // Presses keys to whatever takes the keyboard now (an open menu holds it), focusing nothing.
    bool pressKeys(const QString &keys);
    // The text on the display's clipboard, as a program that pastes gets it; empty on failure.
    QString clipboardText();

    // Pointer actions at window coordinates; mouseUp releases where the pointer is.
    bool mouseMove(Window window, int x, int y);
    bool mouseDown(Window window, int x, int y, int button = 1);
    bool mouseUp(Window window, int button = 1);
    bool click(Window window, int x, int y, int button = 1);
    // Two clicks of the primary button in quick succession, as a double-click.
    bool doubleClick(Window window, int x, int y);

    // What the screen shows in the window's rectangle (the whole screen for window 0), through
    // the xshot tool. Null on failure.
    QImage grab(Window window);
    // How many pixels of `area` in `image` have the colour (alpha ignored).
    static int countColour(const QImage &image, const QRect &area, QRgb colour);

    QString errorString() const { return m_error; }

private:
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr,
                 int timeoutMs = 15000);
    bool run(const QString &program, const QStringList &arguments, QByteArray *output,
             int timeoutMs);
    bool fail(const QString &why);

    QSize m_screenSize{1280, 1024};
    QProcess *m_server = nullptr;
    int m_display = -1;
    std::unique_ptr<QTemporaryDir> m_runtimeDir;
    std::unique_ptr<QTemporaryDir> m_homeDir; // config/ and data/ of the programs
    QList<QProcess *> m_programs;
    QString m_error;
};
